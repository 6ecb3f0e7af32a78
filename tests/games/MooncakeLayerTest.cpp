// The word-cake game on a seeded random source: set-up and layout, the opening timeline
// (narration, cake, count-down, street, first word, options, time bar), right and wrong answers,
// each animal's count of right answers and its gift, the time-out with the clock warning and the
// end board, retry from the current animal, back to the game menu, all five animals served and
// the game's end, the pause panel during a walk and during a question, and the mended faults
// (a stale answer gate after a retry, a word replayed over the end board, a second touch on the
// back button, the panel opened twice).
#include <gtest/gtest.h>

#include <set>

#include "MooncakeLayer.hpp"
#include "ScreenRegistry.hpp"
#include "StoryFixture.hpp"
#include "engine/widgets/ParticleSystem.hpp"

using namespace std::chrono_literals;
using Music = eng::RecordingAudioBackend::MusicState;

namespace {

// When the opening's links fall, counted from set-up (count-down at 6.5 s, four steps 0.8 s
// apart, the street down at 9.9 s, the walk, up again, the second narration and 5.5 s later
// the first word).
constexpr double kStreetDown = 9.9;
constexpr double kWalk = 10.9;
constexpr double kStreetUp = 12.9;
constexpr double kHudOut = 13.9;
constexpr double kFirstWord = 19.4;
constexpr double kOptionsIn = 20.4;
constexpr double kBarStarts = 20.6;
constexpr eng::Point kContinue{768, 384};

class WordCake : public storytest::StoryTest {
  protected:
    void SetUp() override {
        launchToMenu();
        engine().random().seed(11);
        clearLog();
        mark();
        ASSERT_TRUE(ScreenRegistry::replaceScene("MooncakeLayer"));
        frames(1);
        g = screenAs<MooncakeLayer>();
        ASSERT_NE(g, nullptr);
    }

    eng::Sprite* numberOnSign() const {
        auto* sign = g->cakeSprite->getChildByTag(MooncakeLayer::kCakeSignTag);
        return sign ? sign->getChildByTag<eng::Sprite>(MooncakeLayer::kCakeNumberTag) : nullptr;
    }
    // The options raised for the word on show (the others lie far below the screen).
    std::vector<eng::Node*> raisedOptions() const {
        std::vector<eng::Node*> out;
        for (const auto& option : g->optionArray)
            if (option->isVisible() && option->positionY() > 0) out.push_back(option.get());
        return out;
    }
    eng::Node* rightOption() const { return g->getChildByTag(g->blankTag + 100); }
    eng::Node* wrongOption() const {
        for (eng::Node* option : raisedOptions())
            if (option != rightOption()) return option;
        ADD_FAILURE() << "no wrong option raised";
        return nullptr;
    }
    // Runs until an option may be tapped, at most `seconds`.
    void untilQuestion(double seconds = 12) {
        for (int i = 0; i < int(seconds * 60) && !(g->answerOpen && g->answerAllowed); ++i) frames(1);
        ASSERT_TRUE(g->answerOpen && g->answerAllowed) << "no question after " << seconds << " s";
    }
    void answer(bool right) {
        ASSERT_NO_FATAL_FAILURE(untilQuestion(25));
        eng::Node* option = right ? rightOption() : wrongOption();
        ASSERT_NE(option, nullptr);
        tapNode(option);
    }
    // Words answered right, one after another, until the animal now visited has its gift
    // (animalIndex goes up); answers how many it took.
    int serveAnimal(bool wrongFirst = false) {
        const int before = g->animalIndex;
        const int target = MooncakeLayer::kThresholds[size_t(before)];
        if (wrongFirst) {
            answer(false);
            run(1.6s);
        }
        int rights = 0;
        while (g->rightCount < target && rights < 20 && !HasFatalFailure()) {
            answer(true);
            ++rights;
            // The answer plays out (1.5 s); the next word or the HUD going away follows.
            run(1.6s);
        }
        for (int i = 0; i < 60 * 3 && g->animalIndex == before; ++i) frames(1);
        return rights;
    }
    eng::Node* groundAnimal(int k) const {
        return g->getChildByTag(MooncakeLayer::kFirstGroundAnimalTag + k - 1);
    }
    eng::Node* boardAnimal(int k) const {
        return g->getChildByTag(MooncakeLayer::kFirstBoardAnimalTag + k - 1);
    }
    eng::Node* boardGift(int i) const { return g->getChildByTag(MooncakeLayer::kFirstBoardGiftTag + i); }
    std::string imageOf(const eng::Node* node) const {
        auto* sprite = dynamic_cast<const eng::Sprite*>(node);
        return sprite ? sprite->imageName() : "";
    }
    // Runs to the time-out of the first animal without an answer.
    void timeOutFirstAnimal() {
        at(kBarStarts + 47);
        ASSERT_FALSE(g->answerAllowed);
    }
    // The end board's buttons have bounced in and retry takes a tap.
    void untilButtons() {
        for (int i = 0; i < 60 * 8 && !g->failOpen; ++i) frames(1);
        ASSERT_TRUE(g->failOpen);
    }
    // The sticker burst on show (null when there is none).
    eng::Node* sticker() const {
        for (const auto& c : g->children())
            if (c->tag() == MooncakeLayer::kStickerTag) return c.get();
        return nullptr;
    }
    int stickers() const {
        int n = 0;
        for (const auto& c : g->children()) n += c->tag() == MooncakeLayer::kStickerTag;
        return n;
    }

    MooncakeLayer* g = nullptr;
};

TEST_F(WordCake, SetUpBuildsTheStreetTheBoyTheWordsTheBoardAndTheOverlay) {
    EXPECT_EQ(analyticsCount("MooncakeLayer", 1), 1);
    for (const char* atlas : {"mooncaseImage.plist", "Y2animalAction.plist"})
        EXPECT_TRUE(engine().frames().isLoaded(atlas)) << atlas;
    const auto fx = events().all<eng::EffectEvent>();
    ASSERT_FALSE(fx.empty());
    EXPECT_EQ(fx.front().op, "preload");
    EXPECT_EQ(fx.front().file, "game3-bgmusic.mp3");
    EXPECT_EQ(effectsPlayed(), (std::vector<std::string>{"g3-pangbai1.mp3"}));
    EXPECT_EQ(audio().music, Music::Playing);
    EXPECT_TRUE(audio().track.ends_with("game3-bgmusic.mp3"));
    EXPECT_TRUE(audio().trackLoops);

    EXPECT_EQ(g->backArray.size(), 11u);
    EXPECT_EQ(g->backArray[1]->position(), (eng::Point{5120, 512}));
    EXPECT_EQ(g->backArray.back()->position(), (eng::Point{6656, 384}));
    ASSERT_EQ(g->groundArray.size(), 15u);
    EXPECT_EQ(g->groundArray[0]->position(), (eng::Point{1128, 485}));  // the first gate's arm
    EXPECT_EQ(g->groundArray[0]->anchorPoint(), (eng::Point{0.15f, 0.5f}));
    EXPECT_EQ(g->groundArray[9]->position(), (eng::Point{5452, 462}));  // the last gate's post
    EXPECT_EQ(g->groundArray[14].get(), groundAnimal(5));
    EXPECT_EQ(groundAnimal(5)->position(), (eng::Point{5811, 496}));
    EXPECT_EQ(g->manSprite->position(), (eng::Point{258, 546}));
    EXPECT_EQ(g->manSprite->zOrder(), 100);
    for (int tag = 1; tag <= 5; ++tag) {
        SCOPED_TRACE(tag);
        ASSERT_NE(g->manSprite->getChildByTag(tag), nullptr);
        EXPECT_EQ(g->manSprite->getChildByTag(tag)->zOrder(), -1);
    }
    EXPECT_EQ(g->manSprite->children().front()->tag(), 5);  // made in the order 5, 4, 3, 2, 1

    EXPECT_EQ(g->gameThingArray.size(), 5u);
    EXPECT_EQ(g->clockSprite->scale(), 0);
    EXPECT_FALSE(g->bloodA->isVisible());
    EXPECT_EQ(g->bloodB->scaleX(), 0);
    EXPECT_EQ(g->wordzuArray.size(), 8u);
    EXPECT_EQ(g->optionArray.size(), 19u);
    for (int tag : {101, 119, 201, 219}) {
        SCOPED_TRACE(tag);
        EXPECT_EQ(child(tag)->position(), (eng::Point{-400, -400}));
    }
    EXPECT_EQ(child(105)->scale(), 0);

    EXPECT_FLOAT_EQ(g->boardOffset(), 137);
    EXPECT_EQ(g->failSpriteArray.size(), 18u);
    EXPECT_EQ(boardAnimal(1)->position(), (eng::Point{339, 1267}));
    EXPECT_FLOAT_EQ(boardAnimal(3)->scale(), 0.55f);
    EXPECT_EQ(g->backButton->position(), (eng::Point{464, 1488}));
    EXPECT_EQ(g->retryButton->scale(), 0);
    EXPECT_FALSE(boardGift(0)->isVisible());

    EXPECT_EQ(g->cakeSprite->position(), (eng::Point{640, -338}));
    ASSERT_NE(numberOnSign(), nullptr);
    EXPECT_EQ(numberOnSign()->scale(), 0);
    ASSERT_NE(g->bloodBar, nullptr);
    EXPECT_EQ(g->bloodBar->tag(), MooncakeLayer::kBloodBarTag);
    EXPECT_EQ(g->bloodBar->percentage(), 0);
    EXPECT_EQ(g->bloodBar->position(), (eng::Point{640, 715}));
    EXPECT_FALSE(g->successBg->isVisible());
    EXPECT_EQ(g->successAnimal->zOrder(), 2999);
    EXPECT_TRUE(g->isTouchEnabled());
    EXPECT_TRUE(g->stopOpen);
}

TEST_F(WordCake, TheOpeningRunsNarrationCakeCountDownStreetFirstWordOptionsAndTimeBar) {
    struct Step {
        double at;
        const char* number;
    };
    for (const Step& step : {Step{6.5, "Y2_no3.png"}, Step{7.3, "Y2_no2.png"}, Step{8.1, "Y2_no1.png"},
                             Step{8.9, "Y2_Cake4.png"}}) {
        SCOPED_TRACE(step.at);
        at(step.at - 1.0 / 60);
        EXPECT_EQ(g->startNum, int((step.at - 6.5) / 0.8 + 0.5));
        at(step.at);
        EXPECT_EQ(g->startNum, int((step.at - 6.5) / 0.8 + 1.5));
        EXPECT_EQ(imageOf(numberOnSign()), step.number);
        EXPECT_EQ(imageOf(g->cakeSprite), "Y2_Cake2.png");  // the cake's own animation stopped
        if (step.at == 6.5) {
            EXPECT_EQ(g->cakeSprite->position(), (eng::Point{640, 162}));
            EXPECT_EQ(effectsPlayed(),
                      (std::vector<std::string>{"g3-pangbai1.mp3", "g3-cakejump.mp3", "g3-start.mp3"}));
        }
    }
    EXPECT_EQ(numberOnSign()->position(), (eng::Point{143, 123}));
    EXPECT_EQ(timesPlayed("g3-start.mp3"), 1);

    at(kStreetDown);
    EXPECT_EQ(g->backArray[0]->positionY(), 512);
    at(kWalk);
    EXPECT_EQ(g->backArray[0]->positionY(), 312);
    EXPECT_EQ(g->manSprite->positionY(), 346);
    EXPECT_EQ(g->cakeSprite->positionY(), -238);  // gone below the screen
    EXPECT_EQ(musicOps().back().op, "resume");
    at(kStreetUp);
    EXPECT_EQ(groundAnimal(1)->positionX(), 851);
    EXPECT_EQ(g->groundArray[0]->positionX(), 488);
    at(kHudOut);
    EXPECT_EQ(g->manSprite->position(), (eng::Point{258, 546}));
    EXPECT_EQ(imageOf(g->manSprite), "Y2_PeopleB.png");
    EXPECT_EQ(effectsPlayed().back(), "g3-pangbai2.mp3");
    EXPECT_TRUE(g->bloodA->isVisible());

    at(kFirstWord - 1.0 / 60);
    EXPECT_EQ(g->blankTag, 0);
    at(kFirstWord);
    ASSERT_NE(g->blankTag, 0);
    EXPECT_EQ(effectsPlayed().back(), MooncakeLayer::wordSoundOf(g->blankTag));
    EXPECT_FALSE(MooncakeLayer::pieceOf(child(g->blankTag))->isVisible());
    for (const auto& board : g->currentWordArray) EXPECT_GT(board->positionX(), 0);

    at(kOptionsIn);
    const auto raised = raisedOptions();
    EXPECT_TRUE(raised.empty());  // placed in their slots below the screen, rising
    EXPECT_FALSE(g->answerOpen);
    EXPECT_EQ(g->bloodRunning, 1);
    EXPECT_EQ(g->bloodBar, nullptr);  // the set-up bar was taken off; the new one comes 0.2 s later
    at(kOptionsIn + 0.2);
    EXPECT_TRUE(g->answerOpen);
    std::set<float> slots;
    for (eng::Node* option : raisedOptions()) slots.insert(option->positionX());
    EXPECT_EQ(slots, (std::set<float>{379, 589, 806}));
    at(kBarStarts);
    ASSERT_NE(g->bloodBar, nullptr);
    EXPECT_EQ(g->bloodBar->position(), (eng::Point{572, 715}));
    EXPECT_EQ(g->bloodBar->midpoint(), (eng::Point{1, 0}));
    EXPECT_EQ(imageOf(g->bloodBar->sprite()), "Y2_Blooda0.png");
    at(kBarStarts + 23.5);
    EXPECT_NEAR(g->bloodBar->percentage(), 50, 0.5);
}

TEST_F(WordCake, ARightAnswerCountsShowsThePieceAndSaysTheWord) {
    untilQuestion(25);
    const int blank = g->blankTag;
    clearLog();
    tapNode(rightOption());
    EXPECT_EQ(effectsPlayed(), (std::vector<std::string>{"g3-right.mp3", MooncakeLayer::wordSoundOf(blank)}));
    EXPECT_EQ(g->rightCount, 1);
    EXPECT_FALSE(g->answerOpen);
    EXPECT_TRUE(MooncakeLayer::pieceOf(child(blank))->isVisible());
    EXPECT_EQ(MooncakeLayer::pieceOf(child(blank))->zOrder(), 100);
    EXPECT_EQ(stickers(), 1);
    EXPECT_EQ(sticker()->position(), child(blank)->position());  // on the board of the piece
    tapNode(rightOption());                                      // a second tap on the same word
    EXPECT_EQ(g->rightCount, 1);
    EXPECT_EQ(effectsPlayed().size(), 2u);

    mark();
    at(1.6);  // the word goes away; 1 s later the next word
    for (const auto& board : g->currentWordArray) EXPECT_LT(board->scale(), 1);
    at(2.5);
    EXPECT_NE(g->blankTag, blank);
    EXPECT_EQ(g->wordzuArray.size(), 6u);  // a word is asked once per batch
}

TEST_F(WordCake, AWrongAnswerShowsTheRightPieceAfterASecondAndSaysTheWordAgain) {
    untilQuestion(25);
    const int blank = g->blankTag;
    eng::Node* right = rightOption();
    clearLog();
    mark();
    tapNode(wrongOption());
    EXPECT_EQ(effectsPlayed(), (std::vector<std::string>{"g3-wrong.mp3"}));
    EXPECT_EQ(g->rightCount, 0);
    EXPECT_EQ(stickers(), 1);
    EXPECT_EQ(sticker()->position(), (right->position() + eng::Point{0, 50}));  // over the right option
    at(1.0 - 1.0 / 60);
    EXPECT_FALSE(MooncakeLayer::pieceOf(child(blank))->isVisible());
    EXPECT_TRUE(right->isVisible());
    at(1.0);
    EXPECT_TRUE(MooncakeLayer::pieceOf(child(blank))->isVisible());
    EXPECT_FALSE(right->isVisible());
    EXPECT_EQ(effectsPlayed().back(), MooncakeLayer::wordSoundOf(blank));
    at(2.5);  // the next word, still the mouse's
    EXPECT_EQ(g->animalIndex, 0);
    EXPECT_NE(g->blankTag, blank);
}

TEST_F(WordCake, TapsOffTheOptionsAndBeforeTheyHaveRisenDoNothing) {
    at(kOptionsIn + 0.1);
    ASSERT_FALSE(g->answerOpen);
    eng::Node* right = rightOption();
    tap({right->positionX(), 10});  // the rising option's top edge is on screen
    at(kOptionsIn + 0.2);
    for (eng::Point p : {eng::Point{640, 700}, centreOf(g->manSprite), centreOfTag(g->blankTag)}) tap(p);
    EXPECT_EQ(g->rightCount, 0);
    EXPECT_TRUE(g->answerOpen);
}

TEST_F(WordCake, ItsTouchesComeBeforeTheFramesButtons) {
    untilQuestion(25);
    // The right option under the stop button: the game takes the touch before the button does.
    eng::Node* right = rightOption();
    right->setPosition(33, 737);
    tap({33, 737});
    EXPECT_EQ(g->rightCount, 1);
}

TEST_F(WordCake, TheOptionsOfAWordDifferAndNeverOfferTheLeftOutPieces) {
    for (int word = 0; word < 10; ++word) {
        ASSERT_NO_FATAL_FAILURE(untilQuestion(25));
        SCOPED_TRACE(g->blankTag);
        EXPECT_NE(g->blankTag, 110);
        EXPECT_NE(g->blankTag, 111);
        EXPECT_NE(g->blankTag, 117);
        const auto raised = raisedOptions();
        ASSERT_EQ(raised.size(), 3u);
        std::set<int> tags;
        for (eng::Node* option : raised) tags.insert(option->tag());
        EXPECT_EQ(tags.size(), 3u);
        EXPECT_TRUE(tags.count(g->blankTag + 100));
        // The word's boards stand in order where a word of its length stands.
        const std::vector<eng::Point> two{{426, 292}, {676, 292}}, three{{402, 294}, {605, 291}, {808, 281}};
        std::vector<eng::Point> places;
        for (const auto& board : g->currentWordArray) places.push_back(board->position());
        EXPECT_EQ(places, places.size() == 2 ? two : three);
        for (int never : {206, 211, 214})
            if (never != g->blankTag + 100) {
                EXPECT_FALSE(tags.count(never));
            }
        answer(false);
        run(1.6s);
    }
}

TEST_F(WordCake, WhileTwentyEightAnswersAreRightEveryWordComesFromAFreshBatch) {
    untilQuestion(25);
    g->animalIndex = 4;
    g->rightCount = 28;
    for (int word = 0; word < 2; ++word) {
        SCOPED_TRACE(word);
        eng::Node* oldBoard = child(101);
        answer(false);
        run(2.6s);  // the next word
        EXPECT_EQ(g->wordzuArray.size(), 7u);
        EXPECT_NE(child(101), oldBoard);  // the boards were built anew
    }
}

TEST_F(WordCake, TheFifthAnimalsTimeBarAllowsFiftyFiveSecondsAndItsRetryStartsAtTwenty) {
    // The dog's quiz: its first word starts the bar, the clock warns at 52 s, time runs out at 55 s.
    at(kStreetUp);
    g->animalIndex = 4;
    g->rightCount = 20;
    at(kBarStarts);
    ASSERT_NE(g->bloodBar, nullptr);
    answer(true);  // one right answer of the dog's try
    ASSERT_EQ(g->rightCount, 21);
    at(kBarStarts + 52 - 1.0 / 60);
    EXPECT_EQ(timesPlayed("g3-timeout.mp3"), 0);
    at(kBarStarts + 52);
    EXPECT_EQ(timesPlayed("g3-timeout.mp3"), 1);
    at(kBarStarts + 55 - 1.0 / 60);
    EXPECT_TRUE(g->answerAllowed);
    at(kBarStarts + 55);
    EXPECT_FALSE(g->answerAllowed);
    untilButtons();
    tapNode(g->retryButton);
    run(0.6s);
    EXPECT_EQ(g->rightCount, 20);
}

TEST_F(WordCake, EveryAnimalNeedsItsCountOfRightAnswersAndGetsItsGift) {
    struct AnimalCase {
        int needed;
        const char* given;
        const char* win;
        int giftZ;
    };
    const AnimalCase cases[] = {{2, "g3-mouse1.mp3", "g3-mouse2.mp3", -1},
                                {4, "g3-rabbit1.mp3", "g3-rabbit2.mp3", -1},
                                {6, "g3-elephant1.mp3", "g3-elephant2.mp3", -1},
                                {8, "g3-nelo1.mp3", "g3-nelo2.mp3", 1},
                                {10, "g3-dog1.mp3", "g3-dog2.mp3", 1}};
    for (int k = 1; k <= 5; ++k) {
        SCOPED_TRACE(k);
        const AnimalCase& c = cases[k - 1];
        ASSERT_NO_FATAL_FAILURE(untilQuestion(30));
        // Every animal stands at the same place while its quiz runs; its gate's arm just left of it.
        EXPECT_EQ(groundAnimal(k)->positionX(), 851);
        EXPECT_EQ(g->groundArray[size_t(2 * (k - 1))]->positionX(), 488);
        EXPECT_EQ(g->manSprite->positionX(), 258);
        EXPECT_EQ(g->wordzuArray.size(), 7u);  // every animal starts on a fresh batch
        // A wrong answer first only adds a word.
        EXPECT_EQ(serveAnimal(true), c.needed);
        EXPECT_EQ(g->rightCount, MooncakeLayer::kThresholds[size_t(k - 1)]);
        EXPECT_EQ(g->animalIndex, k);
        EXPECT_EQ(g->clockSprite->scale(), 0);

        // The gate opens, the boy walks to the animal and shows off the gift.
        clearLog();
        for (int i = 0; i < 60 * 3 && effectsPlayed().empty(); ++i) frames(1);
        EXPECT_EQ(effectsPlayed(), (std::vector<std::string>{"g3-yangqi.mp3"}));
        mark();
        at(2);
        EXPECT_FLOAT_EQ(g->groundArray[size_t(2 * (k - 1))]->rotation(), -30);
        EXPECT_EQ(g->manSprite->positionX(), 658);
        EXPECT_EQ(effectsPlayed().back(), c.given);
        eng::Node* gift = g->manSprite->getChildByTag(k);
        EXPECT_EQ(gift->zOrder(), c.giftZ);
        at(2.8);
        EXPECT_FALSE(gift->isVisible());
        EXPECT_TRUE(g->stopOpen);

        // The win overlay, with the music paused.
        at(3.8);
        EXPECT_TRUE(g->successBg->isVisible());
        EXPECT_TRUE(g->successAnimal->isVisible());
        EXPECT_EQ(audio().music, Music::Paused);
        EXPECT_FALSE(g->stopOpen);
        EXPECT_FALSE(g->isTouchEnabled());
        EXPECT_FALSE(groundAnimal(k)->isVisible());
        const auto played = effectsPlayed();
        EXPECT_EQ(std::vector<std::string>(played.end() - 2, played.end()),
                  (std::vector<std::string>{c.win, "game3-guoguan.mp3"}));
        backKey();  // does nothing on the win overlay
        EXPECT_EQ(g->panel(), TzBaseScene::Panel::Playing);
        at(3.8 + 3.5);
        EXPECT_FALSE(g->successAnimal->isVisible());
        EXPECT_EQ(g->manSprite->positionX(), k <= 4 ? 258 : 658);
        // The gifts stand where they were put on the boy, however their bobbing was cut short.
        const eng::Point giftPlaces[] = {{54, 242}, {55, 198}, {61, 157}, {55, 117}, {64, 69}};
        for (int tag = 1; tag <= 5; ++tag)
            EXPECT_EQ(g->manSprite->getChildByTag(tag)->position(), giftPlaces[tag - 1]) << tag;
        if (k <= 4) {
            EXPECT_EQ(audio().music, Music::Playing);
            EXPECT_TRUE(g->stopOpen);
        }
    }
    // After the fifth animal the end board comes with everybody happy and no buttons.
    EXPECT_EQ(effectsPlayed().back(), "g3-boarddown.mp3");
    EXPECT_EQ(audio().music, Music::Playing);
    mark();
    at(2);
    EXPECT_EQ(g->backButton->positionY(), 488);
    at(2 + 3.6 + 2.0 / 60);  // five gifts land together at 0.6 + 0.6 * 5 s
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(boardGift(i)->isVisible());
        EXPECT_EQ(boardGift(i)->positionY(), 250);
        EXPECT_TRUE(imageOf(boardAnimal(i + 1)).find("happy") != std::string::npos)
            << imageOf(boardAnimal(i + 1));
    }
    EXPECT_EQ(boardAnimal(3)->positionY(), 284);  // the elephant stands 10 higher when happy
    EXPECT_EQ(g->retryButton->scale(), 0);
    EXPECT_EQ(g->backButton->scale(), 0);
    at(2 + 5 - 1.0 / 60);
    EXPECT_EQ(screen(), "MooncakeLayer");
    at(2 + 5 + 1.0 / 60);
    EXPECT_EQ(screen(), "TzGameMenuScene");
    EXPECT_EQ(analyticsCount("MooncakeLayer", 2), 1);
    EXPECT_FALSE(engine().frames().isLoaded("mooncaseImage.plist"));
    EXPECT_FALSE(engine().frames().isLoaded("Y2animalAction.plist"));
}

TEST_F(WordCake, TimeRunsOutWithTheClockWarningAndTheEndBoardWhereEveryoneCries) {
    at(kBarStarts + 44 - 1.0 / 60);
    EXPECT_EQ(timesPlayed("g3-timeout.mp3"), 0);
    at(kBarStarts + 44);
    EXPECT_EQ(timesPlayed("g3-timeout.mp3"), 1);
    float peak = 0;
    for (int i = 0; i < 12; ++i) {
        frames(1);
        peak = std::max(peak, g->clockSprite->rotation());
    }
    EXPECT_GT(peak, 5);

    at(kBarStarts + 47 - 1.0 / 60);
    EXPECT_TRUE(g->answerAllowed);
    at(kBarStarts + 47);
    EXPECT_FALSE(g->answerAllowed);
    EXPECT_FALSE(g->answerOpen);
    EXPECT_EQ(g->bloodRunning, 0);
    EXPECT_FALSE(g->clockSprite->isVisible());
    EXPECT_EQ(g->clockSprite->rotation(), 0);
    EXPECT_FALSE(g->bloodBar->isVisible());
    EXPECT_FALSE(g->bloodA->isVisible());
    EXPECT_FALSE(g->stopOpen);
    EXPECT_EQ(effectsPlayed().back(), "g3-boarddown.mp3");

    mark();
    at(2);
    EXPECT_EQ(boardAnimal(1)->positionY(), 267);
    EXPECT_EQ(g->backButton->positionY(), 488);
    frames(2);
    for (int k = 1; k <= 5; ++k)
        EXPECT_TRUE(imageOf(boardAnimal(k)).find("ry00") != std::string::npos)
            << k << imageOf(boardAnimal(k));
    EXPECT_GT(g->retryButton->scale(), 0);  // bouncing in at once
    EXPECT_FALSE(g->failOpen);
    at(2.5);
    EXPECT_TRUE(g->failOpen);
    EXPECT_EQ(g->retryButton->scale(), 1);
    backKey();  // does nothing on the end board
    EXPECT_EQ(g->panel(), TzBaseScene::Panel::Playing);
}

TEST_F(WordCake, RetryLiftsTheBoardAndTheCurrentAnimalStartsItsCountAgain) {
    EXPECT_EQ(serveAnimal(), 2);
    EXPECT_EQ(serveAnimal(), 4);
    untilQuestion(30);
    answer(true);  // the elephant's first right answer
    run(1.6s);
    ASSERT_EQ(g->rightCount, 7);
    ASSERT_NE(g->bloodBar, nullptr);
    for (int i = 0; i < 60 * 60 && g->answerAllowed; ++i) frames(1);
    ASSERT_FALSE(g->answerAllowed);

    // Two animals served: their gifts appear 0.6 s apart and land together at 1.8 s; the other
    // three cry from 1.2 s; the buttons bounce in at 2.6 s.
    mark();
    at(2);
    at(2 + 0.6);
    EXPECT_TRUE(boardGift(0)->isVisible());
    EXPECT_TRUE(boardGift(1)->isVisible());
    EXPECT_FALSE(boardGift(2)->isVisible());
    at(2 + 1.2 + 2.0 / 60);
    EXPECT_TRUE(imageOf(boardAnimal(3)).find("cry") != std::string::npos) << imageOf(boardAnimal(3));
    EXPECT_TRUE(imageOf(boardAnimal(1)).find("Mouse00") != std::string::npos) << imageOf(boardAnimal(1));
    at(2 + 1.8);
    EXPECT_FALSE(boardGift(0)->isVisible());
    EXPECT_FALSE(boardGift(1)->isVisible());
    at(2 + 1.8 + 2.0 / 60);
    EXPECT_TRUE(imageOf(boardAnimal(2)).find("happy") != std::string::npos) << imageOf(boardAnimal(2));
    at(2 + 2.6);
    // Where retry will appear, before its bounce-in has finished: nothing.
    frames(10);
    tapNode(g->retryButton);
    at(2 + 2.6 + 0.5);
    EXPECT_TRUE(g->failOpen);

    tapNode(g->retryButton);
    EXPECT_FALSE(g->failOpen);
    tapNode(g->retryButton);  // one touch only
    mark();
    at(0.5);
    EXPECT_EQ(g->rightCount, 6);
    EXPECT_TRUE(g->answerAllowed);
    EXPECT_FALSE(g->clockSprite->isVisible());
    at(0.5 + 2);
    EXPECT_EQ(boardAnimal(1)->positionY(), 1267);
    EXPECT_TRUE(g->clockSprite->isVisible());  // the quiz is back
    EXPECT_TRUE(g->stopOpen);
    at(0.5 + 2 + 1.2);
    EXPECT_EQ(g->bloodRunning, 1);
    ASSERT_NE(g->bloodBar, nullptr);
    EXPECT_TRUE(g->bloodBar->isVisible());  // a new bar for the elephant's new try
    EXPECT_LT(g->bloodBar->percentage(), 1);
    EXPECT_EQ(serveAnimal(), 6);
    EXPECT_EQ(g->animalIndex, 3);
}

TEST_F(WordCake, ASecondTimeOutPutsTheBoardBackAsItWasBuilt) {
    // Three animals served (the elephant stands 10 higher once happy), then time runs out twice.
    at(kStreetUp);
    g->animalIndex = 3;
    timeOutFirstAnimal();
    mark();
    at(2 + 0.6 * 4 + 2.0 / 60);
    EXPECT_EQ(boardAnimal(3)->positionY(), 284);
    untilButtons();
    tapNode(g->retryButton);
    mark();
    at(0.5 + 2);
    EXPECT_EQ(g->rightCount, 12);
    for (int i = 0; i < 60 * 60 && g->answerAllowed; ++i) frames(1);
    ASSERT_FALSE(g->answerAllowed);
    // Before the reactions start every gift is back in its place, every animal on its first
    // happy frame and where it was built.
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const std::string image = imageOf(boardAnimal(i + 1));
        EXPECT_TRUE(image.ends_with("happy0001.png")) << image;
        EXPECT_FALSE(boardGift(i)->isVisible());
    }
    mark();
    at(2);
    EXPECT_EQ(boardGift(0)->positionY(), 450);
    EXPECT_EQ(boardAnimal(3)->positionY(), 274);
    at(2 + 0.6 * 4 + 2.0 / 60);
    EXPECT_EQ(boardAnimal(3)->positionY(), 284);
}

TEST_F(WordCake, TheTimeOutWinsOverAnAnswerStillPlayingOut) {
    untilQuestion(25);
    answer(true);
    run(1.6s);
    // The last right answer of the mouse, 0.4 s before the bar is full: the check that would
    // complete the quiz is 1.5 s away.
    at(kBarStarts + 47 - 0.4);
    untilQuestion(1);
    clearLog();
    answer(true);
    EXPECT_EQ(g->rightCount, 2);
    at(kBarStarts + 47);
    EXPECT_FALSE(g->answerAllowed);
    run(4s);
    EXPECT_EQ(g->animalIndex, 0);  // the mouse counts as not served
    EXPECT_EQ(timesPlayed("g3-yangqi.mp3"), 0);
    untilButtons();
    tapNode(g->retryButton);
    run(0.6s);
    EXPECT_EQ(g->rightCount, 0);
}

TEST_F(WordCake, AWrongAnswerJustBeforeTheTimeOutPlaysNoWordOverTheEndBoard) {
    at(kBarStarts + 47 - 0.5);
    const int blank = g->blankTag;
    tapNode(wrongOption());
    at(kBarStarts + 47);
    ASSERT_FALSE(g->answerAllowed);
    clearLog();
    run(3s);
    EXPECT_EQ(timesPlayed(MooncakeLayer::wordSoundOf(blank)), 0);
}

TEST_F(WordCake, AfterARetryNoTapCountsBeforeTheNewOptionsHaveRisen) {
    // A wrong answer at 64.0 s brings the next word's options up from 67.5 s: the time-out at
    // 67.6 s cuts into the rise, whose end still opens the answer gate.
    at(kBarStarts + 47 - 3.6);
    tapNode(wrongOption());
    at(kBarStarts + 47 + 0.2);
    ASSERT_FALSE(g->answerAllowed);
    untilButtons();
    tapNode(g->retryButton);
    mark();
    at(0.5 + 2);  // the retry's first word
    EXPECT_FALSE(g->answerOpen);
    at(0.5 + 2 + 1.1);
    eng::Node* right = rightOption();
    ASSERT_LT(right->positionY(), 62);
    tap({right->positionX(), 20});
    EXPECT_EQ(g->rightCount, 0);
}

TEST_F(WordCake, BackOnTheEndBoardLeadsToTheGameMenuOnce) {
    timeOutFirstAnimal();
    mark();
    at(2.1);  // bouncing in: the back button works as soon as it has any size
    ASSERT_GT(g->backButton->scale(), 0);
    ASSERT_LT(g->backButton->scale(), 1);
    tap(centreOf(g->backButton));
    tap(centreOf(g->backButton));
    EXPECT_FALSE(logged("screen change already due"));
    frames(1);
    EXPECT_EQ(screen(), "TzGameMenuScene");
    EXPECT_EQ(sceneChanges().back(), "TzGameMenuScene");
    EXPECT_EQ(analyticsCount("MooncakeLayer", 2), 1);
}

TEST_F(WordCake, ThePanelDuringAWalkFreezesTheStreetAndTheJourneyGoesOnAfterContinue) {
    at(kWalk + 0.1);
    backKey();
    EXPECT_FALSE(g->stopOpen);
    at(kWalk + 0.1 + 1.15);
    ASSERT_TRUE(g->gamePaused);
    const double left = kStreetUp - (kWalk + 0.1 + 1.15);
    const float x = groundAnimal(1)->positionX();
    run(5s);
    EXPECT_EQ(groundAnimal(1)->positionX(), x);
    tap(kContinue);
    EXPECT_FALSE(g->gamePaused);
    // The walk goes on for the time it still had when the panel froze it.
    mark();
    at(left - 1.0 / 60);
    EXPECT_GT(groundAnimal(1)->positionX(), 851);
    at(left);
    EXPECT_EQ(groundAnimal(1)->positionX(), 851);
    at(left + 1);
    EXPECT_EQ(effectsPlayed().back(), "g3-pangbai2.mp3");
    EXPECT_TRUE(g->stopOpen);
    EXPECT_TRUE(g->isTouchEnabled());
}

TEST_F(WordCake, ThePanelDuringAQuestionStopsTheTimeBarAndTheOptions) {
    untilQuestion(25);
    at(kBarStarts + 10);
    backKey();
    tapNode(rightOption());  // the panel is opening: the game's touch is off
    EXPECT_EQ(g->rightCount, 0);
    run(1.2s);
    ASSERT_TRUE(g->gamePaused);
    const float percent = g->bloodBar->percentage();
    run(60s);  // longer than the bar's time
    EXPECT_EQ(g->bloodBar->percentage(), percent);
    EXPECT_TRUE(g->answerAllowed);
    tap(kContinue);
    run(0.3s);
    tapNode(rightOption());
    EXPECT_EQ(g->rightCount, 1);
}

TEST_F(WordCake, ThePanelCannotBeOpenedTwiceWhenAWordComesWhileItOpens) {
    // The first word comes 0.4 s into the panel's opening; the game allows the panel again
    // there, which must not let a second press drop the pieces twice.
    at(kFirstWord - 0.4);
    backKey();
    at(kFirstWord + 0.1);
    backKey();
    run(2s);
    ASSERT_TRUE(g->gamePaused);
    EXPECT_EQ(child(TzBaseScene::kBoardTag)->position(), (eng::Point{640, 487}));
    EXPECT_EQ(child(TzBaseScene::kContinueTag)->position(), (eng::Point{768, 384}));
    tap(kContinue);
    run(0.3s);
    EXPECT_TRUE(g->stopOpen);
}

}  // namespace

namespace {

class WordCakeFromTheMenu : public storytest::StoryTest {};

TEST_F(WordCakeFromTheMenu, TheGameMenusThirdCardLeadsIntoTheGame) {
    startAt("TzGameMenuScene");
    tap({960, 272});
    run(0.4s);
    ASSERT_EQ(screen(), "MooncakeLayer");
    EXPECT_TRUE(audio().track.ends_with("game3-bgmusic.mp3"));
    EXPECT_EQ(audio().music, Music::Playing);
}

}  // namespace
