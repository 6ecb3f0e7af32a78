// The director: when scene changes take effect, the lifecycle of the scenes involved, the
// transitions' timing, pausing, the wall clock and the design space.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Engine.hpp"
#include "engine/actions/Action.hpp"
#include "engine/core/Transition.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/scene/Layer.hpp"
#include "support/EngineFixture.hpp"

namespace {

using namespace std::chrono_literals;
using eng::Point;
using eng::Ptr;
using eng::Seconds;
using eng::Size;
using Journal = std::vector<std::string>;

// A screen layer that notes its lifecycle, the frames its timeline and its update see, and
// the touches and back keys it gets.
class Screen : public eng::Layer {
  public:
    // Touches and back keys are switched on from the start, so a screen that is shown but journals
    // no input was denied it by the director and not by its own settings.
    Screen(std::string name, std::shared_ptr<Journal> journal)
        : name_(std::move(name)), j_(std::move(journal)) {
        setTouchEnabled(true);
        setKeypadEnabled(true);
    }
    // This line is how the tests see the moment of destruction, and with it whether anything still
    // held the layer.
    ~Screen() override { note("gone"); }
    std::string typeName() const override { return name_; }

    // The base class enters first, so the layer is already running when the line is noted and the
    // timeline is started. A timeline set after this point has no effect, since it is read just
    // once here.
    void onEnter() override {
        eng::Layer::onEnter();
        note("enter");
        enteredAtFrame = frame();
        if (timeline)
            runAction(eng::sequence(eng::delay(*timeline), eng::callFunc([this] {
                                        note("timeline");
                                        timelineAtFrame = frame();
                                    })));
    }
    void onEnterTransitionDidFinish() override {
        eng::Layer::onEnterTransitionDidFinish();
        note("enterDone");
    }
    void onExitTransitionDidStart() override {
        eng::Layer::onExitTransitionDidStart();
        note("exitStart");
    }
    // Noted before the base class takes the layer down, the mirror image of onEnter.
    void onExit() override {
        note("exit");
        eng::Layer::onExit();
    }
    // Counts frames, but only once a test has called scheduleUpdate on the layer.
    void update(eng::Seconds) override { ++updates; }
    // Returning true claims the touch, which is what brings the matching onTouchEnded to this
    // layer.
    bool onTouchBegan(const eng::Touch&) override {
        note("touch");
        return true;
    }
    void onTouchEnded(const eng::Touch&) override { note("touchEnded"); }
    void keyBackClicked() override { note("back"); }

    std::optional<Seconds> timeline;  // run as delay + call-back on entering
    // Frame numbers rather than times, so that tests can compare whole frames exactly. The
    // difference between the two is the length of the timeline as it was really run.
    unsigned long enteredAtFrame = 0, timelineAtFrame = 0;
    int updates = 0;

  private:
    static unsigned long frame() { return eng::director().frameCount(); }
    void note(const std::string& what) { j_->push_back(name_ + " " + what); }
    std::string name_;
    // Shared ownership, because a layer can outlive the fixture's own pointer: the members of a
    // derived fixture are destroyed before its base, and the "gone" line still needs a journal
    // then.
    std::shared_ptr<Journal> j_;
};

// Fixture of the director tests: it builds scenes with one journaling layer each and drives them
// through the engine of the base fixture. The journal tells what the layers lived through, while
// sceneEvents reads what was published on the bus; the two are cleared separately.
class DirectorTest : public pbtest::EngineTest {
  protected:
    std::shared_ptr<Journal> journal = std::make_shared<Journal>();

    // A scene holding a new screen layer; `screen` points at the layer.
    Ptr<eng::Scene> sceneWith(const std::string& name, Screen** screen = nullptr) {
        auto scene = eng::Scene::create();
        auto layer = eng::make<Screen>(name, journal);
        // A raw pointer that holds no reference. It is valid while the scene keeps the layer, so a
        // test must not use it after the layer's "gone" line.
        if (screen) *screen = layer.get();
        scene->addChild(layer);
        return scene;
    }
    eng::Director& director() { return engine().director(); }
    // Brings a first scene on stage and empties the journal, so that a test starts from the
    // changes it makes itself. The recorder is not cleared: the "run" event of this scene stays in
    // sceneEvents as its first entry.
    void runFirst(const std::string& name, Screen** screen = nullptr) {
        director().runWithScene(sceneWith(name, screen));
        // The scene waits for the next frame, so without this step it would not have entered yet.
        frames(1);
        journal->clear();
    }
    // Down and up at the same point with no frame between them; touches are delivered in the call
    // itself and do not wait for a frame.
    void tap() {
        engine().touch().touchBegan(0, {10, 10});
        engine().touch().touchEnded(0, {10, 10});
    }
    std::vector<eng::SceneEvent> sceneEvents() { return recorder().all<eng::SceneEvent>(); }
};

TEST_F(DirectorTest, TheFirstSceneRunsFromTheNextFrameAndASecondRunRequestIsRefused) {
    director().runWithScene(sceneWith("menu"));
    // The request is only stored here. Nothing has entered yet, which is why the journal is first
    // read after a frame.
    EXPECT_EQ(director().runningScene(), nullptr);
    EXPECT_TRUE(director().hasPendingScene());
    frames(1);
    ASSERT_NE(director().runningScene(), nullptr);
    EXPECT_EQ(*journal, (Journal{"menu enter", "menu enterDone"}));

    director().runWithScene(sceneWith("other"));
    frames(1);
    EXPECT_TRUE(logged("runWithScene(other) ignored"));
    // The refused scene was never entered, so its sole line is its destruction.
    EXPECT_EQ(*journal, (Journal{"menu enter", "menu enterDone", "other gone"}));
    // The refused request publishes no scene event, so the one from "menu" stays alone.
    ASSERT_EQ(sceneEvents().size(), 1u);
    EXPECT_EQ(sceneEvents()[0].op, "run");
    EXPECT_EQ(sceneEvents()[0].layer, "menu");
    EXPECT_EQ(sceneEvents()[0].transition, "none");
}

TEST_F(DirectorTest, APlainReplacementTakesEffectAtTheStartOfTheNextFrame) {
    Screen* old = nullptr;
    runFirst("old", &old);
    old->scheduleUpdate();
    frames(1);
    // The one frame since scheduleUpdate gives a count of 1, the base for the counts below.
    ASSERT_EQ(old->updates, 1);

    // Requested from the old screen's own timeline, in the middle of a frame.
    old->runAction(eng::callFunc([&] { director().replaceScene(sceneWith("new")); }));
    frames(1);
    // The request came from an action within this frame, and the update of the same frame was
    // still counted: 1 + 1 = 2.
    EXPECT_EQ(old->updates, 2) << "the old screen finishes the frame it asked in";
    EXPECT_TRUE(director().hasPendingScene());
    EXPECT_TRUE(journal->empty());

    frames(1);
    // It leaves before the new one enters (what the new one starts is not undone by the old
    // one leaving) and is destroyed once the new one has entered; its update never ran again.
    EXPECT_EQ(*journal, (Journal{"old exitStart", "old exit", "new enter", "new enterDone", "old gone"}));
    // The first event is the "run" published by runFirst, which the clearing of the journal did
    // not touch.
    ASSERT_EQ(sceneEvents().size(), 2u);
    EXPECT_EQ(sceneEvents()[1].op, "replace");
    EXPECT_EQ(sceneEvents()[1].layer, "new");
}

// The first request is kept as due, so the second is turned away with a log line that names both.
// The name logged is that of the scene inside the page turn, not of the transition.
TEST_F(DirectorTest, OfTwoRequestsInOneFrameTheFirstWinsAndTheSecondIsReleased) {
    runFirst("page1");
    director().replaceScene(sceneWith("page2"));
    director().replaceScene(eng::Transition::pageTurn(1s, sceneWith("page3"), false));
    EXPECT_TRUE(logged("replaceScene(page3) ignored, page2 is already due this frame"));
    // No frame has run since the requests: the refused scene, and the transition around it, were
    // let go within the call.
    EXPECT_EQ(*journal, (Journal{"page3 gone"}));
    frames(1);
    EXPECT_EQ(*journal, (Journal{"page3 gone", "page1 exitStart", "page1 exit", "page2 enter",
                                 "page2 enterDone", "page1 gone"}));
}

// A refused scene whose set-up started work (its layer's timeline, a timer whose call-back
// holds the scene) is cleaned up and released at once, not kept paused until the app ends.
TEST_F(DirectorTest, ARefusedSceneIsCleanedUpAndDestroyedAtOnce) {
    Screen* page2 = nullptr;
    runFirst("page1");
    // Builds a scene that would stay alive unless it is cleaned up. The layer has an action with
    // five seconds to go, and its timer closes a ring of references: the scene holds the layer,
    // the timer holds its call-back, and the call-back holds the scene. Dropping the last outside
    // reference would not free it.
    auto built = [&](const std::string& name) {
        Screen* layer = nullptr;
        auto scene = sceneWith(name, &layer);
        layer->runAction(eng::sequence(eng::delay(5s), eng::callFunc([layer] { layer->setTag(1); })));
        // The call-back captures the scene by value, which takes the reference that closes the
        // ring.
        layer->schedule(
            eng::TimerKey{}, [scene](eng::Seconds) { scene->setTag(2); }, 1s);
        return scene;
    };

    // Accepted and due next frame, which makes the request after it a refused one.
    director().replaceScene(eng::Transition::slideInB(1s, sceneWith("page2", &page2)));
    director().replaceScene(built("due"));
    EXPECT_EQ(*journal, (Journal{"due gone"})) << "refused: another replacement is due";
    frames(1);
    ASSERT_TRUE(director().isTransitionRunning());
    journal->clear();

    director().replaceScene(eng::Transition::pageTurn(1s, built("turning"), false));
    EXPECT_EQ(*journal, (Journal{"turning gone"})) << "refused: a transition runs";

    // Asked for from a call-back inside a frame: gone by the end of that frame.
    journal->clear();
    // Here the scene is built and refused while the actions of page2 are being stepped, so the
    // clean-up happens in the midst of the frame's own work.
    page2->runAction(eng::callFunc([&] { director().replaceScene(built("fromTimeline")); }));
    frames(1);
    EXPECT_EQ(*journal, (Journal{"fromTimeline gone"}));
    // Long enough for the slide to end, so that page2 is the running scene afterwards and not the
    // transition.
    run(1s);
    EXPECT_EQ(director().runningScene()->screenLayer(), page2) << "the scenes shown are untouched";
    // Its one action, the call-back above, is done. The actions of the refused scenes were set on
    // layers of their own.
    EXPECT_EQ(page2->numberOfRunningActions(), 0u);
}

// Walks through the states in which the answer changes: no scene yet, a replacement due, a
// transition running, a plain replacement done, and the director ended. A caller can thus ask
// before building a scene that would only be refused.
TEST_F(DirectorTest, AReplacementCanBeAskedForOnlyWhenItWouldBeAccepted) {
    EXPECT_TRUE(director().canReplaceScene()) << "the first scene";
    runFirst("page1");
    EXPECT_TRUE(director().canReplaceScene());
    director().replaceScene(eng::Transition::slideInB(0.5s, sceneWith("page2")));
    EXPECT_FALSE(director().canReplaceScene()) << "a replacement is due this frame";
    frames(1);
    EXPECT_FALSE(director().canReplaceScene()) << "the transition runs";
    run(0.5s);
    ASSERT_FALSE(director().isTransitionRunning());
    EXPECT_TRUE(director().canReplaceScene());
    director().replaceScene(sceneWith("page3"));
    EXPECT_FALSE(director().canReplaceScene());
    frames(1);
    EXPECT_TRUE(director().canReplaceScene()) << "a plain replacement is over in its frame";
    // The answer changes with the call itself; no step has to run first.
    director().end();
    EXPECT_FALSE(director().canReplaceScene());
}

// Three kinds of bad request: no scene, the scene that is running already, and a transition built
// around no scene. Each leaves its own log line and none changes what is on stage.
TEST_F(DirectorTest, RequestsWithoutAFreshSceneAreIgnoredWithALogLine) {
    // The test keeps its own reference, so that it can offer the running scene again and compare
    // addresses at the end.
    auto running = sceneWith("menu");
    director().runWithScene(running);
    frames(1);
    director().replaceScene(nullptr);
    director().replaceScene(running);
    director().replaceScene(eng::Transition::slideInB(1s, nullptr));
    frames(1);
    EXPECT_EQ(director().runningScene(), running.get());
    EXPECT_TRUE(logged("replaceScene without a scene, ignored"));
    EXPECT_TRUE(logged("replaceScene(menu) ignored, that scene is already on the stage"));
    EXPECT_TRUE(logged("slide-in without a scene"));
}

// The page-turn of the story: the next page enters at once and its timeline counts from
// there; the page being left keeps running until the turn is over and then goes.
TEST_F(DirectorTest, ThroughATransitionBothScenesRunUntilItEndsAndThenTheOldOneGoes) {
    Screen* old = nullptr;
    runFirst("page1", &old);
    int oldTicks = 0;
    old->runAction(eng::repeatForever(eng::sequence(eng::delay(0.25s), eng::callFunc([&] { ++oldTicks; }))));

    Screen* next = nullptr;
    auto scene = sceneWith("page2", &next);
    // Must be set before the scene enters, since the layer reads it in onEnter.
    next->timeline = 0.5s;
    director().replaceScene(eng::Transition::pageTurn(1s, scene, true));
    // Gives up the test's reference, so that from here on it is the stage that keeps the scene,
    // and the layer behind the raw pointer, alive.
    scene = nullptr;
    frames(1);
    // The old page has only been told that its exit starts. Its "exit" line waits for the end of
    // the turn, and so does the new page's "enterDone".
    EXPECT_EQ(*journal, (Journal{"page1 exitStart", "page2 enter"}));
    ASSERT_TRUE(director().isTransitionRunning());
    EXPECT_EQ(director().runningTransition()->inScene()->screenLayer(), next);
    const eng::SceneEvent event = sceneEvents().back();
    EXPECT_EQ(event.op, "replace");
    EXPECT_EQ(event.layer, "page2");
    EXPECT_EQ(event.transition, "pageTurn");
    EXPECT_DOUBLE_EQ(event.duration, 1.0);
    EXPECT_TRUE(event.backwards);

    frames(58);  // 59 frames of the 60 the turn lasts
    EXPECT_TRUE(director().isTransitionRunning());
    // 59 frames are 0.983 s, so the ticks at 0.25, 0.5 and 0.75 s have come and the one due at 1.0
    // s has not.
    EXPECT_EQ(oldTicks, 3) << "the old page's actions ran on through the turn";
    // Half a second is 30 frames and the entering frame counts as the first of them, so the
    // call-back comes 29 frames later.
    EXPECT_EQ(next->timelineAtFrame - next->enteredAtFrame, 29u) << "0.5 s after the turn began";

    // The 60th frame completes the turn and already carries out the hand-over: the old page exits
    // and is destroyed before the new one hears that the transition is done.
    frames(1);
    EXPECT_FALSE(director().isTransitionRunning());
    EXPECT_EQ(director().runningScene()->screenLayer(), next);
    EXPECT_EQ(*journal, (Journal{"page1 exitStart", "page2 enter", "page2 timeline", "page1 exit",
                                 "page1 gone", "page2 enterDone"}));
}

TEST_F(DirectorTest, TheIncomingTimelineCountsAsInAPlainRun) {
    // The same 0.5 s timeline entered plainly: the same number of frames after entering.
    Screen* plain = nullptr;
    auto scene = sceneWith("plain", &plain);
    plain->timeline = 0.5s;
    director().runWithScene(scene);
    // Ten frames more than the 30 the timeline needs.
    frames(40);
    EXPECT_EQ(plain->timelineAtFrame - plain->enteredAtFrame, 29u);
    // The scene enters in frame 1 and the call-back runs in frame 30, so the frame number itself
    // reads as 0.5 s.
    EXPECT_DOUBLE_EQ((plain->timelineAtFrame) / 60.0, 0.5);
}

TEST_F(DirectorTest, WhileATransitionRunsTouchesBackKeysAndRequestsAreDropped) {
    runFirst("page1");
    director().replaceScene(eng::Transition::slideInB(1.5s, sceneWith("page2")));
    frames(1);
    journal->clear();

    // Neither of these two inputs leaves a line in the journal compared below, for the old page or
    // for the new one. They are dropped, not saved up for the end of the slide.
    tap();
    engine().keypad().backClicked();
    director().replaceScene(sceneWith("page3"));  // page 1's automatic move, say
    EXPECT_TRUE(logged("replaceScene(page3) ignored, a transition is running"));
    run(1.5s);
    // The refused page3 goes at once and so comes first; the other three lines are the end of the
    // slide.
    EXPECT_EQ(*journal, (Journal{"page3 gone", "page1 exit", "page1 gone", "page2 enterDone"}));
    EXPECT_EQ(sceneEvents().back().transition, "slideInB");
    EXPECT_FALSE(sceneEvents().back().backwards);

    journal->clear();
    // The same two inputs as before, now with the slide over: they reach the new page right away,
    // without a frame in between.
    tap();
    engine().keypad().backClicked();
    EXPECT_EQ(*journal, (Journal{"page2 touch", "page2 touchEnded", "page2 back"}));
}

// A negative duration counts as none. The start and the end fall into one frame, but the steps
// keep the order of a long transition: the old scene is gone before the new one gets its
// "enterDone".
TEST_F(DirectorTest, ATransitionOfNoDurationEndsInTheFrameItStarts) {
    runFirst("a");
    director().replaceScene(eng::Transition::pageTurn(-1s, sceneWith("b"), false));
    frames(1);
    EXPECT_FALSE(director().isTransitionRunning());
    EXPECT_EQ(*journal, (Journal{"a exitStart", "b enter", "a exit", "a gone", "b enterDone"}));
}

// With nothing on stage there is no scene to leave, so the journal has no exit lines. The
// transition still takes its full second before "enterDone".
TEST_F(DirectorTest, ATransitionAsTheFirstSceneShowsItsSceneAlone) {
    director().runWithScene(eng::Transition::pageTurn(1s, sceneWith("first"), false));
    frames(1);
    EXPECT_TRUE(director().isTransitionRunning());
    run(1s);
    EXPECT_FALSE(director().isTransitionRunning());
    EXPECT_EQ(*journal, (Journal{"first enter", "first enterDone"}));
}

// --- pause, resume, the clock -------------------------------------------------------------

class CountingRenderer : public eng::Renderer {
  public:
    // Counts the frames begun; the drawing calls do nothing, as the tests only ask whether a frame
    // was drawn.
    int frames = 0;
    void beginFrame() override { ++frames; }
    void drawTriangles(const eng::Texture*, std::span<const eng::Vertex>, std::span<const int>) override {}
    void pushClip(const eng::Rect&) override {}
    void popClip() override {}
};

TEST_F(DirectorTest, APausedDirectorSkipsTimeButStillDispatchesTouchesAndDraws) {
    Screen* screen = nullptr;
    runFirst("game", &screen);
    CountingRenderer renderer;
    director().setRenderer(&renderer);
    screen->scheduleUpdate();
    int timerRuns = 0;
    screen->schedule(
        eng::TimerKey{}, [&](eng::Seconds) { ++timerRuns; }, 0.1s);
    int steps = 0;
    screen->runAction(eng::repeatForever(eng::sequence(eng::delay(0.5s), eng::callFunc([&] { ++steps; }))));

    // 0.25 s is 15 frames, and the action has 0.25 s of its delay left when the pause comes.
    run(0.25s);  // halfway through the first half second
    const int updatesBefore = screen->updates, timerBefore = timerRuns;
    director().pause();
    run(2s);
    EXPECT_EQ(screen->updates, updatesBefore);
    EXPECT_EQ(timerRuns, timerBefore);
    EXPECT_EQ(steps, 0);
    // 15 frames before the pause and 2 s x 60 = 120 during it: drawing goes on. The frame of
    // runFirst is not among them, since the renderer was set after it.
    EXPECT_EQ(renderer.frames, 15 + 120);
    tap();
    EXPECT_EQ(*journal, (Journal{"game touch", "game touchEnded"}));

    director().resume();
    director().resume();  // harmless
    EXPECT_FALSE(director().isPaused());
    // 0.25 s from before the pause and 0.25 s now make up the 0.5 s delay. Had the two paused
    // seconds counted, there would be more than one step.
    run(0.25s);
    EXPECT_EQ(steps, 1) << "the timeline resumes where it stopped";
    // The renderer lives in this function while the director lives on in the fixture, so it is
    // detached before its pointer would dangle.
    director().setRenderer(nullptr);
}

TEST_F(DirectorTest, EachChangeBetweenPausedAndRunningIsPublishedOnce) {
    runFirst("game");
    // Reads the recorder afresh on each call and keeps just the names of the changes, in the order
    // of publishing.
    auto ops = [&] {
        std::vector<std::string> out;
        for (const auto& e : recorder().all<eng::DirectorEvent>()) out.push_back(e.op);
        return out;
    };
    director().resume();  // running already: nothing to tell
    director().pause();
    director().pause();
    run(0.5s);
    director().resume();
    director().resume();
    director().pause();
    // Six calls but three real changes: a request for the state the director is already in
    // publishes nothing.
    EXPECT_EQ(ops(), (std::vector<std::string>{"pause", "resume", "pause"}));
}

TEST_F(DirectorTest, APausedDirectorHoldsARunningTransition) {
    runFirst("a");
    director().replaceScene(eng::Transition::pageTurn(1s, sceneWith("b"), false));
    // Half of the 60 frames the turn lasts.
    frames(30);
    director().pause();
    run(5s);
    EXPECT_TRUE(director().isTransitionRunning());
    // The five paused seconds added nothing. One frame is 1/60, about 0.017, so the tolerance
    // allows for a difference of one frame.
    EXPECT_NEAR(director().runningTransition()->progress(), 0.5f, 0.02f);
    director().resume();
    run(0.5s);
    EXPECT_FALSE(director().isTransitionRunning());
}

// mainLoopWallClock takes measured time. An interval of up to 0.1 s counts as it is; a longer one,
// or the first after a resume, counts as a single frame of 1/60 s, so that a stall does not make
// the timelines jump.
TEST_F(DirectorTest, OnTheWallClockALongFrameAndTheFrameAfterAResumeCountAsOneInterval) {
    Screen* screen = nullptr;
    runFirst("game", &screen);
    double elapsed = 0;
    // An interval of zero makes the timer run in each frame, so elapsed collects the time the
    // director really passes on.
    screen->schedule(
        eng::TimerKey{}, [&](eng::Seconds dt) { elapsed += float(dt.count()); }, 0s);
    frames(1);  // the timer starts counting in the frame after it was set
    elapsed = 0;

    struct Case {
        double wall;
        bool resumeFirst;
        double counted;
    };
    const Case cases[] = {
        {0.02, false, 0.02},       // an ordinary frame counts as it is
        {0.1, false, 0.1},         // the longest frame that still counts
        {0.5, false, 1.0 / 60.0},  // a stall
        {3.0, true, 1.0 / 60.0},   // the first frame after a pause of three seconds
    };
    for (const Case& c : cases) {
        if (c.resumeFirst) {
            director().pause();
            // A step taken while paused, as in an app whose loop keeps running behind a pause.
            director().mainLoopWallClock(Seconds{0.016});
            director().resume();
        }
        // Emptied for each case, so that the sum holds the one interval under test.
        elapsed = 0;
        director().mainLoopWallClock(Seconds{c.wall});
        EXPECT_NEAR(elapsed, c.counted, 1e-6) << "wall " << c.wall;
    }
}

TEST_F(DirectorTest, EndingTakesTheScenesDownAtTheNextStepAndRefusesLaterRequests) {
    runFirst("menu");
    // Still waiting when the director ends, to show that a pending scene is released without ever
    // entering.
    director().replaceScene(sceneWith("pending"));
    director().end();
    EXPECT_TRUE(director().hasEnded());
    frames(1);
    EXPECT_EQ(director().runningScene(), nullptr);
    // The running scene is taken down first and the pending one let go after it. The pending one
    // has no "enter" line.
    EXPECT_EQ(*journal, (Journal{"menu exit", "menu gone", "pending gone"}));
    // Asked for after the end: the request is refused and two more frames bring nothing on stage.
    director().replaceScene(sceneWith("late"));
    frames(2);
    EXPECT_EQ(director().runningScene(), nullptr);
    EXPECT_TRUE(logged("ignored, the director has ended"));
}

TEST_F(DirectorTest, EndingDuringATransitionTakesBothScenesDown) {
    runFirst("a");
    director().replaceScene(eng::Transition::pageTurn(1s, sceneWith("b"), false));
    // Ten frames into a turn of 60, both scenes are on stage and both have to be taken down.
    frames(10);
    director().end();
    frames(1);
    EXPECT_EQ(director().runningScene(), nullptr);
    const Journal& j = *journal;
    // Looks for each line anywhere in the journal; the order in which the two scenes go is left
    // open.
    for (const char* line : {"a exit", "a gone", "b exit", "b gone"})
        EXPECT_NE(std::find(j.begin(), j.end(), line), j.end()) << line;
}

// --- the design space -----------------------------------------------------------------------

TEST_F(DirectorTest, TheDesignSpaceIsStretchedOverTheSurfaceAxisByAxis) {
    EXPECT_EQ(director().visibleSize(), (Size{1280, 768}));
    EXPECT_EQ(director().visibleOrigin(), (Point{0, 0}));
    struct Case {
        Size surface;
        Point pixel, design;
    };
    // Surface pixels count down from the top, design points up from the bottom. For 2560x1536,
    // pixel (640, 384) gives x = 640 x 1280 / 2560 = 320 and y = 768 - 384 x 768 / 1536 = 576. For
    // 800x1200, pixel (400, 300) gives x = 640 and y = 768 - 192 = 576: each axis has its own
    // scale.
    const Case cases[] = {
        {{1280, 768}, {0, 0}, {0, 768}},        // top left of the surface
        {{1280, 768}, {1280, 768}, {1280, 0}},  // bottom right
        {{2560, 1536}, {640, 384}, {320, 576}},
        {{1920, 1080}, {960, 540}, {640, 384}},  // another aspect: each axis on its own
        {{800, 1200}, {400, 300}, {640, 576}},
    };
    for (const Case& c : cases) {
        director().setFrameSize(c.surface);
        const Point p = director().convertFromSurface(c.pixel);
        EXPECT_NEAR(p.x, c.design.x, 1e-3) << c.surface.width << "x" << c.surface.height;
        EXPECT_NEAR(p.y, c.design.y, 1e-3) << c.surface.width << "x" << c.surface.height;
    }
    // A width of zero leaves nothing to scale by, so the size is refused and the one in force
    // stays.
    director().setDesignResolutionSize({0, 768});
    EXPECT_EQ(director().designResolutionSize(), (Size{1280, 768}));
    EXPECT_TRUE(logged("design resolution 0x768 refused"));
}

}  // namespace
