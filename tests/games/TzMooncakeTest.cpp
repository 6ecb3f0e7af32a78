// The feeding game as a child meets it, on a seeded random source: set-up, the words spoken by
// the cakes, feeding, the stages, the spider coming, stealing and chased (its four drools heard
// whenever it is chased), stage repetition after a theft, the idle voice, the animals, the
// cloud, the quiz's right and wrong answers and the horn, and the faults mended (a second
// spider, a second drop in the quiz, a drag cut by the pause panel). Everything is read from
// what is drawn and heard; the rules' own cases are in FeedingRoundTest.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "FeedingRound.hpp"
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
// Where the three cakes of a learning stage lie and their spiders hang.
constexpr eng::Point kThreeHolders[] = {{272, 383}, {544, 364}, {390, 115}};
constexpr eng::Point kThreeHanging[] = {{272, 697}, {544, 656}, {390, 407}};

std::string sound(int word) {
    return std::string(FeedingRound::wordSound(word));
}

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
    }
    eng::Node* holder(int i) const { return child(TzMooncake::kFirstHolderTag + i); }
    eng::Node* spider(int i) const { return child(TzMooncake::kFirstSpiderTag + i); }
    eng::Point holderAt(int i) const { return centreOf(holder(i)); }
    // The cakes of the stage or question: holders on the screen (the others are parked off
    // its left edge), and those of them still shown.
    int cakesInPlay() const {
        int n = 0;
        for (int i = 0; i < 4; ++i) n += holder(i)->positionX() > 0;
        return n;
    }
    int cakesShown() const {
        int n = 0;
        for (int i = 0; i < 4; ++i) n += holder(i)->positionX() > 0 && holder(i)->isVisible();
        return n;
    }
    // A cake dragged from its place onto the animal (or elsewhere), all in one frame.
    void drag(int i, eng::Point to) {
        const eng::Point from = holderAt(i);
        touchDown(from);
        touchMove({(from.x + to.x) / 2, (from.y + to.y) / 2});
        touchMove(to);
        touchUp(to);
    }
    void feed(int i) { drag(i, kAnimal); }
    // Feeds every cake shown at once.
    void feedStage() {
        for (int i = 0; i < 4; ++i)
            if (holder(i)->positionX() > 0 && holder(i)->isVisible()) feed(i);
    }
    // Runs frames until `effect` is heard once more, at most `seconds`.
    void untilHeard(const std::string& effect, double seconds) {
        const int before = timesPlayed(effect);
        for (int i = 0; i < int(seconds * 60) && timesPlayed(effect) == before; ++i) frames(1);
        ASSERT_GT(timesPlayed(effect), before) << effect;
    }
    // Feeds the stage and runs until the next one has come (1.5 s after the last feeding).
    void nextStage() {
        feedStage();
        untilHeard("g1-mooncake.mp3", 3);
    }
    // Through the three stages into the first quiz question; with `chase`, the spider of the
    // last stage is chased first (answers its index, -1 without).
    int untilQuiz(bool chase = false) {
        nextStage();
        nextStage();
        int chased = -1;
        if (chase) {
            chased = untilSpider();
            frames(60);
            tap(centreOf(spider(chased)));
        }
        feedStage();
        untilHeard("g1-pangbai.mp3", 3);
        mark();
        clearLog();
        at(4);
        EXPECT_EQ(timesPlayed("g1-mooncake.mp3"), 1);
        EXPECT_TRUE(holder(0)->isVisible());
        return chased;
    }
    int wordOn(int i) const {
        auto* word = dynamic_cast<eng::Sprite*>(holder(i)->getChildByTag(TzMooncake::kWordTag));
        if (!word) return 0;
        for (int id = 1; id <= 10; ++id)
            if (word->imageName() == "game_" + std::to_string(id) + ".png") return id;
        return -1;
    }
    // The holder whose word was asked last (the last word sound heard).
    int askedHolder() {
        const auto played = effectsPlayed();
        for (auto it = played.rbegin(); it != played.rend(); ++it)
            for (int i = 0; i < 4; ++i)
                if (holder(i)->positionX() > 0 && sound(wordOn(i)) == *it) return i;
        ADD_FAILURE() << "no word asked";
        return -1;
    }
    std::string animalFrame() const {
        return dynamic_cast<eng::Sprite*>(child(TzMooncake::kAnimalTag))->imageName();
    }
    eng::Sprite* flyingCake() const {
        return dynamic_cast<eng::Sprite*>(g->getChildByTag(TzMooncake::kFlyingCakeTag));
    }
    // Runs frame by frame until a spider leaves its waiting place above the screen (its first
    // step down), at most `seconds`; answers its index. The frame before is the one it came on.
    int untilSpider(double seconds = 2) {
        std::array<float, 4> before{};
        for (int i = 0; i < 4; ++i) before[size_t(i)] = spider(i)->positionY();
        for (int f = 0; f < int(seconds * 60); ++f) {
            frames(1);
            for (int i = 0; i < 4; ++i) {
                const float y = spider(i)->positionY();
                const float fall = before[size_t(i)] - y;
                if (before[size_t(i)] > 1100 && fall > 0 && fall < 40) {
                    came_ = frameCount() - 1;
                    return i;
                }
                before[size_t(i)] = y;
            }
        }
        ADD_FAILURE() << "no spider came";
        return 0;
    }
    // Runs frames until `seconds` have passed since the frame the last spider came on (the
    // frame its steal timer first counted).
    void sinceCame(double seconds) {
        while (frameCount() < came_ + int(std::ceil(seconds * 60 - 1e-6))) frames(1);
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
    // The spiders of the cakes in play not at their waiting places above the screen.
    int spidersDown() const {
        int n = 0;
        for (int i = 0; i < 4; ++i) n += holder(i)->positionX() > 0 && spider(i)->positionY() < 1100;
        return n;
    }

    TzMooncake* g = nullptr;
    int came_ = 0;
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

    const eng::Point holders[] = {{272, 383}, {544, 364}, {390, 115}, {-285, 220}};
    const eng::Point spiders[] = {{272, 1465}, {544, 1424}, {390, 1175}, {-285, 1200}};
    std::set<int> words;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(holder(i)->position(), holders[i]);
        EXPECT_EQ(spider(i)->position(), spiders[i]);
        EXPECT_TRUE(holder(i)->isVisible());  // the parked one too
        EXPECT_EQ(holder(i)->contentSize(), (eng::Size{204, 181}));
        EXPECT_EQ(holder(i)->anchorPoint(), (eng::Point{0.5f, 0.5f}));
        if (i < 3) {
            EXPECT_GE(wordOn(i), 1);
            EXPECT_LE(wordOn(i), 10);
            words.insert(wordOn(i));
        } else {
            EXPECT_EQ(wordOn(i), 0);
        }
    }
    EXPECT_EQ(words.size(), 3u);
    for (int tag : {TzMooncake::kBubbleTag, TzMooncake::kHornTag, TzMooncake::kHornWavesTag})
        EXPECT_FALSE(child(tag)->isVisible());
    EXPECT_TRUE(animalFrame().starts_with("game1_pirou_daiji_"));
    EXPECT_TRUE(g->isTouchEnabled());
}

TEST_F(Feeding, ACakeSpeaksItsWordEveryTimeAndTheHornSaysNothingWhileLearning) {
    clearLog();
    for (int i : {0, 1, 0}) {
        tap(holderAt(i));
        EXPECT_EQ(effectsPlayed().back(), sound(wordOn(i)));
    }
    EXPECT_EQ(effectsPlayed().size(), 3u);
    EXPECT_EQ(holder(0)->zOrder(), 10);  // and it stays there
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
    EXPECT_EQ(holder(0)->position(), (eng::Point{700, 300}));
    touchUp(kAnimal);
    mark();
    EXPECT_FALSE(holder(0)->isVisible());
    EXPECT_EQ(holder(0)->position(), (eng::Point{272, 383}));  // back in place, hidden
    EXPECT_EQ(cakesShown(), 2);
    eng::Sprite* first = flyingCake();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(effectsPlayed().back(), "g1-nelo3.mp3");
    // The eat line cut the open-mouth line short.
    EXPECT_EQ(effectOps("stop"), 1);
    at(0.2);
    EXPECT_EQ(first->position(), (eng::Point{900, 173}));
    EXPECT_FLOAT_EQ(first->scale(), 0.0f);
    at(1.0);
    EXPECT_EQ(effectsPlayed().back(), "g1-nelo4.mp3");  // the happy sound, a plain effect
    EXPECT_EQ(effectOps("stop"), 1);

    // A second feeding removes the first flying cake at once.
    feed(1);
    EXPECT_NE(flyingCake(), first);
    int flying = 0;
    for (const auto& node : g->children()) flying += node->tag() == TzMooncake::kFlyingCakeTag;
    EXPECT_EQ(flying, 1);
}

TEST_F(Feeding, ACakeDroppedElsewhereJumpsBack) {
    clearLog();
    drag(1, kNowhere);
    EXPECT_TRUE(holder(1)->isVisible());
    EXPECT_EQ(holder(1)->position(), (eng::Point{544, 364}));
    EXPECT_EQ(cakesShown(), 3);
    frames(1);
    EXPECT_TRUE(animalFrame().starts_with("game1_pirou_daiji_"));
    // The animal idles again, so it wants to eat once the idle time has run out.
    run(2s);
    EXPECT_EQ(timesPlayed("g1-nelo1.mp3"), 1);
}

TEST_F(Feeding, TheStagesGoThreeThreeFourThenTheQuizFourSecondsAfterTheAnnouncement) {
    std::vector<int> order;
    auto readStage = [&](int cakes) {
        EXPECT_EQ(cakesInPlay(), cakes);
        EXPECT_EQ(cakesShown(), cakes);
        for (int i = 0; i < cakes; ++i) order.push_back(wordOn(i));
    };
    readStage(3);
    nextStage();
    readStage(3);

    // The word a cake speaks is the one it shows.
    clearLog();
    tap(holderAt(2));
    EXPECT_EQ(effectsPlayed().back(), sound(wordOn(2)));

    nextStage();
    readStage(4);
    const eng::Point four[] = {{264, 431}, {259, 120}, {548, 161}, {535, 471}};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(holder(i)->position(), four[i]);
    // The three stages show the ten words, each once.
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));

    clearLog();
    feedStage();
    untilHeard("g1-pangbai.mp3", 3);
    mark();
    EXPECT_EQ(timesPlayed("g1-mooncake.mp3"), 0);
    at(4 - kFrame);
    EXPECT_FALSE(child(TzMooncake::kBubbleTag)->isVisible());
    // A cake touched now is no longer a lesson: it says nothing.
    at(4);
    for (int tag : {TzMooncake::kBubbleTag, TzMooncake::kHornTag, TzMooncake::kHornWavesTag})
        EXPECT_TRUE(child(tag)->isVisible());
    EXPECT_EQ(timesPlayed("g1-mooncake.mp3"), 1);
    EXPECT_GE(cakesInPlay(), 2);
    EXPECT_LE(cakesInPlay(), 4);
    std::set<int> distinct;
    for (int i = 0; i < 4; ++i) {
        EXPECT_GE(wordOn(i), 1);  // parked ones too
        distinct.insert(wordOn(i));
    }
    EXPECT_EQ(distinct.size(), 4u);
    const int asked = askedHolder();
    EXPECT_LT(asked, cakesInPlay());
    EXPECT_EQ(effectsPlayed().back(), sound(wordOn(asked)));
}

TEST_F(Feeding, ASpiderComesAfterOnePointFiveSecondsAndStealsFiveSecondsLater) {
    // No touch yet: the wait counts from set-up; more than 1.5 s is frame 91, and the spider
    // takes its first step down on the frame after.
    at(1.5 + kFrame);
    EXPECT_EQ(spidersDown(), 0);
    mark();
    const int s = untilSpider(kFrame);
    ASSERT_LT(s, 3);
    const eng::Point hang = kThreeHanging[s];
    at(0.6 + kFrame);
    EXPECT_NEAR(spider(s)->positionY(), hang.y - 10, 0.1);
    EXPECT_EQ(spider(s)->positionX(), hang.x);
    at(3.7);
    EXPECT_EQ(timesPlayed("g1-liukoushui.mp3"), 4);
    // The steal timer counts from the frame the spider was sent, that frame included.
    at(5.0 - kFrame);
    EXPECT_TRUE(holder(s)->isVisible());
    clearLog();
    at(5.0);
    EXPECT_FALSE(holder(s)->isVisible());
    EXPECT_EQ(cakesShown(), 2);
    EXPECT_EQ(effectsPlayed().front(), "g1-thief.mp3");
    EXPECT_EQ(effectsPlayed().back(), "g1-nelo5.mp3");  // the animal misses its cake
    at(6.5);
    EXPECT_EQ(spider(s)->position(), (eng::Point{hang.x, hang.y + 768}));
}

class FeedingChase : public Feeding, public ::testing::WithParamInterface<bool> {};

TEST_P(FeedingChase, TouchingTheSpidersCakeOrTheSpiderChasesIt) {
    const bool bySpider = GetParam();
    const int s = untilSpider();
    frames(60);
    clearLog();
    tap(bySpider ? centreOf(spider(s)) : holderAt(s));
    EXPECT_EQ(timesPlayed("g1-domn.mp3"), 1);
    mark();
    at(1);
    EXPECT_EQ(spider(s)->position(), (eng::Point{kThreeHanging[s].x, kThreeHanging[s].y + 768}));
    // Until the next spider is chosen, touching its cake chases it again.
    tap(holderAt(s));
    EXPECT_EQ(timesPlayed("g1-domn.mp3"), 2);
    mark();
    // The next spider comes 1.5 s after the touch; the chased one took nothing.
    at(1.5);
    EXPECT_EQ(spidersDown(), 0);
    at(5);
    EXPECT_EQ(timesPlayed("g1-thief.mp3"), 0);
    EXPECT_TRUE(holder(s)->isVisible());
    // Nothing was stolen: the stage goes on to stage 2 once it is fed.
    const int before = wordOn(0);
    nextStage();
    EXPECT_NE(wordOn(0), before);
}

INSTANTIATE_TEST_SUITE_P(Chases, FeedingChase, ::testing::Bool(),
                         [](const auto& param) { return param.param ? "BySpider" : "ByCake"; });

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
    const int s = untilSpider(kFrame);
    std::vector<int> drools;  // frames after the coming
    std::vector<int> ids;
    size_t seen = 0;
    const int chase = came + int(std::lround(c.chaseAt * 60));
    while (frameCount() < came + 4 * 54 + 10) {
        // Held down, so no other spider comes while the drools play.
        if (frameCount() == chase) touchDown(c.bySpider ? centreOf(spider(s)) : holderAt(s));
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
    const std::array<int, 3> words{wordOn(0), wordOn(1), wordOn(2)};
    const int s = untilSpider();
    sinceCame(5);
    ASSERT_FALSE(holder(s)->isVisible());
    feedStage();
    EXPECT_EQ(cakesShown(), 0);
    clearLog();
    mark();
    at(1.5 + kFrame);
    EXPECT_EQ(cakesShown(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(wordOn(i), words[size_t(i)]);
    EXPECT_EQ(timesPlayed("g1-mooncake.mp3"), 1);
    // Clean this time: on to stage 2.
    nextStage();
    EXPECT_NE(wordOn(0), words[0]);
}

TEST_F(Feeding, LeftAloneTheAnimalWantsToEatAfterTwoSeconds) {
    clearLog();
    at(2);
    EXPECT_EQ(timesPlayed("g1-nelo1.mp3"), 0);
    at(2 + kFrame);
    EXPECT_EQ(timesPlayed("g1-nelo1.mp3"), 1);
    frames(1);
    EXPECT_TRUE(animalFrame().starts_with("game1_pirou_xiangchi_"));
    // One cycle of nine frames, then idle again and the timer counts anew.
    at(2 + 1.8 + kFrame);
    frames(1);
    EXPECT_TRUE(animalFrame().starts_with("game1_pirou_daiji_"));
    at(2 + 1.8 + 2);
    EXPECT_EQ(timesPlayed("g1-nelo1.mp3"), 1);
    at(2 + 1.8 + 2 + kFrame);
    EXPECT_EQ(timesPlayed("g1-nelo1.mp3"), 2);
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
    // The animal changes (the cloud's call-back) until it is this one.
    for (int i = 0;
         i < 50 && animalFrame().find(std::string("game1_") + c.frameWord + "_") == std::string::npos; ++i) {
        g->randomAnimal();
        frames(1);
    }
    clearLog();
    EXPECT_TRUE(engine().frames().isLoaded(c.atlas));
    EXPECT_NE(animalFrame().find(std::string("game1_") + c.frameWord + "_daiji_"), std::string::npos);
    EXPECT_TRUE(effectsPlayed().empty());  // idle is silent

    // Each voice line cuts the one before it short: three lines, then a cake fed (the mouth
    // opens on the first move, the animal eats it).
    g->playAnimalAnimation(c.animal, TzMooncake::kWantToEat);
    g->playAnimalAnimation(c.animal, TzMooncake::kOpenMouth);
    g->playAnimalAnimation(c.animal, TzMooncake::kMiss);
    EXPECT_EQ(effectOps("stop"), 2);
    const std::string word = sound(wordOn(0));  // the cake speaks as it is picked
    feed(0);
    mark();
    at(0.2);
    ASSERT_NE(flyingCake(), nullptr);
    EXPECT_EQ(flyingCake()->position(), c.mouth);
    at(1);
    EXPECT_EQ(effectsPlayed(),
              (std::vector<std::string>{c.want, c.openMouth, c.miss, word, c.openMouth, c.eat, c.happy}));
    EXPECT_EQ(effectOps("stop"), 4);  // the happy sound cut nothing
    // Eat ends by itself, then idle again.
    at(c.eatTime);
    EXPECT_EQ(animalFrame().find(std::string(c.frameWord) + "_daiji_"), std::string::npos);
    at(c.eatTime + kFrame);
    EXPECT_NE(animalFrame().find(std::string(c.frameWord) + "_daiji_"), std::string::npos);
    EXPECT_FALSE(logged("no frame"));
}

INSTANTIATE_TEST_SUITE_P(Animals, FeedingAnimal, ::testing::ValuesIn(kAnimalCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(Feeding, TappingTheAnimalChangesItBehindTheCloud) {
    const char* words[] = {"pirou", "dog", "daxiang", "tuzi", "laoshu"};
    auto shown = [&] {
        for (int i = 0; i < 5; ++i)
            if (animalFrame().find(std::string("game1_") + words[i] + "_") != std::string::npos) return i;
        return -1;
    };
    std::set<int> seen{shown()};
    for (int round = 0; round < 4; ++round) {
        const int before = shown();
        tap(kAnimal);
        mark();
        EXPECT_FALSE(g->isTouchEnabled());
        EXPECT_TRUE(child(TzMooncake::kCloudTag)->isVisible());
        tap(kAnimal);  // touch is off: nothing
        at(1 - kFrame);
        EXPECT_EQ(shown(), before);
        at(1 + kFrame);
        const int now = shown();
        EXPECT_NE(now, before);
        seen.insert(now);
        const char* atlases[] = {"mooncakePirou.plist", "mooncakeDog.plist", "mooncakeDaxiang.plist",
                                 "mooncakeRabbit.plist", "mooncakeMouse.plist"};
        EXPECT_TRUE(engine().frames().isLoaded(atlases[now]));
        // 18 frames of 0.15 s: the cloud is done at 2.7 s and touch comes back.
        at(2.7 + kFrame);
        EXPECT_FALSE(child(TzMooncake::kCloudTag)->isVisible());
        EXPECT_TRUE(g->isTouchEnabled());
    }
    EXPECT_GE(seen.size(), 3u);
}

TEST_F(Feeding, TheQuizEatsOnlyTheRightCakeAndAsksTheNextQuestionAfterTheEating) {
    untilQuiz();
    const int asked = askedHolder();
    clearLog();
    // A cake says nothing in the quiz; the horn asks again.
    tap(holderAt(0));
    EXPECT_TRUE(effectsPlayed().empty());
    tap(child(TzMooncake::kHornTag)->position());
    EXPECT_EQ(effectsPlayed(), std::vector<std::string>{sound(wordOn(asked))});

    clearLog();
    feed(asked);
    mark();
    EXPECT_FALSE(g->isTouchEnabled());
    EXPECT_FALSE(holder(asked)->isVisible());
    at(2 - kFrame);  // two eat cycles and one yummy cycle
    EXPECT_EQ(timesPlayed("g1-mooncake.mp3"), 0);
    at(2);
    EXPECT_TRUE(g->isTouchEnabled());
    EXPECT_EQ(timesPlayed("g1-mooncake.mp3"), 1);
    EXPECT_TRUE(holder(0)->isVisible());
    EXPECT_EQ(effectsPlayed().back(), sound(wordOn(askedHolder())));
}

TEST_F(Feeding, AWrongCakeSendsEverySpiderAndTheyTakeAllCakes) {
    untilQuiz();
    const int asked = askedHolder();
    const int wrong = asked == 0 ? 1 : 0;
    clearLog();
    feed(wrong);
    mark();
    EXPECT_EQ(effectsPlayed().back(), "g1-wrong.mp3");
    EXPECT_FALSE(g->isTouchEnabled());
    EXPECT_TRUE(holder(wrong)->isVisible());  // not eaten
    at(1.2);
    EXPECT_EQ(spidersDown(), cakesInPlay());
    at(1.8);
    EXPECT_TRUE(holder(asked)->isVisible());
    at(1.8 + kFrame);
    EXPECT_EQ(timesPlayed("g1-thief.mp3"), 1);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(holder(i)->isVisible());
    // The spiders climb 768 over 1.5 s; then the next question.
    at(3.3);
    EXPECT_EQ(timesPlayed("g1-mooncake.mp3"), 0);
    at(3.3 + kFrame);
    EXPECT_EQ(timesPlayed("g1-mooncake.mp3"), 1);
    EXPECT_TRUE(g->isTouchEnabled());
    EXPECT_TRUE(holder(0)->isVisible());
}

TEST_F(Feeding, AWrongCakeSendsTheSpidersBeyondTheCakesOffTheLeft) {
    untilQuiz();
    // Right answers until a question of fewer than four cakes.
    for (int i = 0; i < 20 && cakesInPlay() == 4; ++i) {
        feed(askedHolder());
        untilHeard("g1-mooncake.mp3", 3);
    }
    const int cakes = cakesInPlay();
    ASSERT_LT(cakes, 4);
    feed(askedHolder() == 0 ? 1 : 0);
    mark();
    at(0.5 + 0.6);
    for (int i = cakes; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(spider(i)->positionX(), -252);
        EXPECT_GE(spider(i)->positionY(), -10);
        EXPECT_LE(spider(i)->positionY(), 0);
    }
}

// --- faults mended ---------------------------------------------------------------------

TEST_F(Feeding, OneSpiderAtATimeWhateverTouchesEnd) {
    const int s = untilSpider();
    sinceCame(0.2);
    tap(kNowhere);  // a touch ending elsewhere restarts the spider wait: 1.5 s
    sinceCame(3.5);
    EXPECT_EQ(spidersDown(), 1);
    EXPECT_LT(spider(s)->positionY(), 1100);
    sinceCame(5 - kFrame);
    EXPECT_TRUE(holder(s)->isVisible());  // the steal comes on time, not early
    sinceCame(5);
    EXPECT_FALSE(holder(s)->isVisible());
    EXPECT_EQ(cakesShown(), 2);
}

class FeedingSecondDrop : public Feeding, public ::testing::WithParamInterface<bool> {};

TEST_P(FeedingSecondDrop, ASecondDropAfterTheAnswerGivesNoSecondQuestion) {
    const bool right = GetParam();
    untilQuiz();
    const int answer = askedHolder();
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
    EXPECT_TRUE(holder(0)->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Answers, FeedingSecondDrop, ::testing::Bool(),
                         [](const auto& param) { return param.param ? "Right" : "Wrong"; });

TEST_F(Feeding, TouchingASpiderInTheQuizNeverStopsTheSteal) {
    // The spider chased in the last stage is still the one a touch would chase.
    const int chased = untilQuiz(true);
    ASSERT_GE(chased, 0);
    const int asked = askedHolder();
    feed(asked == 0 ? 1 : 0);
    // Touch comes back through the pause panel while the spiders are down.
    pauseAndContinue();
    ASSERT_TRUE(g->isTouchEnabled());
    clearLog();
    if (chased < cakesInPlay()) tap(centreOf(spider(chased)));
    tap(centreOf(spider(0)));
    EXPECT_EQ(timesPlayed("g1-domn.mp3"), 0);
    run(4s);
    EXPECT_EQ(timesPlayed("g1-thief.mp3"), 1);
    EXPECT_EQ(timesPlayed("g1-mooncake.mp3"), 1);
    EXPECT_TRUE(holder(0)->isVisible());
}

TEST_F(Feeding, ThePanelOpeningMidDragPutsTheCakeBack) {
    touchDown(holderAt(0));
    touchMove({700, 300});
    backKey();
    EXPECT_EQ(holder(0)->position(), (eng::Point{272, 383}));
    frames(1);
    EXPECT_TRUE(animalFrame().starts_with("game1_pirou_daiji_"));
    touchUp(kAnimal);
    EXPECT_TRUE(holder(0)->isVisible());
    EXPECT_EQ(cakesShown(), 3);
    EXPECT_EQ(flyingCake(), nullptr);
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
