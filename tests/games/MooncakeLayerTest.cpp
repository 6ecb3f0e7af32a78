// The word-cake game as a child plays it, through what is seen and heard, on a seeded random
// source: set-up and layout, the opening timeline (narration, cake, count-down, street, first
// word, options, time bar), right and wrong answers, each animal's count of right answers and
// its gift, the time-out with the clock warning and the end board, retry from the current
// animal, back to the game menu, all five animals served and the game's end, the pause panel
// during a walk, a gift and a question, and the mended faults (a stale answer gate after a
// retry, a word replayed over the end board, a second touch on the back button, the panel
// opened twice). The quiz's rules themselves are tested in WordCakeQuizTest.cpp.
//
// The game is read off the layer's children by their pictures: a board ("Y2_Gameboard1.png")
// shows its piece "game3_N.png", an option ("Y2_BoyB2.png") shows "game2_N.png" on its sign.
// The blank is the board on screen whose piece is hidden, the right option the one showing the
// same piece.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "MooncakeLayer.hpp"
#include "ScreenRegistry.hpp"
#include "StoryFixture.hpp"
#include "engine/widgets/ParticleSystem.hpp"

using namespace std::chrono_literals;
using Music = eng::RecordingAudioBackend::MusicState;
using eng::Point;
using eng::Sprite;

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
constexpr Point kContinue{768, 384};
constexpr Point kParked{-400, -400};
// The lowest of the three risen options (the middle slot).
constexpr float kRisenY = 53;

// The eight words: their pieces and their sound.
struct WordRow {
    int first, last;
    const char* sound;
};
constexpr WordRow kWords[] = {{1, 3, "zhongqiujie.mp3"}, {4, 5, "yuebing.mp3"},  {6, 8, "binggantu.mp3"},
                              {9, 11, "xiaomimi.mp3"},   {12, 13, "kaixin.mp3"}, {14, 15, "yueliang.mp3"},
                              {16, 17, "nelo.mp3"},      {18, 19, "gaoxing.mp3"}};
const WordRow& wordOf(int piece) {
    for (const WordRow& w : kWords)
        if (piece >= w.first && piece <= w.last) return w;
    ADD_FAILURE() << "no word holds piece " << piece;
    return kWords[0];
}
const char* const kAnimalNames[] = {"Mouse", "Rabbit", "Elephant", "Lion", "Dog"};

class WordCake : public storytest::StoryTest {
  protected:
    void SetUp() override {
        launchToMenu();
        engine().random().seed(11);
        clearLog();
        mark();
        ASSERT_TRUE(ScreenRegistry::replaceScene("MooncakeLayer"));
        frames(1);
        ASSERT_EQ(screen(), "MooncakeLayer");
        boy = only("Y2_PeopleB.png");
        cake = only("Y2_Cake1.png");
        clock = only("Y2_Button2.png");
        bloodA = only("Y2_Blooda.png");
        bloodB = only("Y2_BloodB.png");
        successBg = only("Y2_ShengLi.jpg");
        endBoard = only("Y2_Bg7.png");
        backButton = only("gamehandbb.png");
        retryButton = only("g30003.png");
        for (int k = 1; k <= 5; ++k) {
            const std::string name = kAnimalNames[k - 1];
            groundAnimal[k] = only("Y2_" + name + "0001.png");
            for (Sprite* s : sprites("Y2_" + name + "happy0001.png"))
                (s->zOrder() == 500 ? boardAnimal[k] : successAnimal) = s;
        }
        boardGifts = byX(sprites("Y2_Gift.png"));
        arms = byX(sprites("Y2_Zha2.png"));
        posts = byX(sprites("Y2_Zha1.png"));
        ASSERT_EQ(boardGifts.size(), 5u);
        ASSERT_EQ(arms.size(), 5u);
        ASSERT_NE(successAnimal, nullptr);
    }

    // --- the tree, by pictures ---------------------------------------------------------------
    // The layer's sprites (or `parent`'s) showing `picture`.
    std::vector<Sprite*> sprites(const std::string& picture, const eng::Node* parent = nullptr) const {
        std::vector<Sprite*> out;
        for (const auto& c : (parent ? parent : screenLayer())->children())
            if (auto* s = dynamic_cast<Sprite*>(c.get()); s && s->imageName() == picture) out.push_back(s);
        return out;
    }
    Sprite* only(const std::string& picture) const {
        const auto found = sprites(picture);
        EXPECT_EQ(found.size(), 1u) << picture;
        return found.empty() ? nullptr : found.front();
    }
    static std::vector<Sprite*> byX(std::vector<Sprite*> list) {
        std::sort(list.begin(), list.end(),
                  [](Sprite* a, Sprite* b) { return a->positionX() < b->positionX(); });
        return list;
    }
    static Sprite* childShowing(const eng::Node* parent, const std::string& prefix) {
        if (!parent) return nullptr;
        for (const auto& c : parent->children())
            if (auto* s = dynamic_cast<Sprite*>(c.get()); s && s->imageName().starts_with(prefix)) return s;
        return nullptr;
    }
    // The piece N a picture "<prefix>N.png" shows; 0 for none.
    static int pieceShown(const Sprite* picture, const std::string& prefix) {
        return picture ? std::atoi(picture->imageName().c_str() + prefix.size()) : 0;
    }
    static Sprite* pieceOfBoard(const eng::Node* board) { return childShowing(board, "game3_"); }
    static Sprite* pieceOfOption(const eng::Node* option) {
        return childShowing(childShowing(option, "Y2_Cake5.png"), "game2_");
    }
    std::vector<Sprite*> boards() const { return sprites("Y2_Gameboard1.png"); }
    std::vector<Sprite*> options() const { return sprites("Y2_BoyB2.png"); }
    Sprite* board(int piece) const {
        for (Sprite* b : boards())
            if (pieceShown(pieceOfBoard(b), "game3_") == piece) return b;
        return nullptr;
    }
    Sprite* option(int piece) const {
        for (Sprite* o : options())
            if (pieceShown(pieceOfOption(o), "game2_") == piece) return o;
        return nullptr;
    }
    // The missing piece of the word on show; 0 when no word is on show.
    int blank() const {
        for (Sprite* b : boards())
            if (b->positionX() > 0 && pieceOfBoard(b) && !pieceOfBoard(b)->isVisible())
                return pieceShown(pieceOfBoard(b), "game3_");
        return 0;
    }
    // The boards of the word on show, in order.
    std::vector<Sprite*> wordOnShow() const {
        std::vector<Sprite*> out;
        if (const int b = blank())
            for (int n = wordOf(b).first; n <= wordOf(b).last; ++n) out.push_back(board(n));
        return out;
    }
    Sprite* rightOption() const { return option(blank()); }
    // The options raised for the word on show (the others lie far below the screen).
    std::vector<Sprite*> raisedOptions() const {
        std::vector<Sprite*> out;
        for (Sprite* o : options())
            if (o->isVisible() && o->positionY() > 0) out.push_back(o);
        return out;
    }
    Sprite* wrongOption() const {
        for (Sprite* o : raisedOptions())
            if (o != rightOption()) return o;
        ADD_FAILURE() << "no wrong option raised";
        return nullptr;
    }
    // The time bar (null while it is off the layer).
    eng::ProgressTimer* bar() const {
        for (const auto& c : screenLayer()->children())
            if (auto* p = dynamic_cast<eng::ProgressTimer*>(c.get())) return p;
        return nullptr;
    }
    std::vector<eng::Node*> stickers() const {
        std::vector<eng::Node*> out;
        for (const auto& c : screenLayer()->children())
            if (dynamic_cast<eng::ParticleSystem*>(c.get())) out.push_back(c.get());
        return out;
    }
    static std::string imageOf(const eng::Node* node) {
        auto* sprite = dynamic_cast<const Sprite*>(node);
        return sprite ? sprite->imageName() : "";
    }
    Sprite* numberOnSign() const {
        return dynamic_cast<Sprite*>(childShowing(cake, "Y2_Cake5.png")->children().front().get());
    }
    bool veilShown() const { return child(TzBaseScene::kVeilTag)->isVisible(); }

    // --- playing -----------------------------------------------------------------------------
    // An option may be tapped: a word on show whose right option has risen, and no answer
    // given in the last 1.5 s (the answered options stand until then).
    bool questionOpen() const {
        const Sprite* right = blank() ? rightOption() : nullptr;
        return right && right->positionY() >= kRisenY - 0.01f && frameCount() - answeredAt_ > 90;
    }
    // Runs until an option may be tapped, at most `seconds`.
    void untilQuestion(double seconds = 12) {
        for (int i = 0; i < int(seconds * 60) && !questionOpen(); ++i) frames(1);
        ASSERT_TRUE(questionOpen()) << "no question after " << seconds << " s";
    }
    void tapOption(const eng::Node* option) {
        answeredAt_ = frameCount();
        tapNode(option);
    }
    void answer(bool right) {
        ASSERT_NO_FATAL_FAILURE(untilQuestion(25));
        Sprite* o = right ? rightOption() : wrongOption();
        ASSERT_NE(o, nullptr);
        tapOption(o);
    }
    // Words answered right, one after another, until the animal now visited is served (its
    // quiz HUD goes); answers how many it took.
    int serveAnimal(bool wrongFirst = false) {
        if (wrongFirst) answer(false);
        int rights = 0;
        while (rights < 20 && !HasFatalFailure()) {
            answer(true);
            ++rights;
            for (int i = 0; i < 60 * 4 && bloodA->isVisible() && !questionOpen(); ++i) frames(1);
            if (!bloodA->isVisible()) break;
        }
        return rights;
    }
    // Runs until the end board comes down (its sound), at most `seconds`.
    void untilBoardDown(double seconds = 60) {
        const int before = boardDowns();
        for (int i = 0; i < int(seconds * 60) && boardDowns() == before; ++i) frames(1);
        ASSERT_GT(boardDowns(), before) << "no end board after " << seconds << " s";
    }
    int boardDowns() { return timesPlayed("g3-boarddown.mp3"); }
    // Runs to the time-out of the first animal without an answer.
    void timeOutFirstAnimal() {
        at(kBarStarts + 47);
        ASSERT_EQ(boardDowns(), 1);
    }
    // The end board's buttons have bounced in (retry takes a tap from then on).
    void untilButtons() {
        for (int i = 0; i < 60 * 8 && retryButton->scale() < 1; ++i) frames(1);
        ASSERT_EQ(retryButton->scale(), 1);
    }
    // The pause panel opens on the back key and freezes the game; continue, and play goes on.
    bool panelOpensOnBack() {
        const int pauses = directorOps("pause");
        backKey();
        run(1.2s);
        if (directorOps("pause") == pauses) return false;
        tap(kContinue);
        run(0.3s);
        return true;
    }
    int directorOps(const std::string& op) {
        int n = 0;
        for (const auto& e : events().all<eng::DirectorEvent>()) n += e.op == op;
        return n;
    }
    std::string lastDirectorOp() {
        const auto all = events().all<eng::DirectorEvent>();
        return all.empty() ? "" : all.back().op;
    }

    MooncakeLayer* game() const { return screenAs<MooncakeLayer>(); }

    Sprite *boy = nullptr, *cake = nullptr, *clock = nullptr, *bloodA = nullptr, *bloodB = nullptr;
    Sprite *successBg = nullptr, *successAnimal = nullptr, *endBoard = nullptr;
    Sprite *backButton = nullptr, *retryButton = nullptr;
    std::array<Sprite*, 6> groundAnimal{}, boardAnimal{};  // by animal 1-5
    std::vector<Sprite*> boardGifts, arms, posts;

  private:
    int answeredAt_ = -1000;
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

    // The street: eleven strips, five gates and five animals far to the right.
    EXPECT_EQ(only("Y2_Bg1.png")->position(), (Point{1024, 512}));
    EXPECT_EQ(only("Y2_Bg3.png")->position(), (Point{5120, 512}));
    EXPECT_EQ(only("Y2_Bg2.png")->position(), (Point{3072, 512}));
    EXPECT_EQ(only("Y2_Bg4.png")->position(), (Point{6352, 512}));
    const auto strips = byX(sprites("Y2_Bg6.png"));
    ASSERT_EQ(strips.size(), 7u);
    EXPECT_EQ(strips.front()->position(), (Point{512, 384}));
    EXPECT_EQ(strips.back()->position(), (Point{6656, 384}));
    EXPECT_EQ(arms[0]->position(), (Point{1128, 485}));  // the first gate's arm
    EXPECT_EQ(arms[0]->anchorPoint(), (Point{0.15f, 0.5f}));
    EXPECT_EQ(posts[4]->position(), (Point{5452, 462}));  // the last gate's post
    EXPECT_EQ(groundAnimal[5]->position(), (Point{5811, 496}));
    EXPECT_EQ(child(15), groundAnimal[5]);
    EXPECT_EQ(boy->position(), (Point{258, 546}));
    EXPECT_EQ(boy->zOrder(), 100);
    for (int tag = 1; tag <= 5; ++tag) {
        SCOPED_TRACE(tag);
        ASSERT_NE(boy->getChildByTag(tag), nullptr);
        EXPECT_EQ(imageOf(boy->getChildByTag(tag)), "Y2_Gift.png");
        EXPECT_EQ(boy->getChildByTag(tag)->zOrder(), -1);
    }
    EXPECT_EQ(boy->children().front()->tag(), 5);  // made in the order 5, 4, 3, 2, 1

    // The quiz HUD, hidden.
    EXPECT_EQ(clock->scale(), 0);
    EXPECT_FALSE(bloodA->isVisible());
    EXPECT_EQ(bloodB->scaleX(), 0);
    EXPECT_FALSE(only("Y2_GameA1.png")->isVisible());
    EXPECT_FALSE(only("Y2_GameA2.png")->isVisible());

    // Nineteen boards and options, parked out of sight.
    ASSERT_EQ(boards().size(), 19u);
    ASSERT_EQ(options().size(), 19u);
    for (int n = 1; n <= 19; ++n) {
        SCOPED_TRACE(n);
        ASSERT_NE(board(n), nullptr);
        ASSERT_NE(option(n), nullptr);
        EXPECT_EQ(board(n)->position(), kParked);
        EXPECT_EQ(board(n)->scale(), 0);
        EXPECT_EQ(option(n)->position(), kParked);
    }
    for (int tag : {101, 119, 201, 219}) EXPECT_EQ(child(tag)->position(), kParked) << tag;
    EXPECT_EQ(child(105), board(5));
    EXPECT_EQ(child(219), option(19));

    // The end board, above the screen (its contents 137 from the left in 1280 wide).
    int onBoard = 0;
    for (const auto& c : screenLayer()->children()) onBoard += c->zOrder() == 500;
    EXPECT_EQ(onBoard, 18);
    EXPECT_EQ(boardAnimal[1]->position(), (Point{339, 1267}));
    EXPECT_FLOAT_EQ(boardAnimal[3]->scale(), 0.55f);
    EXPECT_EQ(backButton->position(), (Point{464, 1488}));
    EXPECT_EQ(retryButton->scale(), 0);
    EXPECT_FALSE(boardGifts[0]->isVisible());
    EXPECT_EQ(boardGifts[0]->position(), (Point{341, 1450}));

    EXPECT_EQ(cake->position(), (Point{640, -338}));
    ASSERT_NE(numberOnSign(), nullptr);
    EXPECT_EQ(numberOnSign()->scale(), 0);
    ASSERT_NE(bar(), nullptr);
    EXPECT_EQ(bar()->tag(), 888);
    EXPECT_EQ(bar()->percentage(), 0);
    EXPECT_EQ(bar()->position(), (Point{640, 715}));
    EXPECT_FALSE(successBg->isVisible());
    EXPECT_EQ(successAnimal->zOrder(), 2999);
    EXPECT_TRUE(game()->isTouchEnabled());
    EXPECT_TRUE(panelOpensOnBack());
}

TEST_F(WordCake, TheOpeningRunsNarrationCakeCountDownStreetFirstWordOptionsAndTimeBar) {
    struct Step {
        double at;
        const char* number;
    };
    std::string before = "Y2_no3.png";  // on the sign, at scale 0
    for (const Step& step : {Step{6.5, "Y2_no3.png"}, Step{7.3, "Y2_no2.png"}, Step{8.1, "Y2_no1.png"},
                             Step{8.9, "Y2_Cake4.png"}}) {
        SCOPED_TRACE(step.at);
        at(step.at - 1.0 / 60);
        EXPECT_EQ(imageOf(numberOnSign()), before);
        if (step.at == 6.5) {
            EXPECT_EQ(numberOnSign()->scale(), 0);
        }
        at(step.at);
        EXPECT_EQ(imageOf(numberOnSign()), step.number);
        EXPECT_EQ(imageOf(cake), "Y2_Cake2.png");  // the cake's own animation stopped
        if (step.at == 6.5) {
            EXPECT_EQ(cake->position(), (Point{640, 162}));
            EXPECT_EQ(effectsPlayed(),
                      (std::vector<std::string>{"g3-pangbai1.mp3", "g3-cakejump.mp3", "g3-start.mp3"}));
        }
        before = step.number;
    }
    EXPECT_EQ(numberOnSign()->position(), (Point{143, 123}));
    EXPECT_EQ(timesPlayed("g3-start.mp3"), 1);

    Sprite* strip = only("Y2_Bg1.png");
    at(kStreetDown);
    EXPECT_EQ(strip->positionY(), 512);
    at(kWalk);
    EXPECT_EQ(strip->positionY(), 312);
    EXPECT_EQ(boy->positionY(), 346);
    EXPECT_EQ(cake->positionY(), -238);  // gone below the screen
    EXPECT_EQ(musicOps().back().op, "resume");
    at(kStreetUp);
    EXPECT_EQ(groundAnimal[1]->positionX(), 851);
    EXPECT_EQ(arms[0]->positionX(), 488);
    at(kHudOut);
    EXPECT_EQ(boy->position(), (Point{258, 546}));
    EXPECT_EQ(imageOf(boy), "Y2_PeopleB.png");
    EXPECT_EQ(effectsPlayed().back(), "g3-pangbai2.mp3");
    EXPECT_TRUE(bloodA->isVisible());

    at(kFirstWord - 1.0 / 60);
    EXPECT_EQ(blank(), 0);
    at(kFirstWord);
    const int b = blank();
    ASSERT_NE(b, 0);
    EXPECT_EQ(effectsPlayed().back(), wordOf(b).sound);
    EXPECT_FALSE(pieceOfBoard(board(b))->isVisible());
    for (Sprite* shown : wordOnShow()) EXPECT_GT(shown->positionX(), 0);

    at(kOptionsIn);
    EXPECT_TRUE(raisedOptions().empty());  // placed in their slots below the screen, rising
    EXPECT_FALSE(questionOpen());
    EXPECT_EQ(bar(), nullptr);  // the set-up bar was taken off; the new one comes 0.2 s later
    at(kOptionsIn + 0.2);
    EXPECT_TRUE(questionOpen());
    std::set<float> slots;
    for (Sprite* o : raisedOptions()) slots.insert(o->positionX());
    EXPECT_EQ(slots, (std::set<float>{379, 589, 806}));
    at(kBarStarts);
    ASSERT_NE(bar(), nullptr);
    EXPECT_EQ(bar()->position(), (Point{572, 715}));
    EXPECT_EQ(bar()->midpoint(), (Point{1, 0}));
    EXPECT_EQ(imageOf(bar()->sprite()), "Y2_Blooda0.png");
    at(kBarStarts + 23.5);
    EXPECT_NEAR(bar()->percentage(), 50, 0.5);
}

TEST_F(WordCake, ARightAnswerCountsShowsThePieceAndSaysTheWord) {
    untilQuestion(25);
    const int b = blank();
    Sprite* blankBoard = board(b);
    clearLog();
    tapOption(rightOption());
    EXPECT_EQ(effectsPlayed(), (std::vector<std::string>{"g3-right.mp3", wordOf(b).sound}));
    EXPECT_TRUE(pieceOfBoard(blankBoard)->isVisible());
    EXPECT_EQ(pieceOfBoard(blankBoard)->zOrder(), 100);
    ASSERT_EQ(stickers().size(), 1u);
    EXPECT_EQ(stickers().front()->position(), blankBoard->position());  // on the board of the piece
    tapOption(option(b));                                               // a second tap on the same word
    EXPECT_EQ(effectsPlayed().size(), 2u);

    mark();
    const auto word = wordOnShow();
    at(1.6);  // the word goes away; 1 s later the next word
    for (Sprite* shown : word) EXPECT_LT(shown->scale(), 1);
    at(2.5);
    ASSERT_NE(blank(), 0);
    EXPECT_NE(wordOf(blank()).first, wordOf(b).first);  // a word is asked once per batch
}

TEST_F(WordCake, AWrongAnswerShowsTheRightPieceAfterASecondAndSaysTheWordAgain) {
    untilQuestion(25);
    const int b = blank();
    Sprite* right = rightOption();
    Sprite* piece = pieceOfBoard(board(b));
    clearLog();
    mark();
    tapOption(wrongOption());
    EXPECT_EQ(effectsPlayed(), (std::vector<std::string>{"g3-wrong.mp3"}));
    ASSERT_EQ(stickers().size(), 1u);
    EXPECT_EQ(stickers().front()->position(), (right->position() + Point{0, 50}));  // over the right option
    at(1.0 - 1.0 / 60);
    EXPECT_FALSE(piece->isVisible());
    EXPECT_TRUE(right->isVisible());
    at(1.0);
    EXPECT_TRUE(piece->isVisible());
    EXPECT_FALSE(right->isVisible());
    EXPECT_EQ(effectsPlayed().back(), wordOf(b).sound);
    at(2.5);  // the next word, still the mouse's
    EXPECT_NE(blank(), 0);
    EXPECT_NE(blank(), b);
    EXPECT_TRUE(groundAnimal[1]->isVisible());
    EXPECT_EQ(arms[0]->rotation(), 0);  // its gate still shut
    EXPECT_EQ(timesPlayed("g3-right.mp3"), 0);
}

TEST_F(WordCake, TapsOffTheOptionsAndBeforeTheyHaveRisenDoNothing) {
    at(kOptionsIn + 0.1);
    ASSERT_FALSE(questionOpen());
    Sprite* right = rightOption();
    tap({right->positionX(), 10});  // the rising option's top edge is on screen
    at(kOptionsIn + 0.2);
    for (Point p : {Point{640, 700}, centreOf(boy), centreOf(board(blank()))}) tap(p);
    EXPECT_EQ(timesPlayed("g3-right.mp3"), 0);
    EXPECT_EQ(timesPlayed("g3-wrong.mp3"), 0);
    tapOption(right);  // the question is still open
    EXPECT_EQ(timesPlayed("g3-right.mp3"), 1);
}

TEST_F(WordCake, ItsTouchesComeBeforeTheFramesButtons) {
    untilQuestion(25);
    // The right option under the stop button: the game takes the touch before the button does.
    Sprite* right = rightOption();
    right->setPosition(33, 737);
    tap({33, 737});
    EXPECT_EQ(timesPlayed("g3-right.mp3"), 1);
}

TEST_F(WordCake, TheOptionsOfAWordDifferAndNeverOfferTheLeftOutPieces) {
    // The word's boards stand in order where a word of its length stands.
    const std::vector<Point> two{{426, 292}, {676, 292}}, three{{402, 294}, {605, 291}, {808, 281}};
    for (int word = 0; word < 10; ++word) {
        ASSERT_NO_FATAL_FAILURE(untilQuestion(25));
        const int b = blank();
        SCOPED_TRACE(b);
        EXPECT_NE(b, 10);
        EXPECT_NE(b, 11);
        EXPECT_NE(b, 17);
        const auto raised = raisedOptions();
        ASSERT_EQ(raised.size(), 3u);
        std::set<int> pieces;
        for (Sprite* o : raised) pieces.insert(pieceShown(pieceOfOption(o), "game2_"));
        EXPECT_EQ(pieces.size(), 3u);
        EXPECT_TRUE(pieces.count(b));
        std::vector<Point> places;
        for (Sprite* shown : wordOnShow()) places.push_back(shown->position());
        EXPECT_EQ(places, places.size() == 2 ? two : three);
        for (int never : {6, 11, 14})
            if (never != b) {
                EXPECT_FALSE(pieces.count(never)) << never;
            }
        answer(false);
    }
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
        EXPECT_EQ(groundAnimal[k]->positionX(), 851);
        EXPECT_EQ(arms[size_t(k - 1)]->positionX(), 488);
        EXPECT_EQ(boy->positionX(), 258);
        // Every animal starts on a fresh batch: no board but the word's has left its park.
        int outOfPark = 0;
        for (Sprite* b : boards()) outOfPark += b->position() != kParked;
        EXPECT_EQ(outOfPark, int(wordOnShow().size()));
        // A wrong answer first only adds a word.
        EXPECT_EQ(serveAnimal(true), c.needed);
        EXPECT_EQ(clock->scale(), 0);

        // The gate opens, the boy walks to the animal and shows off the gift.
        clearLog();
        for (int i = 0; i < 60 * 3 && effectsPlayed().empty(); ++i) frames(1);
        EXPECT_EQ(effectsPlayed(), (std::vector<std::string>{"g3-yangqi.mp3"}));
        mark();
        at(2);
        EXPECT_FLOAT_EQ(arms[size_t(k - 1)]->rotation(), -30);
        EXPECT_EQ(boy->positionX(), 658);
        EXPECT_EQ(effectsPlayed().back(), c.given);
        eng::Node* gift = boy->getChildByTag(k);
        EXPECT_EQ(gift->zOrder(), c.giftZ);
        at(2.8);
        EXPECT_FALSE(gift->isVisible());

        // The win overlay, with the music paused.
        at(3.8);
        EXPECT_TRUE(successBg->isVisible());
        EXPECT_TRUE(successAnimal->isVisible());
        EXPECT_EQ(imageOf(successAnimal).find(kAnimalNames[k - 1]), 3u) << imageOf(successAnimal);
        EXPECT_EQ(audio().music, Music::Paused);
        EXPECT_FALSE(game()->isTouchEnabled());
        EXPECT_FALSE(groundAnimal[k]->isVisible());
        const auto played = effectsPlayed();
        EXPECT_EQ(std::vector<std::string>(played.end() - 2, played.end()),
                  (std::vector<std::string>{c.win, "game3-guoguan.mp3"}));
        backKey();  // does nothing on the win overlay
        frames(1);
        EXPECT_FALSE(veilShown());
        at(3.8 + 3.5);
        EXPECT_FALSE(successAnimal->isVisible());
        EXPECT_EQ(boy->positionX(), k <= 4 ? 258 : 658);
        // The gifts stand where they were put on the boy, however their bobbing was cut short.
        const Point giftPlaces[] = {{54, 242}, {55, 198}, {61, 157}, {55, 117}, {64, 69}};
        for (int tag = 1; tag <= 5; ++tag)
            EXPECT_EQ(boy->getChildByTag(tag)->position(), giftPlaces[tag - 1]) << tag;
        if (k <= 4) {
            EXPECT_EQ(audio().music, Music::Playing);
            EXPECT_TRUE(panelOpensOnBack());  // on the way to the next animal
        }
    }
    // After the fifth animal the end board comes with everybody happy and no buttons.
    EXPECT_EQ(effectsPlayed().back(), "g3-boarddown.mp3");
    EXPECT_EQ(audio().music, Music::Playing);
    mark();
    at(2);
    EXPECT_EQ(backButton->positionY(), 488);
    at(2 + 3.6 + 2.0 / 60);  // five gifts land together at 0.6 + 0.6 * 5 s
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(boardGifts[size_t(i)]->isVisible());
        EXPECT_EQ(boardGifts[size_t(i)]->positionY(), 250);
        EXPECT_TRUE(imageOf(boardAnimal[size_t(i + 1)]).find("happy") != std::string::npos)
            << imageOf(boardAnimal[size_t(i + 1)]);
    }
    EXPECT_EQ(boardAnimal[3]->positionY(), 284);  // the elephant stands 10 higher when happy
    EXPECT_EQ(retryButton->scale(), 0);
    EXPECT_EQ(backButton->scale(), 0);
    at(2 + 5 - 1.0 / 60);
    EXPECT_EQ(screen(), "MooncakeLayer");
    at(2 + 5 + 1.0 / 60);
    EXPECT_EQ(screen(), "TzGameMenuScene");
    EXPECT_EQ(analyticsCount("MooncakeLayer", 2), 1);
    EXPECT_FALSE(engine().frames().isLoaded("mooncaseImage.plist"));
    EXPECT_FALSE(engine().frames().isLoaded("Y2animalAction.plist"));
}

TEST_F(WordCake, ThePanelOpensWhileTheGiftIsShownOffButNotOnTheWinOverlay) {
    EXPECT_EQ(serveAnimal(), 2);
    clearLog();
    for (int i = 0; i < 60 * 3 && effectsPlayed().empty(); ++i) frames(1);
    ASSERT_EQ(effectsPlayed(), (std::vector<std::string>{"g3-yangqi.mp3"}));
    mark();
    at(2.8);  // the gift has been shown off; the overlay comes 1 s later
    ASSERT_FALSE(boy->getChildByTag(1)->isVisible());
    ASSERT_FALSE(successBg->isVisible());
    backKey();
    frames(1);
    EXPECT_TRUE(veilShown());
    run(1.2s);
    EXPECT_EQ(lastDirectorOp(), "pause");
}

TEST_F(WordCake, TheFifthAnimalsTimeBarAllowsFiftyFiveSecondsAndItsRetryStartsItsCountAgain) {
    for (int needed : {2, 4, 6, 8}) ASSERT_EQ(serveAnimal(), needed);
    // The dog's first word takes the old bar off and starts a new one 0.2 s later.
    for (int i = 0; i < 60 * 30 && bar(); ++i) frames(1);
    for (int i = 0; i < 60 * 30 && !bar(); ++i) frames(1);
    ASSERT_NE(bar(), nullptr);
    ASSERT_EQ(bar()->percentage(), 0);
    mark();
    clearLog();
    answer(true);  // one right answer of the dog's try
    at(52 - 1.0 / 60);
    EXPECT_EQ(timesPlayed("g3-timeout.mp3"), 0);
    at(52);
    EXPECT_EQ(timesPlayed("g3-timeout.mp3"), 1);
    at(55 - 1.0 / 60);
    EXPECT_EQ(boardDowns(), 0);
    at(55);
    EXPECT_EQ(boardDowns(), 1);
    untilButtons();
    tapNode(retryButton);
    // The dog needs its ten right answers again.
    EXPECT_EQ(serveAnimal(), 10);
}

TEST_F(WordCake, TimeRunsOutWithTheClockWarningAndTheEndBoardWhereEveryoneCries) {
    at(kBarStarts + 44 - 1.0 / 60);
    EXPECT_EQ(timesPlayed("g3-timeout.mp3"), 0);
    at(kBarStarts + 44);
    EXPECT_EQ(timesPlayed("g3-timeout.mp3"), 1);
    float peak = 0;
    for (int i = 0; i < 12; ++i) {
        frames(1);
        peak = std::max(peak, clock->rotation());
    }
    EXPECT_GT(peak, 5);

    at(kBarStarts + 47 - 1.0 / 60);
    EXPECT_EQ(boardDowns(), 0);
    Sprite* right = rightOption();
    at(kBarStarts + 47);
    EXPECT_EQ(boardDowns(), 1);
    EXPECT_EQ(effectsPlayed().back(), "g3-boarddown.mp3");
    tapNode(right);  // no answer counts any more
    EXPECT_EQ(timesPlayed("g3-right.mp3"), 0);
    EXPECT_FALSE(clock->isVisible());
    EXPECT_EQ(clock->rotation(), 0);
    ASSERT_NE(bar(), nullptr);
    EXPECT_FALSE(bar()->isVisible());
    EXPECT_FALSE(bloodA->isVisible());

    mark();
    at(2);
    EXPECT_EQ(boardAnimal[1]->positionY(), 267);
    EXPECT_EQ(backButton->positionY(), 488);
    frames(2);
    for (int k = 1; k <= 5; ++k)
        EXPECT_TRUE(imageOf(boardAnimal[size_t(k)]).find("ry00") != std::string::npos)
            << k << imageOf(boardAnimal[size_t(k)]);
    EXPECT_GT(retryButton->scale(), 0);  // bouncing in at once
    tapNode(retryButton);                // not yet: the board stays
    at(2.5);
    EXPECT_EQ(retryButton->scale(), 1);
    frames(2);
    EXPECT_EQ(endBoard->positionY(), 388);
    backKey();  // does nothing on the end board
    frames(1);
    EXPECT_FALSE(veilShown());
}

TEST_F(WordCake, RetryLiftsTheBoardAndTheCurrentAnimalStartsItsCountAgain) {
    EXPECT_EQ(serveAnimal(), 2);
    EXPECT_EQ(serveAnimal(), 4);
    answer(true);  // the elephant's first right answer
    ASSERT_NE(bar(), nullptr);
    ASSERT_NO_FATAL_FAILURE(untilBoardDown());

    // Two animals served: their gifts appear 0.6 s apart and land together at 1.8 s; the other
    // three cry from 1.2 s; the buttons bounce in at 2.6 s.
    mark();
    at(2);
    at(2 + 0.6);
    EXPECT_TRUE(boardGifts[0]->isVisible());
    EXPECT_TRUE(boardGifts[1]->isVisible());
    EXPECT_FALSE(boardGifts[2]->isVisible());
    at(2 + 1.2 + 2.0 / 60);
    EXPECT_TRUE(imageOf(boardAnimal[3]).find("cry") != std::string::npos) << imageOf(boardAnimal[3]);
    EXPECT_TRUE(imageOf(boardAnimal[1]).find("Mouse00") != std::string::npos) << imageOf(boardAnimal[1]);
    at(2 + 1.8);
    EXPECT_FALSE(boardGifts[0]->isVisible());
    EXPECT_FALSE(boardGifts[1]->isVisible());
    at(2 + 1.8 + 2.0 / 60);
    EXPECT_TRUE(imageOf(boardAnimal[2]).find("happy") != std::string::npos) << imageOf(boardAnimal[2]);
    at(2 + 2.6);
    // Where retry will appear, before its bounce-in has finished: nothing.
    frames(10);
    tapNode(retryButton);
    at(2 + 2.6 + 0.5);
    EXPECT_EQ(retryButton->scale(), 1);
    EXPECT_EQ(endBoard->positionY(), 388);

    clearLog();
    tapNode(retryButton);
    tapNode(retryButton);  // one touch only
    mark();
    at(0.5);
    EXPECT_FALSE(clock->isVisible());
    at(0.5 + 2);
    EXPECT_EQ(boardAnimal[1]->positionY(), 1267);
    EXPECT_EQ(endBoard->positionY(), 1388);
    EXPECT_TRUE(clock->isVisible());        // the quiz is back
    EXPECT_EQ(effectsPlayed().size(), 1u);  // one word said: the retry's first
    at(0.5 + 2 + 1.2);
    ASSERT_NE(bar(), nullptr);
    EXPECT_TRUE(bar()->isVisible());  // a new bar for the elephant's new try
    EXPECT_LT(bar()->percentage(), 1);
    EXPECT_TRUE(panelOpensOnBack());
    EXPECT_EQ(serveAnimal(), 6);
    clearLog();
    for (int i = 0; i < 60 * 3 && effectsPlayed().empty(); ++i) frames(1);
    EXPECT_EQ(effectsPlayed(), (std::vector<std::string>{"g3-yangqi.mp3"}));
    run(0.5s);
    EXPECT_FLOAT_EQ(arms[2]->rotation(), -30);  // the elephant's gate
}

TEST_F(WordCake, ASecondTimeOutPutsTheBoardBackAsItWasBuilt) {
    // Three animals served (the elephant stands 10 higher once happy), then time runs out twice.
    for (int needed : {2, 4, 6}) ASSERT_EQ(serveAnimal(), needed);
    ASSERT_NO_FATAL_FAILURE(untilBoardDown());
    mark();
    at(2 + 0.6 * 4 + 2.0 / 60);
    EXPECT_EQ(boardAnimal[3]->positionY(), 284);
    untilButtons();
    tapNode(retryButton);
    ASSERT_NO_FATAL_FAILURE(untilBoardDown());
    // Before the reactions start every gift is back in its place, every animal on its first
    // happy frame and where it was built.
    for (int k = 1; k <= 5; ++k) {
        SCOPED_TRACE(k);
        const std::string image = imageOf(boardAnimal[size_t(k)]);
        EXPECT_TRUE(image.ends_with("happy0001.png")) << image;
        EXPECT_FALSE(boardGifts[size_t(k - 1)]->isVisible());
    }
    mark();
    at(2);
    EXPECT_EQ(boardGifts[0]->positionY(), 450);
    EXPECT_EQ(boardAnimal[3]->positionY(), 274);
    at(2 + 0.6 * 4 + 2.0 / 60);
    EXPECT_EQ(boardAnimal[3]->positionY(), 284);
}

TEST_F(WordCake, TheTimeOutWinsOverAnAnswerStillPlayingOut) {
    answer(true);
    // The last right answer of the mouse, 0.4 s before the bar is full: the check that would
    // complete the quiz is 1.5 s away.
    at(kBarStarts + 47 - 0.4);
    untilQuestion(1);
    clearLog();
    answer(true);
    EXPECT_EQ(timesPlayed("g3-right.mp3"), 1);
    at(kBarStarts + 47);
    EXPECT_EQ(boardDowns(), 1);
    run(4s);
    EXPECT_EQ(timesPlayed("g3-yangqi.mp3"), 0);  // the mouse counts as not served
    for (int k = 1; k <= 5; ++k)
        EXPECT_TRUE(imageOf(boardAnimal[size_t(k)]).find("ry00") != std::string::npos) << k;
    untilButtons();
    tapNode(retryButton);
    EXPECT_EQ(serveAnimal(), 2);
}

TEST_F(WordCake, AWrongAnswerJustBeforeTheTimeOutPlaysNoWordOverTheEndBoard) {
    at(kBarStarts + 47 - 0.5);
    const int b = blank();
    tapOption(wrongOption());
    at(kBarStarts + 47);
    ASSERT_EQ(boardDowns(), 1);
    clearLog();
    run(3s);
    EXPECT_EQ(timesPlayed(wordOf(b).sound), 0);
}

TEST_F(WordCake, AfterARetryNoTapCountsBeforeTheNewOptionsHaveRisen) {
    // A wrong answer at 64.0 s brings the next word's options up from 67.5 s: the time-out at
    // 67.6 s cuts into the rise, whose end still opens the answer gate.
    at(kBarStarts + 47 - 3.6);
    tapOption(wrongOption());
    at(kBarStarts + 47 + 0.2);
    ASSERT_EQ(boardDowns(), 1);
    untilButtons();
    tapNode(retryButton);
    mark();
    at(0.5 + 2);  // the retry's first word
    EXPECT_FALSE(questionOpen());
    at(0.5 + 2 + 1.1);
    Sprite* right = rightOption();
    ASSERT_NE(right, nullptr);
    ASSERT_LT(right->positionY(), 62);
    tap({right->positionX(), 20});
    EXPECT_EQ(timesPlayed("g3-right.mp3"), 0);
}

TEST_F(WordCake, BackOnTheEndBoardLeadsToTheGameMenuOnce) {
    timeOutFirstAnimal();
    mark();
    at(2.1);  // bouncing in: the back button works as soon as it has any size
    ASSERT_GT(backButton->scale(), 0);
    ASSERT_LT(backButton->scale(), 1);
    tap(centreOf(backButton));
    tap(centreOf(backButton));
    EXPECT_FALSE(logged("screen change already due"));
    frames(1);
    EXPECT_EQ(screen(), "TzGameMenuScene");
    EXPECT_EQ(sceneChanges().back(), "TzGameMenuScene");
    EXPECT_EQ(analyticsCount("MooncakeLayer", 2), 1);
}

TEST_F(WordCake, ThePanelDuringAWalkFreezesTheStreetAndTheJourneyGoesOnAfterContinue) {
    at(kWalk + 0.1);
    backKey();
    frames(1);
    EXPECT_TRUE(veilShown());
    at(kWalk + 0.1 + 1.15);
    ASSERT_EQ(lastDirectorOp(), "pause");
    const double left = kStreetUp - (kWalk + 0.1 + 1.15);
    const float x = groundAnimal[1]->positionX();
    run(5s);
    EXPECT_EQ(groundAnimal[1]->positionX(), x);
    tap(kContinue);
    EXPECT_EQ(lastDirectorOp(), "resume");
    // The walk goes on for the time it still had when the panel froze it.
    mark();
    at(left - 1.0 / 60);
    EXPECT_GT(groundAnimal[1]->positionX(), 851);
    at(left);
    EXPECT_EQ(groundAnimal[1]->positionX(), 851);
    at(left + 1);
    EXPECT_EQ(effectsPlayed().back(), "g3-pangbai2.mp3");
    EXPECT_TRUE(game()->isTouchEnabled());
    EXPECT_TRUE(panelOpensOnBack());
}

TEST_F(WordCake, ThePanelDuringAQuestionStopsTheTimeBarAndTheOptions) {
    untilQuestion(25);
    at(kBarStarts + 10);
    backKey();
    tapOption(rightOption());  // the panel is opening: the game's touch is off
    EXPECT_EQ(timesPlayed("g3-right.mp3"), 0);
    run(1.2s);
    ASSERT_EQ(lastDirectorOp(), "pause");
    const float percent = bar()->percentage();
    run(60s);  // longer than the bar's time
    EXPECT_EQ(bar()->percentage(), percent);
    EXPECT_EQ(boardDowns(), 0);
    tap(kContinue);
    run(0.3s);
    tapNode(rightOption());
    EXPECT_EQ(timesPlayed("g3-right.mp3"), 1);
}

TEST_F(WordCake, ThePanelCannotBeOpenedTwiceWhenAWordComesWhileItOpens) {
    // The first word comes 0.4 s into the panel's opening; the game allows the panel again
    // there, which must not let a second press drop the pieces twice.
    at(kFirstWord - 0.4);
    backKey();
    at(kFirstWord + 0.1);
    backKey();
    run(2s);
    ASSERT_EQ(lastDirectorOp(), "pause");
    EXPECT_EQ(directorOps("pause"), 1);
    EXPECT_EQ(child(TzBaseScene::kBoardTag)->position(), (Point{640, 487}));
    EXPECT_EQ(child(TzBaseScene::kContinueTag)->position(), (Point{768, 384}));
    tap(kContinue);
    run(0.3s);
    EXPECT_TRUE(panelOpensOnBack());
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
