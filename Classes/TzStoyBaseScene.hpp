#pragma once
// The frame every story page derives from: the home button, the back and next arrows, the
// navigation between pages by number, the story's music codes and the three pulses. The frame
// does not hit-test the arrows; each page's touch handler does, and calls goNextScene /
// backFrontScene with the page to go to.
//
// It also holds what the sixteen pages share, so that a page reads like its description:
// - layout rows as data (StoryRow, addRow / addRows), one row per picture;
// - the touch table as data (StoryTouch, runTouchTable), tested in order on touch-began,
//   each rule on its own, a gate flag cleared before its reaction runs;
// - the common word-picture reaction (touchWord), timed call-backs on the layer (after);
// - the page's atlas, unloaded with the textures no node uses when the page is destroyed.
//
// A page in outline:
//
//     PB_REGISTER_SCREEN(YStoy_five, [] { return YStoy_five::scene(); })
//     Ptr<YStoy_five> YStoy_five::create() { return createStoryPage<YStoy_five>(); }
//     Ptr<Scene> YStoy_five::scene() { return storyPageScene<YStoy_five>(); }
//
//     bool YStoy_five::init() {
//         if (!TzStoyBaseScene::init()) return false;
//         setTouchEnabled(true);
//         loadAtlas("stoy5Images.plist");
//         addRows({{.picture = "y1p5bg.jpg", .from = StoryFrom::File, .z = 2, .fill = StoryFill::Window},
//                  {.picture = "y1p5ban.png", .at = {618, 557}, .z = 5, .tag = 2, .opacity = 0}});
//         after(0.5s, [this] { playVoice(); });
//         goNextWarning(13);
//         return true;
//     }
//     bool YStoy_five::onTouchBegan(const Touch& touch) {
//         runTouchTable(touchPoint(touch), {
//             {StoryTarget::byTag(3), &touchOpen, [this] { return cakeReady; }, [this] { feedCake(); }},
//             {StoryTarget::byTag(kBackArrowTag), nullptr, nullptr, [this] { backFrontScene(4); }},
//             {StoryTarget::byRect(117, 550, 150, 150), nullptr, nullptr, [this] { yanAction(); }},
//         });
//         return true;
//     }
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/base/Time.hpp"
#include "engine/scene/Layer.hpp"
#include "engine/scene/Menu.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/scene/Sprite.hpp"

// Where a row's picture comes from.
enum class StoryFrom { Frame, File };

// Initial sizing of a row's picture.
enum class StoryFill {
    None,
    Window,  // placed at the centre of the visible size, stretched over it on both axes
};

// One row of a page's layout table. Fields left out keep the sprite's defaults (centre
// anchor, scale 1, visible, opaque). Written with designated initialisers, in field order:
//     {.picture = "y1p3nut1.png", .at = {416, 75}, .z = 18, .tag = 21, .rotation = -40}
struct StoryRow {
    const char* picture = "";
    StoryFrom from = StoryFrom::Frame;
    eng::Point at{0, 0};  // in the parent's space
    int z = 0;
    int tag = eng::Node::kNoTag;
    StoryFill fill = StoryFill::None;
    bool hasAnchor = false;
    eng::Point anchor{0.5f, 0.5f};
    float scale = 1.0f;
    float rotation = 0.0f;
    int opacity = 255;
    bool visible = true;
    bool flipX = false;
};

// A hit target of a touch table: a child by tag, a node the page holds, or a fixed rectangle
// (x, y, width, height) in the layer's space.
struct StoryTarget {
    enum class Kind { Tag, Node, Rect };
    Kind kind = Kind::Tag;
    int tag = eng::Node::kNoTag;
    eng::Node* node = nullptr;
    eng::Rect rect;

    static StoryTarget byTag(int t) { return {Kind::Tag, t, nullptr, {}}; }
    static StoryTarget byNode(eng::Node* n) { return {Kind::Node, eng::Node::kNoTag, n, {}}; }
    static StoryTarget byRect(float x, float y, float w, float h) {
        return {Kind::Rect, eng::Node::kNoTag, nullptr, eng::Rect(x, y, w, h)};
    }
};

// One rule of a touch table: when the point hits the target, the gate (if any) is set and the
// extra condition (if any) holds, the gate is cleared and the reaction runs.
struct StoryTouch {
    StoryTarget target;
    bool* gate = nullptr;
    std::function<bool()> when;
    std::function<void()> then;
};

class TzStoyBaseScene : public eng::Layer {
  public:
    static constexpr int kBackArrowTag = 998;
    static constexpr int kNextArrowTag = 999;
    static constexpr int kArrowZ = 1000;
    static constexpr int kHomeZ = 1002;
    static constexpr int kLastPage = 16;

    // How the frame changes to a page, forwards (from the page before) or backwards (from the
    // page after). Data of the navigation table, readable for the driver and the tests.
    enum class Turn { Nothing, PageTurn, SlideInB, Plain };
    struct PageRoute {
        const char* className = nullptr;  // null: no such page
        Turn forward = Turn::Nothing;
        double forwardSeconds = 0;
        Turn backward = Turn::Nothing;
        double backwardSeconds = 0;
        const char* backMusic = nullptr;  // restarted before turning back into this page
    };
    // The route of page 1-16; an empty route (className null) for any other number.
    static const PageRoute& route(int page);
    // Class name of page n (1-16), "" for other numbers.
    static std::string pageClassName(int page);

    // Builds the scene of a page by class name. By default the screen registry; tests may
    // install another maker (null restores the default).
    using PageMaker = std::function<eng::Ptr<eng::Scene>(const std::string& className)>;
    static void setPageMaker(PageMaker maker);

    ~TzStoyBaseScene() override;

    // The frame's set-up: home button and arrows. Neither touch handling nor an atlas.
    bool init() override;
    void onEnter() override;
    void onExit() override;
    // A targeted handler at priority 0 that does not swallow.
    void registerWithTouchDispatcher() override;
    // Claims every touch and does nothing else; pages replace the touch callbacks.
    bool onTouchBegan(const eng::Touch& touch) override;
    void onTouchMoved(const eng::Touch& touch) override;
    void onTouchEnded(const eng::Touch& touch) override;
    // Runs homeMenuClick.
    void keyBackClicked() override;

    // Start leaving for a page: touch off, effects stopped, the arrow pulses 0.4 s, then
    // goToNext / goToBack change the scene by targetPage.
    void goNextScene(int page);
    void backFrontScene(int page);
    void goToNext();
    void goToBack();

    // The home button's pulse, then goHome. Ignored while the page is leaving by an arrow:
    // the page turn is already under way, and the director would refuse the main menu.
    void homeMenuClick();
    // The main menu's scene (built with the flag true), without a transition.
    void goHome();

    // Music codes 777-780 (bgmusic1-4); any other code leaves the music stopped.
    void playGroudMusc(int code);

    // After `delay`, the sprite pulses twice to `scale` and ends at scale 1.
    void wordScale(eng::Node* sprite, float delay, float scale);
    // After `delay`, the child with `tag` pulses twice to `scale` and rests 5 s, endlessly.
    void smallWarningScale(int tag, float delay, float scale);
    // After `delay`, nextAction.
    void goNextWarning(float delay);
    // The next arrow pulses twice every 6.04 s, the first time 5 s from now.
    void nextAction();

    int targetPage = 0;
    float warningScale = 1.0f;
    eng::MenuItemImage* homeItem = nullptr;

  protected:
    // --- helpers for the pages -------------------------------------------------------------
    // Loads the page's atlas; the frame unloads it, and frees the textures no node uses any
    // more, when the page is destroyed.
    void loadAtlas(const char* plist);

    // Makes the row's sprite and adds it to `parent` (the layer when null) with its z and tag.
    eng::Sprite* addRow(const StoryRow& row, eng::Node* parent = nullptr);
    // All rows in order, into the same parent; the sprites in row order.
    std::vector<eng::Sprite*> addRows(std::initializer_list<StoryRow> rows, eng::Node* parent = nullptr);
    // Gives `node` the stretch that fits `picture` to the visible size (scale-x = visible width /
    // the picture's width, scale-y likewise): a picture laid over a stretched background takes
    // the background's stretch, not its own. A picture without area leaves the scale alone.
    void stretchLike(eng::Node* node, const eng::Node* picture) const;

    // A touch's point in the layer's own space (targets keep working while the layer moves).
    eng::Point touchPoint(const eng::Touch& touch) const;
    // Whether the point (layer space) hits the target: a child's bounding box or the rectangle.
    // A missing child is never hit.
    bool hits(const StoryTarget& target, eng::Point p) const;
    bool hitsTag(int tag, eng::Point p) const { return hits(StoryTarget::byTag(tag), p); }
    // Tests every rule in order, each on its own; one touch may set off several.
    void runTouchTable(eng::Point p, std::initializer_list<StoryTouch> rules);

    // The reaction of a touched word picture: sequence(scale-to(0.2 s, scale), delay 2 s,
    // scale-to(0.2 s, 1), call-back reopen) and the word's sound.
    void touchWord(eng::Node* word, float scale, std::function<void()> reopen, const char* sound);

    // Runs `fn` on the layer after `delay` (an action of the layer, stopped when it is left).
    void after(eng::Seconds delay, std::function<void()> fn);

    // The arrow nodes (null when a page removed one).
    eng::Node* nextArrow() const { return getChildByTag(kNextArrowTag); }
    eng::Node* backArrow() const { return getChildByTag(kBackArrowTag); }

  private:
    void leaveBy(int arrowTag, int page, void (TzStoyBaseScene::*next)());
    void stopBeforeTurn();
    std::vector<std::string> atlases_;
    // Set by an arrow call; cleared again when the page number had no page to turn to.
    bool turning_ = false;
};

// The common shape of a page's factories: create, run the set-up, hand back the layer or
// nothing; and a new scene holding a new layer.
template <class Page>
eng::Ptr<Page> createStoryPage() {
    auto page = eng::make<Page>();
    if (!page->init()) return nullptr;
    return page;
}
template <class Page>
eng::Ptr<eng::Scene> storyPageScene() {
    auto page = Page::create();
    if (!page) return nullptr;
    auto scene = eng::Scene::create();
    scene->addChild(page);
    return scene;
}
