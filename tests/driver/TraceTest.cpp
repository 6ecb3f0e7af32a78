// Every kind of trace line, written from the events the engine publishes.
#include <sstream>

#include "SceneQuery.hpp"
#include "Trace.hpp"
#include "TzCommendSprite.hpp"
#include "engine/Engine.hpp"
#include "engine/base/JsonWriter.hpp"
#include "engine/core/Director.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/scene/Sprite.hpp"
#include "engine/widgets/ProgressTimer.hpp"
#include "support/EngineFixture.hpp"

using namespace desk;

namespace {

// Checks the text that Trace writes: whole lines for events and touches, and chosen fragments for
// scene trees. The event cases pair a hand-made event with its expected line and need no running
// engine. The tree tests build small scenes, dump them through writeTree or writeNode, and compare
// positions with worldBox and topmostNodeAt. Trace writes into whatever stream it is given, so the
// tests capture its output in string streams of their own.
struct LineCase {
    const char* name;
    eng::Event event;
    const char* line;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LineCase. Without it a failure would show the parameter as raw bytes.
void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

class TraceLine : public ::testing::TestWithParam<LineCase> {};

// The time follows from the frame number: frame 90 gives "t":1.5, which is 60 frames to the
// second. The whole output is compared, so key order and the single closing newline count too.
TEST_P(TraceLine, IsOneJsonObjectStampedWithTimeAndFrame) {
    std::ostringstream out;
    Trace trace(out);
    trace.setFrame(90);
    trace.writeEvent(GetParam().event);
    EXPECT_EQ(out.str(), std::string(GetParam().line) + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Driver, TraceLine,
    ::testing::Values(
        LineCase{"Analytics", eng::AnalyticsEvent{"mainPage-ClickGameMenu", 0},
                 R"({"t":1.5,"frame":90,"ev":"analytics","text":"mainPage-ClickGameMenu","type":0})"},
        LineCase{
            "HostCall", eng::HostEvent{"sendMSG_UmengAnalytics", {std::string("TzMainMenuScene"), 1}, {}},
            R"({"t":1.5,"frame":90,"ev":"host","method":"sendMSG_UmengAnalytics","args":["TzMainMenuScene",1]})"},
        LineCase{"HostQuery", eng::HostEvent{"isNetWork", {}, true},
                 R"({"t":1.5,"frame":90,"ev":"host","method":"isNetWork","args":[],"result":true})"},
        LineCase{"MusicPlay", eng::MusicEvent{"play", "bgmusic4.mp3", true, {}},
                 R"({"t":1.5,"frame":90,"ev":"music","op":"play","file":"bgmusic4.mp3","loop":true})"},
        LineCase{"MusicVolume", eng::MusicEvent{"volume", "", {}, 0.7f},
                 R"({"t":1.5,"frame":90,"ev":"music","op":"volume","volume":0.7})"},
        LineCase{
            "EffectPlay", eng::EffectEvent{"play", "pubclick.mp3", false, 3},
            R"({"t":1.5,"frame":90,"ev":"effect","op":"play","file":"pubclick.mp3","loop":false,"id":3})"},
        LineCase{"EffectStopAll", eng::EffectEvent{"stopAll", "", {}, {}},
                 R"({"t":1.5,"frame":90,"ev":"effect","op":"stopAll"})"},
        LineCase{
            "Scene", eng::SceneEvent{"replace", "YStoy_two", "pageTurn", 1, true},
            R"({"t":1.5,"frame":90,"ev":"scene","op":"replace","layer":"YStoy_two","transition":"pageTurn","duration":1,"backwards":true})"},
        // Quotes, control characters and bytes that are not UTF-8 still give valid JSON.
        LineCase{"LogEscaped", eng::LogEvent{"jni:\xE6\xAD\xA4 \"a\\b\"\n\x01\xFF"},
                 "{\"t\":1.5,\"frame\":90,\"ev\":\"log\",\"text\":\"jni:\xE6\xAD\xA4 "
                 "\\\"a\\\\b\\\"\\n\\u0001\xEF\xBF\xBD\"}"},
        LineCase{
            "Http", eng::HttpEvent{"POST", "http://127.0.0.1:8080/api/app/resourcelist_ng.json?", "adlist"},
            R"({"t":1.5,"frame":90,"ev":"http","method":"POST","url":"http://127.0.0.1:8080/api/app/resourcelist_ng.json?","tag":"adlist"})"},
        LineCase{"DirectorPause", eng::DirectorEvent{"pause"},
                 R"({"t":1.5,"frame":90,"ev":"director","op":"pause"})"}),
    [](const auto& tp) { return std::string(tp.param.name); });

class TraceTree : public pbtest::EngineTest {};

TEST_F(TraceTree, DumpsEveryNodeWithItsFields) {
    auto scene = eng::Scene::create();
    // The picture does not exist, yet the sprite is still made: the dump keeps the file name and
    // gives a width and height of 0.
    auto sprite = eng::Sprite::create("no-such-picture.png");
    sprite->setPosition(376, 435);
    sprite->setScaleX(1.5f);
    sprite->setRotation(-20);
    sprite->setOpacity(128);
    sprite->setFlipX(true);
    scene->addChild(sprite, 5, 7);
    // Added second but with z -1, so the order check at the end can tell drawing order from the
    // order of adding.
    scene->addChild(eng::Node::create(), -1);

    std::ostringstream out;
    Trace trace(out);
    trace.writeTree(scene.get());
    const std::string line = out.str();
    EXPECT_NE(line.find(R"("ev":"tree","root":{"type":"Scene","tag":-1,"z":0,)"), std::string::npos) << line;
    // With a size of 0 the anchor, scale and rotation cannot move the box, so its world corner
    // equals the position, 376,435.
    EXPECT_NE(line.find(R"({"type":"Sprite","tag":7,"z":5,"x":376,"y":435,"ax":0.5,"ay":0.5,"sx":1.5,"sy":1,)"
                        R"("rot":-20,"opacity":128,"visible":true,"flipX":true,"w":0,"h":0,)"
                        R"("wx":376,"wy":435,"ww":0,"wh":0,)"
                        R"("image":"no-such-picture.png","text":"","actions":0,"children":[]})"),
              std::string::npos)
        << line;
    // Children in drawing order: the negative z node first.
    EXPECT_LT(line.find(R"("type":"Node")"), line.find(R"("type":"Sprite")"));

    // A null root still gives a complete line, and a Trace whose frame was never set stamps it
    // with time 0 and frame 0.
    std::ostringstream none;
    Trace empty(none);
    empty.writeTree(nullptr);
    EXPECT_EQ(none.str(), R"({"t":0,"frame":0,"ev":"tree","root":null})"
                          "\n");
}

// Nested nodes: a dump gives each node's box in the design space beside its local values, and
// a touch names the topmost node that shows under the finger.
TEST_F(TraceTree, WorldBoxesAndTheNodeUnderAPointFollowTheNesting) {
    auto scene = eng::Scene::create();
    auto panel = eng::Node::create();
    // With this position and scale, a point x,y inside the panel lands at 100 + 2x, 50 + 2y in the
    // design space.
    panel->setPosition(100, 50);
    panel->setScale(2);
    scene->addChild(panel, 1);
    auto button = eng::Sprite::create("y1homg.png");  // 84 x 84
    // The box numbers below are worked out from this size, so another picture size would make them
    // meaningless.
    ASSERT_EQ(button->contentSize().width, 84);
    // Anchored at its corner, the button starts at 100 + 2*10 = 120 and 50 + 2*20 = 90, and is 84
    // * 2 = 168 on a side.
    button->setAnchorPoint({0, 0});
    button->setPosition(10, 20);
    panel->addChild(button, 0, 41);
    // Over the button's right half: a smaller picture above it, and a hidden one above that.
    auto badge = eng::Sprite::create("y1homg.png");
    badge->setAnchorPoint({0, 0});
    badge->setPosition(52, 20);
    // The half scale cancels the panel's 2, so the badge is 84 on a side and starts at 100 + 2*52
    // = 204, 90.
    badge->setScale(0.5f);
    panel->addChild(badge, 1, 42);
    auto hidden = eng::Sprite::create("y1homg.png");
    // The default anchor centres it on 220,150 with a side of 168, so it spans 136 to 304 across
    // and 66 to 234 in y. Three of the points below fall inside it and must still find what lies
    // beneath.
    hidden->setPosition(60, 50);
    hidden->setVisible(false);
    panel->addChild(hidden, 2, 43);

    std::ostringstream out;
    Trace trace(out);
    trace.writeTree(scene.get());
    EXPECT_NE(out.str().find(R"("tag":41,"z":0,"x":10,"y":20,"ax":0,"ay":0,"sx":1,"sy":1,"rot":0,)"
                             R"("opacity":255,"visible":true,"flipX":false,"w":84,"h":84,)"
                             R"("wx":120,"wy":90,"ww":168,"wh":168,)"),
              std::string::npos)
        << out.str();
    EXPECT_EQ(worldBox(*badge), eng::Rect(204, 90, 84, 84));

    struct Case {
        eng::Point at;
        int tag;  // of the node found; -1: the scene itself
    };
    // The badge covers 204 to 288 by 90 to 174, so 287,173 is just inside its far corner, while
    // 250,200 is past it and finds the button, which reaches 258.
    for (const Case& c : {Case{{130, 100}, 41}, Case{{250, 120}, 42}, Case{{287, 173}, 42},
                          Case{{250, 200}, 41}, Case{{600, 600}, -1}}) {
        const eng::Node* under = topmostNodeAt(scene.get(), c.at);
        ASSERT_TRUE(under) << c.at.x << "," << c.at.y;
        EXPECT_EQ(under->tag(), c.tag) << c.at.x << "," << c.at.y;
    }
    // The panel was given no tag either, so tag -1 does not prove which node was found; this
    // compares the node itself.
    EXPECT_EQ(topmostNodeAt(scene.get(), {600, 600}), scene.get());

    std::ostringstream touches;
    Trace touchTrace(touches);
    touchTrace.writeTouch("down", {250, 120}, topmostNodeAt(scene.get(), {250, 120}));
    // A touch on no node keeps the same keys, with empty strings and tag -1, and a point outside
    // the screen is written as it is, not clamped.
    touchTrace.writeTouch("up", {-5, 3}, nullptr);
    EXPECT_EQ(touches.str(),
              R"({"t":0,"frame":0,"ev":"touch","op":"down","x":250,"y":120,"type":"Sprite","tag":42,)"
              R"("image":"y1homg.png"})"
              "\n"
              R"({"t":0,"frame":0,"ev":"touch","op":"up","x":-5,"y":3,"type":"","tag":-1,"image":""})"
              "\n");
}

// The dump of one node, found by type anywhere under `root`; empty when none.
std::string nodeLine(const eng::Node& root, const std::string& type) {
    // Dumps the whole tree and takes the first node of that type in dump order. The search relies
    // on "type" being the first key of a node's object.
    eng::JsonWriter w;
    writeNode(w, root);
    const std::string all = w.text();
    const auto at = all.find("{\"type\":\"" + type + "\"");
    if (at == std::string::npos) return {};
    // Cuts just before the "children" key, so fields of nested nodes cannot satisfy a check meant
    // for this node.
    return all.substr(at, all.find("\"children\"", at) - at);
}

TEST_F(TraceTree, LabelsShowTheirTextAndProgressBarsTheirPercentage) {
    // The recommended-app popup counts down in its label, one second at a time.
    auto scene = eng::Scene::create();
    auto popup = eng::make<TzCommendSprite>();
    ASSERT_TRUE(popup->initSpriteWithTexture(engine().textures().addImage("y1homg.png")));
    scene->addChild(popup, 0, 252);
    engine().director().runWithScene(scene);
    frames(1);
    EXPECT_NE(nodeLine(*scene, "Label").find(R"("text":"[ 5s ]")"), std::string::npos)
        << nodeLine(*scene, "Label");
    // Two seconds off the 5 shown after the first frame leave 3.
    run(eng::Seconds(2.0));
    EXPECT_NE(nodeLine(*scene, "Label").find(R"("text":"[ 3s ]")"), std::string::npos)
        << nodeLine(*scene, "Label");

    // The bar has no picture of its own; the dump names that of the sprite it is made from.
    auto bar = eng::ProgressTimer::create(eng::Sprite::create("stop.png"));
    bar->setType(eng::ProgressTimer::Type::Bar);
    bar->setPercentage(37.5f);
    scene->addChild(bar);
    const std::string line = nodeLine(*scene, "ProgressTimer");
    EXPECT_NE(line.find(R"("image":"stop.png","text":"","percent":37.5,"actions":0)"), std::string::npos)
        << line;
    bar->setPercentage(100);
    // A whole percentage is written without decimals; the comma in the pattern rules out a longer
    // number such as 100.5.
    EXPECT_NE(nodeLine(*scene, "ProgressTimer").find(R"("percent":100,)"), std::string::npos);
    // Nodes that are no progress bar carry no percentage.
    EXPECT_EQ(nodeLine(*scene, "Label").find("percent"), std::string::npos);
}

}  // namespace
