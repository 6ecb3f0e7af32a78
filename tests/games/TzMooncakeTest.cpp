// The feeding game on a seeded random source: set-up, the words spoken by the cakes, feeding,
// the spider coming, stealing and chased (its four drools heard whenever it is chased), stage
// repetition after a theft, the idle voice, the cloud, the quiz's right and wrong answers and
// the horn, and the faults mended (a steal of a cake already fed, a second spider, a second drop
// in the quiz, a drag cut by the pause panel).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "ScreenRegistry.hpp"
#include "StoryFixture.hpp"
#include "TzMooncake.hpp"
#include "engine/scene/Sprite.hpp"

using namespace std::chrono_literals;
using Music = eng::RecordingAudioBackend::MusicState;

namespace {

constexpr eng::Point kAnimal{976, 170};
constexpr eng::Point kNowhere{700, 650};  // nothing touchable there
constexpr double kFrame = 1.0 / 60;

class Feeding : public storytest::StoryTest {
  protected:
    void SetUp() override { start(7); }
    void start(uint64_t seed) {
        launchToMenu();
        engine().random().seed(seed);
        mark();
        ASSERT_TRUE(ScreenRegistry::replaceScene("TzMooncake"));
        frames(1);
        g = screenAs<TzMooncake>();
        ASSERT_NE(g, nullptr);
        for (int i = 0; i < 4; ++i) waiting_[size_t(i)] = g->spider(i)->positionY();
    }
    eng::Point holderAt(int i) const { return centreOf(g->holder(i)); }
    // A cake dragged from its place onto the animal (or elsewhere), all in one frame.
    void drag(int i, eng::Point to) {
        const eng::Point from = holderAt(i);
        touchDown(from);
        touchMove({(from.x + to.x) / 2, (from.y + to.y) / 2});
        touchMove(to);
        touchUp(to);
    }
    void feed(int i) { drag(i, kAnimal); }
    // Feeds every cake of the stage at once; the next stage comes 1.5 s later.
    void feedStage() {
        for (int i = 0; i < g->cakeCount; ++i)
            if (g->holder(i)->isVisible()) feed(i);
    }
    void untilStage(int stage) {
        for (int i = 0; i < 600 && g->learnStage != stage; ++i) frames(1);
        ASSERT_EQ(g->learnStage, stage);
    }
    // Through the three stages into the first quiz question.
    void untilQuiz() {
        for (int stage = 1; stage <= 3; ++stage) {
            untilStage(stage);
            feedStage();
        }
        untilStage(4);
        mark();
        at(4);
        ASSERT_FALSE(g->learnMode);
        ASSERT_TRUE(g->holder(0)->isVisible());
    }
    int wordOn(int i) const {
        auto* word = dynamic_cast<eng::Sprite*>(g->holder(i)->getChildByTag(TzMooncake::kWordTag));
        if (!word) return 0;
        for (int id = 1; id <= 10; ++id)
            if (word->imageName() == "game_" + std::to_string(id) + ".png") return id;
        return -1;
    }
    std::string animalFrame() const { return dynamic_cast<eng::Sprite*>(g->animal())->imageName(); }
    // Runs until the spider wait has sent a spider (learning), at most `seconds`.
    void untilSpider(double seconds = 2) {
        for (int i = 0; i < int(seconds * 60) && !g->stealRunning; ++i) frames(1);
        ASSERT_TRUE(g->stealRunning);
        ASSERT_NE(g->spiderIndex, -1);
    }
    // The pause panel opened by the back key, continued once it froze, and closed again:
    // 1.45 s of play, after which the frame has given touch back.
    void pauseAndContinue() {
        backKey();
        mark();
        at(1.15);
        tap(child(TzBaseScene::kContinueTag)->position());
        mark();
        at(0.3);
    }
    // The spider that has just left its waiting place above the screen, -1 none.
    int comingSpider() const {
        for (int i = 0; i < 4; ++i)
            if (g->spider(i)->positionY() < waiting_[size_t(i)] && waiting_[size_t(i)] > 1100) return i;
        return -1;
    }
    // The spiders not at their waiting places above the screen.
    int spidersDown() const {
        int n = 0;
        for (int i = 0; i < g->cakeCount; ++i) n += g->spider(i)->positionY() < 1100;
        return n;
    }

    TzMooncake* g = nullptr;
    std::array<float, 4> waiting_{};  // the spiders' heights at set-up
};

TEST_F(Feeding, SetUpStartsStageOneWithThreeCakesAndTheirWords) {
    EXPECT_EQ(analyticsCount("TzMooncake", 1), 1);
    for (const char* atlas : {"mooncake.plist", "mooncakeSpider.plist", "mooncakePirou.plist"})
        EXPECT_TRUE(engine().frames().isLoaded(atlas)) << atlas;
    EXPECT_EQ(audio().music, Music::Playing);
    EXPECT_TRUE(audio().track.ends_with("g1bgmusic.mp3"));
    EXPECT_TRUE(audio().trackLoops);
    const auto played = effectsPlayed();
    EXPECT_EQ(std::vector<std::string>(played.begin(), played.begin() + 2),
              (std::vector<std::string>{"g1-pangbai0.mp3", "g1-mooncake.mp3"}));

    EXPECT_TRUE(g->learnMode);
    EXPECT_EQ(g->learnStage, 1);
    EXPECT_EQ(g->cakeCount, 3);
    EXPECT_EQ(g->cakesLeft, 3);
    std::vector<int> order(g->learnWords.begin(), g->learnWords.end());
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));

    const eng::Point holders[] = {{272, 383}, {544, 364}, {390, 115}, {-285, 220}};
    const eng::Point spiders[] = {{272, 1465}, {544, 1424}, {390, 1175}, {-285, 1200}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(g->holder(i)->position(), holders[i]);
        EXPECT_EQ(g->spider(i)->position(), spiders[i]);
        EXPECT_TRUE(g->holder(i)->isVisible());  // the parked one too
        EXPECT_EQ(g->holder(i)->contentSize(), (eng::Size{204, 181}));
        EXPECT_EQ(g->holder(i)->anchorPoint(), (eng::Point{0.5f, 0.5f}));
        EXPECT_EQ(wordOn(i), i < 3 ? g->learnWords[size_t(i)] : 0);
    }
    for (int tag : {TzMooncake::kBubbleTag, TzMooncake::kHornTag, TzMooncake::kHornWavesTag})
        EXPECT_FALSE(child(tag)->isVisible());
    EXPECT_TRUE(animalFrame().starts_with("game1_pirou_daiji_"));
    EXPECT_TRUE(g->isTouchEnabled());
}

TEST_F(Feeding, ACakeSpeaksItsWordEveryTimeAndTheHornSaysNothingWhileLearning) {
    clearLog();
    for (int i : {0, 1, 0}) {
        tap(holderAt(i));
        EXPECT_EQ(effectsPlayed().back(), TzMooncake::wordSound(g->learnWords[size_t(i)]));
    }
    EXPECT_EQ(effectsPlayed().size(), 3u);
    EXPECT_EQ(g->holder(0)->zOrder(), 10);  // and it stays there
    tap(child(TzMooncake::kHornTag)->position());
    EXPECT_EQ(effectsPlayed().size(), 3u);
}

TEST_F(Feeding, FeedingACakeTheAnimalEatsItAndSaysSo) {
    clearLog();
    const eng::Point from = holderAt(0);
    touchDown(from);
    touchMove({600, 300});
    EXPECT_EQ(effectsPlayed().back(), "g1-nelo2.mp3");  // open mouth on the first move
    touchMove({700, 300});
    EXPECT_EQ(timesPlayed("g1-nelo2.mp3"), 1);
    EXPECT_EQ(g->holder(0)->position(), (eng::Point{700, 300}));
    touchUp(kAnimal);
    mark();
    EXPECT_FALSE(g->holder(0)->isVisible());
    EXPECT_EQ(g->holder(0)->position(), (eng::Point{272, 383}));  // back in place, hidden
    EXPECT_EQ(g->cakesLeft, 2);
    ASSERT_NE(g->flyingCake, nullptr);
    EXPECT_EQ(effectsPlayed().back(), "g1-nelo3.mp3");
    // The eat line cut the open-mouth line short.
    EXPECT_EQ(effectOps("stop"), 1);
    at(0.2);
    EXPECT_EQ(g->flyingCake->position(), (eng::Point{900, 173}));
    EXPECT_FLOAT_EQ(g->flyingCake->scale(), 0.0f);
    at(1.0);
    EXPECT_EQ(effectsPlayed().back(), "g1-nelo4.mp3");  // the happy sound, a plain effect
    EXPECT_EQ(effectOps("stop"), 1);

    // A second feeding removes the first flying cake at once.
    eng::Sprite* first = g->flyingCake;
    feed(1);
    EXPECT_NE(g->flyingCake, first);
    int flying = 0;
    for (const auto& node : g->children()) flying += node->tag() == TzMooncake::kFlyingCakeTag;
    EXPECT_EQ(flying, 1);
}

TEST_F(Feeding, ACakeDroppedElsewhereJumpsBack) {
    drag(1, kNowhere);
    EXPECT_TRUE(g->holder(1)->isVisible());
    EXPECT_EQ(g->holder(1)->position(), (eng::Point{544, 364}));
    EXPECT_EQ(g->cakesLeft, 3);
    EXPECT_TRUE(animalFrame().starts_with("game1_pirou_daiji_") || g->currentAnimalAction);
    EXPECT_TRUE(g->idleRunning);
}

TEST_F(Feeding, TheStagesGoThreeThreeFourThenTheQuizFourSecondsAfterTheAnnouncement) {
    const auto words = g->learnWords;
    feedStage();
    untilStage(2);
    EXPECT_EQ(g->cakeCount, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(wordOn(i), words[size_t(3 + i)]);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(g->holder(i)->isVisible());

    // The word a cake speaks is the one it shows.
    clearLog();
    tap(holderAt(2));
    EXPECT_EQ(effectsPlayed().back(), TzMooncake::wordSound(words[5]));

    feedStage();
    untilStage(3);
    EXPECT_EQ(g->cakeCount, 4);
    const eng::Point four[] = {{264, 431}, {259, 120}, {548, 161}, {535, 471}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(wordOn(i), words[size_t(6 + i)]);
        EXPECT_EQ(g->holder(i)->position(), four[i]);
    }
    clearLog();
    feedStage();
    untilStage(4);
    mark();
    EXPECT_FALSE(g->learnMode);
    EXPECT_EQ(timesPlayed("g1-pangbai.mp3"), 1);
    at(4 - kFrame);
    EXPECT_FALSE(child(TzMooncake::kBubbleTag)->isVisible());
    at(4);
    for (int tag : {TzMooncake::kBubbleTag, TzMooncake::kHornTag, TzMooncake::kHornWavesTag})
        EXPECT_TRUE(child(tag)->isVisible());
    EXPECT_GE(g->cakeCount, 2);
    EXPECT_LE(g->cakeCount, 4);
    std::set<int> distinct(g->quizWords.begin(), g->quizWords.end());
    EXPECT_EQ(distinct.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(wordOn(i), g->quizWords[size_t(i)]);  // parked ones too
    EXPECT_LT(g->answerIndex, g->cakeCount);
    EXPECT_EQ(effectsPlayed().back(), TzMooncake::wordSound(g->quizWords[size_t(g->answerIndex)]));
}

TEST_F(Feeding, ASpiderComesAfterOnePointFiveSecondsAndStealsFiveSecondsLater) {
    // No touch yet: the wait counts from set-up; more than 1.5 s is frame 91.
    at(1.5);
    EXPECT_FALSE(g->stealRunning);
    at(1.5 + kFrame);
    ASSERT_TRUE(g->stealRunning);
    const int s = g->spiderIndex;
    ASSERT_GE(s, 0);
    ASSERT_LT(s, 3);
    mark();
    const eng::Point hang = g->getSpiderPosByIndex(s, false);
    at(0.6 + kFrame);
    EXPECT_NEAR(g->spider(s)->positionY(), hang.y - 10, 0.1);
    EXPECT_EQ(g->spider(s)->positionX(), hang.x);
    at(3.7);
    EXPECT_EQ(timesPlayed("g1-liukoushui.mp3"), 4);
    // The steal timer counts from the frame the spider was sent, that frame included.
    at(5.0 - kFrame);
    EXPECT_TRUE(g->holder(s)->isVisible());
    clearLog();
    at(5.0);
    EXPECT_FALSE(g->holder(s)->isVisible());
    EXPECT_EQ(g->cakesLeft, 2);
    EXPECT_FALSE(g->stageClean);
    EXPECT_EQ(g->spiderIndex, -1);
    EXPECT_EQ(effectsPlayed().front(), "g1-thief.mp3");
    EXPECT_EQ(effectsPlayed().back(), "g1-nelo5.mp3");  // the animal misses its cake
    at(6.5);
    EXPECT_EQ(g->spider(s)->position(), g->getSpiderPosByIndex(s, true));
}

TEST_F(Feeding, TouchingTheSpidersCakeOrTheSpiderChasesIt) {
    for (bool bySpider : {false, true}) {
        SCOPED_TRACE(bySpider);
        untilSpider(8);
        const int s = g->spiderIndex;
        frames(60);
        clearLog();
        tap(bySpider ? centreOf(g->spider(s)) : holderAt(s));
        EXPECT_EQ(timesPlayed("g1-domn.mp3"), 1);
        EXPECT_FALSE(g->stealRunning);
        mark();
        at(1);
        EXPECT_EQ(g->spider(s)->position(), g->getSpiderPosByIndex(s, true));
        // Until the next spider is chosen, touching its cake chases it again.
        tap(holderAt(s));
        EXPECT_EQ(timesPlayed("g1-domn.mp3"), 2);
        EXPECT_EQ(g->spiderIndex, s);
        mark();
        // The next spider comes 1.5 s after the touch; the chased one took nothing.
        at(1.5);
        EXPECT_EQ(spidersDown(), 0);
        EXPECT_FALSE(g->stealRunning);
        at(5);
        EXPECT_EQ(timesPlayed("g1-thief.mp3"), 0);
        EXPECT_TRUE(g->stageClean);
        EXPECT_TRUE(g->holder(s)->isVisible());
    }
}

// The drool is the layer's four plays, 0.9 s apart from the spider's coming: a chase, early or
// late, by the spider or by its cake, sends the spider up and leaves every drool to be heard.
struct DroolCase {
    const char* name;
    double chaseAt;  // seconds after the spider came
    bool bySpider;
};

class FeedingDrool : public Feeding, public ::testing::WithParamInterface<DroolCase> {};

TEST_P(FeedingDrool, AChaseLetsTheFourDroolsPlay) {
    const DroolCase& c = GetParam();
    // No touch since set-up: the spider comes on frame 91.
    at(1.5 + kFrame);
    const int came = frameCount();
    clearLog();
    frames(1);  // its first step down
    const int s = comingSpider();
    ASSERT_GE(s, 0);
    std::vector<int> drools;  // frames after the coming
    std::vector<int> ids;
    size_t seen = 0;
    const int chase = came + int(std::lround(c.chaseAt * 60));
    while (frameCount() < came + 4 * 54 + 10) {
        // Held down, so no other spider comes while the drools play.
        if (frameCount() == chase) touchDown(c.bySpider ? centreOf(g->spider(s)) : holderAt(s));
        frames(1);
        const auto effects = events().all<eng::EffectEvent>();
        for (; seen < effects.size(); ++seen)
            if (effects[seen].op == "play" && effects[seen].file == "g1-liukoushui.mp3") {
                ids.push_back(effects[seen].id.value_or(-1));
                drools.push_back(frameCount() - came);
            }
    }
    touchUp(kNowhere);
    EXPECT_EQ(timesPlayed("g1-domn.mp3"), 1);
    ASSERT_EQ(drools.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(drools[i], 54 * int(i + 1)) << i;
    for (const auto& e : events().all<eng::EffectEvent>()) {
        EXPECT_NE(e.op, "stopAll");
        if (e.op == "stop" && e.id) {
            EXPECT_EQ(std::find(ids.begin(), ids.end(), *e.id), ids.end());
        }
    }
}

// The spider can be touched once it hangs on the screen, its cake from the start.
const DroolCase kDroolCases[] = {
    {"CakeAtPointOne", 0.1, false}, {"CakeAtOne", 1.0, false},    {"SpiderAtOne", 1.0, true},
    {"CakeAtThree", 3.0, false},    {"SpiderAtThree", 3.0, true},
};
INSTANTIATE_TEST_SUITE_P(Chases, FeedingDrool, ::testing::ValuesIn(kDroolCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(Feeding, AStageWithATheftIsPlayedAgainWithTheSameWords) {
    untilSpider();
    const int s = g->spiderIndex;
    mark();
    at(5);
    ASSERT_FALSE(g->holder(s)->isVisible());
    feedStage();
    EXPECT_EQ(g->cakesLeft, 0);
    clearLog();
    mark();
    at(1.5 + kFrame);
    EXPECT_EQ(g->learnStage, 1);
    EXPECT_EQ(g->cakesLeft, 3);
    EXPECT_TRUE(g->stageClean);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(g->holder(i)->isVisible());
        EXPECT_EQ(wordOn(i), g->learnWords[size_t(i)]);
    }
    EXPECT_EQ(timesPlayed("g1-mooncake.mp3"), 1);
    // Clean this time: on to stage 2.
    feedStage();
    untilStage(2);
}

TEST_F(Feeding, LeftAloneTheAnimalWantsToEatAfterTwoSeconds) {
    clearLog();
    at(2);
    EXPECT_EQ(timesPlayed("g1-nelo1.mp3"), 0);
    at(2 + kFrame);
    EXPECT_EQ(timesPlayed("g1-nelo1.mp3"), 1);
    frames(1);
    EXPECT_TRUE(animalFrame().starts_with("game1_pirou_xiangchi_"));
    EXPECT_FALSE(g->idleRunning);
    // One cycle of nine frames, then idle again and the timer counts anew.
    at(2 + 1.8 + kFrame);
    EXPECT_TRUE(g->idleRunning);
    frames(1);
    EXPECT_TRUE(animalFrame().starts_with("game1_pirou_daiji_"));
}

struct AnimalCase {
    const char* name;
    TzMooncake::ANIMAL_INDEX animal;
    const char* frameWord;
    const char* atlas;
    const char* eat;
    const char* happy;
    const char* miss;
    const char* want;
    const char* openMouth;
    eng::Point mouth;
    double eatTime;  // two eat cycles of three frames, one yummy cycle, 0.2 s a frame
};

const AnimalCase kAnimalCases[] = {
    {"LionCub",
     TzMooncake::kPirou,
     "pirou",
     "mooncakePirou.plist",
     "g1-nelo3.mp3",
     "g1-nelo4.mp3",
     "g1-nelo5.mp3",
     "g1-nelo1.mp3",
     "g1-nelo2.mp3",
     {900, 173},
     2.0},
    {"Dog",
     TzMooncake::kDog,
     "dog",
     "mooncakeDog.plist",
     "g1-dog3.mp3",
     "g1-dog4.mp3",
     "g1-dog5.mp3",
     "g1-nelo1.mp3",
     "g1-dog2.mp3",
     {836, 146},
     1.8},
    {"Elephant",
     TzMooncake::kElephant,
     "daxiang",
     "mooncakeDaxiang.plist",
     "g1-elephant3.mp3",
     "g1-elephant4.mp3",
     "g1-elephant5.mp3",
     "g1-nelo1.mp3",
     "g1-elephant2.mp3",
     {891, 194},
     2.0},
    {"Rabbit",
     TzMooncake::kRabbit,
     "tuzi",
     "mooncakeRabbit.plist",
     "g1-rabbit3.mp3",
     "g1-rabbit4.mp3",
     "g1-rabbit5.mp3",
     "g1-rabbit1.mp3",
     "g1-rabbit2.mp3",
     {824, 169},
     1.8},
    {"Mouse",
     TzMooncake::kMouse,
     "laoshu",
     "mooncakeMouse.plist",
     "g1-mouse3.mp3",
     "g1-mouse4.mp3",
     "g1-mouse5.mp3",
     "g1-mouse1.mp3",
     "g1-mouse2.mp3",
     {767, 144},
     2.0},
};

class FeedingAnimal : public Feeding, public ::testing::WithParamInterface<AnimalCase> {};

TEST_P(FeedingAnimal, ItsActionsVoicesAndMouth) {
    const AnimalCase& c = GetParam();
    g->animalIndex = c.animal;
    g->idleRunning = false;  // no want-to-eat in between
    EXPECT_EQ(g->getMouthPos(), c.mouth);
    clearLog();
    g->playAnimalAnimation(c.animal, TzMooncake::kIdle);
    EXPECT_TRUE(engine().frames().isLoaded(c.atlas));
    EXPECT_TRUE(effectsPlayed().empty());  // idle is silent
    frames(1);
    EXPECT_NE(animalFrame().find(std::string("game1_") + c.frameWord + "_daiji_"), std::string::npos);

    // Each voice line cuts the one before it short.
    g->playAnimalAnimation(c.animal, TzMooncake::kWantToEat);
    g->playAnimalAnimation(c.animal, TzMooncake::kOpenMouth);
    g->playAnimalAnimation(c.animal, TzMooncake::kMiss);
    EXPECT_EQ(effectOps("stop"), 2);
    g->playAnimalAnimation(c.animal, TzMooncake::kEat);
    mark();
    at(1);
    EXPECT_EQ(effectsPlayed(), (std::vector<std::string>{c.want, c.openMouth, c.miss, c.eat, c.happy}));
    EXPECT_EQ(effectOps("stop"), 3);  // the happy sound cut nothing
    // Eat ends by itself, then idle again.
    at(c.eatTime - kFrame);
    EXPECT_TRUE(g->currentAnimalAction && !g->currentAnimalAction->isDone());
    EXPECT_FALSE(g->idleRunning);
    at(c.eatTime);
    EXPECT_TRUE(g->idleRunning);
    frames(1);
    EXPECT_NE(animalFrame().find(std::string(c.frameWord) + "_daiji_"), std::string::npos);
    EXPECT_FALSE(logged("no frame"));
}

INSTANTIATE_TEST_SUITE_P(Animals, FeedingAnimal, ::testing::ValuesIn(kAnimalCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(Feeding, TappingTheAnimalChangesItBehindTheCloud) {
    std::set<int> seen{g->animalIndex};
    for (int round = 0; round < 4; ++round) {
        const int before = g->animalIndex;
        tap(kAnimal);
        mark();
        EXPECT_FALSE(g->isTouchEnabled());
        EXPECT_TRUE(child(TzMooncake::kCloudTag)->isVisible());
        tap(kAnimal);  // touch is off: nothing
        at(1 - kFrame);
        EXPECT_EQ(g->animalIndex, before);
        at(1);
        EXPECT_NE(g->animalIndex, before);
        seen.insert(g->animalIndex);
        EXPECT_TRUE(g->atlasLoaded[size_t(g->animalIndex)]);
        // 18 frames of 0.15 s: the cloud is done at 2.7 s and touch comes back.
        at(2.7 + kFrame);
        EXPECT_FALSE(child(TzMooncake::kCloudTag)->isVisible());
        EXPECT_TRUE(g->isTouchEnabled());
    }
    EXPECT_GE(seen.size(), 3u);
    const char* words[] = {"pirou", "dog", "daxiang", "tuzi", "laoshu"};
    EXPECT_NE(animalFrame().find(words[g->animalIndex]), std::string::npos) << animalFrame();
}

TEST_F(Feeding, TheQuizEatsOnlyTheRightCakeAndAsksTheNextQuestionAfterTheEating) {
    untilQuiz();
    clearLog();
    // A cake says nothing in the quiz; the horn asks again.
    tap(holderAt(0));
    EXPECT_TRUE(effectsPlayed().empty());
    tap(child(TzMooncake::kHornTag)->position());
    EXPECT_EQ(effectsPlayed(),
              std::vector<std::string>{TzMooncake::wordSound(g->quizWords[size_t(g->answerIndex)])});

    clearLog();
    feed(g->answerIndex);
    mark();
    EXPECT_FALSE(g->isTouchEnabled());
    EXPECT_TRUE(g->nextPending);
    EXPECT_FALSE(g->holder(g->answerIndex)->isVisible());
    at(2 - kFrame);  // two eat cycles and one yummy cycle
    EXPECT_TRUE(g->nextPending);
    at(2);
    EXPECT_FALSE(g->nextPending);
    EXPECT_TRUE(g->isTouchEnabled());
    EXPECT_EQ(timesPlayed("g1-mooncake.mp3"), 1);
    EXPECT_TRUE(g->holder(0)->isVisible());
    EXPECT_EQ(effectsPlayed().back(), TzMooncake::wordSound(g->quizWords[size_t(g->answerIndex)]));
}

TEST_F(Feeding, AWrongCakeSendsEverySpiderAndTheyTakeAllCakes) {
    untilQuiz();
    const int wrong = g->answerIndex == 0 ? 1 : 0;
    clearLog();
    feed(wrong);
    mark();
    EXPECT_EQ(effectsPlayed().back(), "g1-wrong.mp3");
    EXPECT_FALSE(g->isTouchEnabled());
    EXPECT_TRUE(g->holder(wrong)->isVisible());  // not eaten
    at(1.2);
    EXPECT_EQ(spidersDown(), g->cakeCount);
    at(1.8);
    EXPECT_TRUE(g->holder(g->answerIndex)->isVisible());
    at(1.8 + kFrame);
    EXPECT_EQ(timesPlayed("g1-thief.mp3"), 1);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(g->holder(i)->isVisible());
    // The spiders climb 768 over 1.5 s; then the next question.
    at(3.3);
    EXPECT_EQ(timesPlayed("g1-mooncake.mp3"), 0);
    at(3.3 + kFrame);
    EXPECT_EQ(timesPlayed("g1-mooncake.mp3"), 1);
    EXPECT_TRUE(g->isTouchEnabled());
    EXPECT_TRUE(g->holder(0)->isVisible());
}

TEST_F(Feeding, AWrongCakeDrawsADelayForEverySpiderThoseBeyondTheCakesHangOffTheLeft) {
    g->learnMode = false;
    g->cakeCount = 2;
    g->resetPos();
    engine().random().seed(99);
    g->playSpider();
    // One delay a spider, the unused ones too, so the next question's draws stay in order.
    eng::Random reference;
    reference.seed(99);
    for (int i = 0; i < 4; ++i) reference.lrand48();
    EXPECT_EQ(engine().random().arc4random(), reference.arc4random());
    mark();
    at(0.5 + 0.6);
    for (int i = 2; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(g->spider(i)->positionX(), -252);
        EXPECT_GE(g->spider(i)->positionY(), -10);
        EXPECT_LE(g->spider(i)->positionY(), 0);
    }
}

// --- faults mended ---------------------------------------------------------------------

TEST_F(Feeding, AStealNeverCountsACakeAlreadyGoneAndTheSpiderChoiceNeverHangs) {
    untilSpider();
    const int s = g->spiderIndex;
    // The cake goes from the board another way while the spider hangs over it.
    g->holder(s)->setVisible(false);
    g->cakesLeft = 1;
    mark();
    at(5);
    EXPECT_EQ(timesPlayed("g1-thief.mp3"), 1);
    EXPECT_EQ(g->cakesLeft, 1);
    EXPECT_TRUE(g->stageClean);

    // Every cake of a 3-cake stage gone while the count still says one is left (the parked
    // fourth holder stays visible): the next spider wait moves on instead of looping.
    for (int i = 0; i < 3; ++i) g->holder(i)->setVisible(false);
    mark();
    at(1.5 + kFrame);
    EXPECT_GE(g->cakesLeft, 0);
    EXPECT_EQ(g->spiderIndex, -1);
    EXPECT_TRUE(g->holder(0)->isVisible());  // the stage began again
}

TEST_F(Feeding, OneSpiderAtATimeWhateverTouchesEnd) {
    untilSpider();
    const int s = g->spiderIndex;
    mark();
    at(0.2);
    tap(kNowhere);  // a touch ending elsewhere restarts the spider wait: 1.5 s
    at(3.5);
    EXPECT_EQ(g->spiderIndex, s);
    EXPECT_EQ(spidersDown(), 1);
    at(5 - kFrame);
    EXPECT_TRUE(g->holder(s)->isVisible());  // the steal comes on time, not early
    at(5);
    EXPECT_FALSE(g->holder(s)->isVisible());
    EXPECT_EQ(g->cakesLeft, 2);
}

TEST_F(Feeding, TheSpiderNeverGoesAfterTheCakeInTheChildsHand) {
    for (int i = 1; i < 3; ++i) g->holder(i)->setVisible(false);
    touchDown(holderAt(0));
    touchMove({500, 500});
    g->comeSpider();  // as if the wait had fired during the drag
    EXPECT_FALSE(g->stealRunning);
    touchUp({500, 500});
}

class FeedingSecondDrop : public Feeding, public ::testing::WithParamInterface<bool> {};

TEST_P(FeedingSecondDrop, ASecondDropAfterTheAnswerGivesNoSecondQuestion) {
    const bool right = GetParam();
    untilQuiz();
    const int answer = g->answerIndex;
    const int other = answer == 0 ? 1 : 0;
    feed(right ? answer : other);
    // The pause panel gives touch back 0.3 s after continue, while the answer plays out.
    pauseAndContinue();
    ASSERT_TRUE(g->isTouchEnabled());
    clearLog();
    feed(other);
    feed(right ? other : answer);
    tap(kAnimal);  // no cloud either: the answer plays out
    EXPECT_FALSE(child(TzMooncake::kCloudTag)->isVisible());
    EXPECT_EQ(timesPlayed("g1-wrong.mp3"), 0);
    run(5s);
    EXPECT_EQ(timesPlayed("g1-mooncake.mp3"), 1);
    EXPECT_TRUE(g->isTouchEnabled());
    EXPECT_TRUE(g->holder(0)->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Answers, FeedingSecondDrop, ::testing::Bool(),
                         [](const auto& param) { return param.param ? "Right" : "Wrong"; });

TEST_F(Feeding, TouchingASpiderInTheQuizNeverStopsTheSteal) {
    untilQuiz();
    g->spiderIndex = 0;  // as a chase in the last stage leaves it
    feed(g->answerIndex == 0 ? 1 : 0);
    // Touch comes back through the pause panel while the spiders are down.
    pauseAndContinue();
    ASSERT_TRUE(g->isTouchEnabled());
    clearLog();
    tap(centreOf(g->spider(0)));
    EXPECT_EQ(timesPlayed("g1-domn.mp3"), 0);
    EXPECT_TRUE(g->stealRunning);
    run(4s);
    EXPECT_EQ(timesPlayed("g1-thief.mp3"), 1);
    EXPECT_EQ(timesPlayed("g1-mooncake.mp3"), 1);
    EXPECT_TRUE(g->holder(0)->isVisible());
}

TEST_F(Feeding, ThePanelOpeningMidDragPutsTheCakeBack) {
    touchDown(holderAt(0));
    touchMove({700, 300});
    backKey();
    EXPECT_EQ(g->holder(0)->position(), (eng::Point{272, 383}));
    EXPECT_EQ(g->touchNode, nullptr);
    frames(1);
    EXPECT_TRUE(animalFrame().starts_with("game1_pirou_daiji_"));
    touchUp(kAnimal);
    EXPECT_TRUE(g->holder(0)->isVisible());
    EXPECT_EQ(g->cakesLeft, 3);
}

TEST_F(Feeding, LeftThroughThePanelItEndsItsPageViewAndKeepsItsAtlases) {
    backKey();
    mark();
    at(1.15);
    tap(child(TzBaseScene::kBackMenuTag)->position());
    frames(1);
    EXPECT_EQ(screen(), "TzGameMenuScene");
    EXPECT_EQ(analyticsCount("TzMooncake", 2), 1);
    EXPECT_TRUE(engine().frames().isLoaded("mooncake.plist"));
    EXPECT_TRUE(engine().frames().isLoaded("mooncakePirou.plist"));
}

}  // namespace
