#pragma once
// The screen toolkit: the one app-level layer every screen builds on, directly (the menus) or
// through a frame (the story frame, the game frame). It holds what screens share, so that a
// screen's source reads like its description:
//
// - layout rows as data (Row, addRow / addRows): picture, parent, place, state, the field that
//   keeps the sprite and the set-up action, one row per picture;
// - touch rules as data (Rule, Target, runRules) for touch-began, -moved and -ended, each rule
//   on its own or the first match only, with a gate flag and an extra condition;
// - timelines in eng::Seconds: `after`, pulses, pulse-then-act, drop-in panels;
// - Stopwatch, the exact per-frame timer ("more than N seconds", counted in the update);
// - FrameCycle (a sprite stepping through atlas frames), the word-picture rule, one-item
//   buttons;
// - what a screen owns for its lifetime, declared once at set-up and undone when the screen is
//   destroyed: its page views (begin now, end at destruction), its atlases (counted, so two
//   screens sharing one never take it from each other) and freeing the textures no node uses.
//
// The factories come from Screen<Self, Base>: `create` (make, set up, hand back the layer or
// nothing) and `scene` (a new scene holding a new layer), and the class name as typeName().
//
//     class YStoy_five : public Screen<YStoy_five, TzStoyBaseScene> {
//       public:
//         YStoy_five() : Screen(5) {}
//         bool init() override;
//         bool onTouchBegan(const eng::Touch& touch) override;
//     };
//     bool YStoy_five::init() {
//         if (!TzStoyBaseScene::init()) return false;
//         loadAtlas("stoy5Images.plist");
//         addRows({{.picture = "y1p5bg.jpg", .from = From::File, .z = 2, .fill = Fill::Window},
//                  {.picture = "p5_1.png", .at = {618, 557}, .z = 5, .tag = 51, .keep = &word1}});
//         after(0.5s, [this] { playVoice(); });
//         return true;
//     }
//     bool YStoy_five::onTouchBegan(const eng::Touch& touch) {
//         runRules(touchPoint(touch), {
//             wordRule(Target::node(word1), &wordTouch1, 1.07f, "yuebing.mp3"),
//             {Target::tag(3), &cakeTouch, [this] { return cakeReady; }, [this] { feedCake(); }},
//         });
//         return true;
//     }
#include <cxxabi.h>

#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/actions/Action.hpp"
#include "engine/base/Time.hpp"
#include "engine/resources/TextureCache.hpp"
#include "engine/scene/Layer.hpp"
#include "engine/scene/Menu.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/scene/Sprite.hpp"

// Exact simulated time for the per-frame counters of the screens ("counted in the update; when
// more than N seconds have passed ..."). It sums the frames' dt and compares with a tolerance
// far below one frame, so at 60 frames a second "more than N s" is first true on frame 60N + 1
// and "N s reached" on frame 60N, however long the sum: no float drift moves a counter by a
// frame.
class Stopwatch {
  public:
    void add(eng::Seconds dt) { elapsed_ += dt.count(); }
    void reset() { elapsed_ = 0; }
    eng::Seconds elapsed() const { return eng::Seconds(elapsed_); }
    // Strictly more than `limit` has passed.
    bool over(eng::Seconds limit) const { return elapsed_ > limit.count() + eng::kTimeEpsilon; }
    // At least `limit` has passed.
    bool reached(eng::Seconds limit) const { return elapsed_ >= limit.count() - eng::kTimeEpsilon; }
    // add(dt), then over(limit): the usual "counted in the update" step.
    bool advance(eng::Seconds dt, eng::Seconds limit) {
        add(dt);
        return over(limit);
    }

  private:
    double elapsed_ = 0;
};

class ScreenLayer : public eng::Layer {
  public:
    // --- layout rows -----------------------------------------------------------------
    // Where a row's picture comes from: a frame of a loaded atlas, or a picture file.
    enum class From { Frame, File };
    enum class Fill {
        None,
        Window,  // placed at the centre of the visible size and stretched over it, each axis
                 // on its own (scale-x = visible width / picture width, likewise y)
    };
    // One row of a layout table. Fields left out keep the sprite's defaults (centre anchor,
    // scale 1, upright, opaque, visible). Designated initialisers, in field order:
    //     {.picture = "y1p3nut1.png", .at = {416, 75}, .z = 18, .tag = 21, .rotation = -40}
    struct Row {
        const char* picture = "";
        From from = From::Frame;
        eng::Node* parent = nullptr;  // null: the screen's layer
        eng::Point at{0, 0};          // in the parent's space (ignored with Fill::Window)
        eng::Point anchor{0.5f, 0.5f};
        int z = 0;
        int tag = eng::Node::kNoTag;
        float scale = 1.0f;  // both axes; scaleX and scaleY multiply it
        float scaleX = 1.0f;
        float scaleY = 1.0f;
        float rotation = 0.0f;  // degrees, clockwise
        int opacity = 255;
        bool visible = true;
        bool flipX = false;
        Fill fill = Fill::None;
        eng::Sprite** keep = nullptr;    // the screen's field that keeps the sprite
        eng::Ptr<eng::Action> action{};  // started once the sprite has been added
    };

  protected:
    // Makes the row's sprite, adds it with its z and tag, stores it in `keep`, starts its
    // action. A missing picture gives an empty sprite (and the resource log line).
    eng::Sprite* addRow(const Row& row);
    // All rows in order; the sprites in row order.
    std::vector<eng::Sprite*> addRows(std::initializer_list<Row> rows);
    // Gives `node` the stretch that fits `picture` to the visible size. A picture without area
    // leaves the scale alone.
    static void stretchLike(eng::Node* node, const eng::Node* picture);

  public:
    // --- touch rules -----------------------------------------------------------------
    // What a touch must hit, and in which space the test is made. The point a rule gets is in
    // the layer's space (touchPoint).
    struct Target {
        enum class Kind { Tag, TagIn, Node, Rect, Always };
        // How the point meets the node's box (boundingBox(), which lies in the node's parent's
        // space): Layer compares the layer-space point with that box as it is; Parent first
        // converts the point into the parent's space. Some screens test a layer-space point
        // against a box in another node's space on purpose; they say Layer.
        enum class Space { Layer, Parent };
        Kind kind = Kind::Always;
        int childTag = eng::Node::kNoTag;
        eng::Node* holder = nullptr;  // Node: the target; TagIn: the parent searched
        eng::Rect area{};
        Space space = Space::Layer;

        // A child of the layer by tag (its box is in the layer's space).
        static Target tag(int t) { return {Kind::Tag, t, nullptr, {}, Space::Layer}; }
        // A child of `parent` by tag.
        static Target tagIn(eng::Node* parent, int t, Space s) { return {Kind::TagIn, t, parent, {}, s}; }
        // A node the screen holds (null: never hit).
        static Target node(eng::Node* n, Space s = Space::Layer) {
            return {Kind::Node, eng::Node::kNoTag, n, {}, s};
        }
        // A fixed rectangle (x, y, width, height) in the layer's space.
        static Target rect(float x, float y, float w, float h) {
            return {Kind::Rect, eng::Node::kNoTag, nullptr, eng::Rect(x, y, w, h), Space::Layer};
        }
        // Every point.
        static Target anywhere() { return {}; }
    };
    // One rule: when the point hits the target, the gate (if any) is open and the condition (if
    // any) holds, the gate is closed and the reaction runs.
    struct Rule {
        Target target;
        bool* gate = nullptr;
        std::function<bool()> when{};
        std::function<void()> then{};
    };
    enum class Match {
        Each,   // every rule on its own: one touch may set off several
        First,  // the first rule that fires ends the table ("otherwise, if ...")
    };

  protected:
    // Tests the rules in order; answers whether any fired.
    bool runRules(eng::Point p, std::initializer_list<Rule> rules, Match match = Match::Each);
    // Whether the layer-space point hits the target. A missing node is never hit.
    bool hits(const Target& target, eng::Point p) const;
    bool hitsTag(int tag, eng::Point p) const { return hits(Target::tag(tag), p); }
    // A touch's point in the layer's own space (targets keep working while the layer moves).
    eng::Point touchPoint(const eng::Touch& touch) const;

    // The word-picture rule: when the word is touched and its gate is open, the gate closes,
    // the word runs sequence(scale-to(0.2 s, scale), delay 2 s, scale-to(0.2 s, 1), open the
    // gate again) and its sound plays. `reopen`, when given, runs after the gate has opened.
    Rule wordRule(Target word, bool* gate, float scale, const char* sound, std::function<void()> reopen = {});
    // The same reaction without a rule (a screen that tests its words by hand).
    void touchWord(eng::Node* word, bool* gate, float scale, const char* sound,
                   std::function<void()> reopen = {});

    // --- sounds ----------------------------------------------------------------------
    // Every sound effect the toolkit starts for the screen goes through here; a frame may keep
    // track of them (the story frame stops a page's effects when the page is replaced).
    // Answers the effect id, -1 when nothing played.
    virtual int playSound(const char* file, bool loop = false);

    // --- timelines -------------------------------------------------------------------
    // Runs `fn` on the layer after `delay` (an action of the layer, stopped when the layer's
    // actions are stopped).
    void after(eng::Seconds delay, std::function<void()> fn);
    // Runs `fn` at each of the times (seconds from now): a timeline spelt with absolute times.
    void after(std::initializer_list<eng::Seconds> times, const std::function<void()>& fn);
    // sequence(scale-to(half, peak), scale-to(half, 1), call-back `then`) on the node.
    static void pulseThen(eng::Node* node, float peak, eng::Seconds half, std::function<void()> then);

  public:
    // One piece of a drop-in: it falls to `to` (move-to), or by `to` (move-by) when `by` is set.
    struct Drop {
        eng::Node* node = nullptr;
        eng::Point to{};
        bool by = false;
    };

  protected:
    // Each piece runs ease-bounce-out(move(duration)); when `then` is given it runs `rest`
    // after the pieces have landed, carried by the first piece (missing pieces are skipped).
    static void dropIn(std::initializer_list<Drop> pieces, eng::Seconds duration,
                       std::function<void()> then = {}, eng::Seconds rest = eng::Seconds{0});
    // Stops every action of `node` and sets its scale back to 1: a reminder pulse stopped
    // halfway by a touch must not leave the node enlarged.
    static void stopPulse(eng::Node* node);

    // --- buttons ---------------------------------------------------------------------
    // A menu with one image item at the menu's origin, so `at` is the centre of the button.
    // Answers the item (null when nothing could be made).
    eng::MenuItemImage* addButton(const char* normal, const char* selected, eng::Point at, int z, int tag,
                                  std::function<void()> onClick);

    // --- what the screen owns until it is destroyed ----------------------------------
  public:
    enum class AtlasUse {
        WhileShown,  // unloaded when this screen is destroyed (unless another screen holds it)
        Keep,        // stays loaded for the rest of the run
    };

  protected:
    // Sends the page-view begin now and the page-view end when the screen is destroyed.
    void reportPageView(const std::string& name);
    // Loads an atlas (counted across screens) and, for WhileShown, releases it when the
    // screen is destroyed; its texture is then freed once no node uses it.
    void loadAtlas(const char* plist, AtlasUse use = AtlasUse::WhileShown);
    // Frees the textures no node uses any more when the screen is destroyed.
    void freeUnusedTexturesWhenDone() { freeTextures_ = true; }
    // Pictures the screen will show later (a hint, a panel, a popup): decoded from now on by
    // the loader threads while the screen runs, and held until it is destroyed, so the frame
    // that shows one finds it decoded (or waits only for the rest of its decode) and no purge
    // drops it meanwhile.
    void preload(std::initializer_list<const char*> files);
    // The pictures and atlases of the screen this one is about to lead to (the asset
    // manifest's list of it), decoded by the loader threads from now on and held until this
    // screen is destroyed, which is after the next one has been built: its build then finds
    // them decoded. For a change that waits (a button's pulse) before building the screen.
    void prefetchScreen(const std::string& className);
    // Opens a font a label will use later (the first label with a font opens its file).
    static void preloadFont(const char* font, float size);

  public:
    ScreenLayer() { ++live_; }
    ~ScreenLayer() override;
    // How many screen layers exist now (made and not yet destroyed): a left screen that
    // something still holds shows here.
    static int liveScreens() { return live_; }
    // What the screen declared it owns until it is destroyed.
    const std::vector<std::string>& atlasesWhileShown() const { return atlases_; }
    const std::vector<std::string>& pageViews() const { return pageViews_; }
    bool freesTexturesWhenDone() const { return freeTextures_ || !atlases_.empty(); }

  private:
    static inline int live_ = 0;
    std::vector<std::string> atlases_;
    std::vector<std::string> pageViews_;
    std::vector<eng::TextureCache::Prefetch> preloaded_;
    bool freeTextures_ = false;
};

// A sprite stepping through the atlas frames format % first ... format % last and round again,
// with a sound chosen by the index it leaves (Sound::ByOld) or the one it shows (Sound::ByNew).
// sounds[i] belongs to index first + i.
class FrameCycle {
  public:
    enum class Sound { ByOld, ByNew };
    FrameCycle(const char* format, int first, int last, Sound by, std::vector<const char*> sounds)
        : format_(format), first_(first), last_(last), by_(by), sounds_(std::move(sounds)), index_(first) {}
    int index() const { return index_; }
    void setIndex(int i) { index_ = i; }
    // Moves to the next index, shows its frame on `sprite` and plays the chosen sound (through
    // `play` when given, so a screen's own sound rules apply). Answers the new index.
    int step(eng::Sprite* sprite, const std::function<void(const char*)>& play = {});
    // The frame name of index i.
    std::string frameName(int i) const;

  private:
    std::string format_;
    int first_, last_;
    Sound by_;
    std::vector<const char*> sounds_;
    int index_;
};

// The factories every screen has, and its class name: `create` makes the layer and runs its
// set-up, answering the layer or nothing when set-up failed; `scene` wraps a new layer in a new
// scene. Base is ScreenLayer or a frame derived from it; its constructor arguments are passed on.
template <class Self, class Base = ScreenLayer>
class Screen : public Base {
  public:
    using Base::Base;

    static eng::Ptr<Self> create() {
        auto layer = eng::make<Self>();
        if (!layer->init()) return nullptr;
        return layer;
    }
    static eng::Ptr<eng::Scene> scene() { return sceneHolding(create()); }
    // The class name, as the screen table and the trace know it.
    static const std::string& className() {
        static const std::string name = demangled(typeid(Self).name());
        return name;
    }
    std::string typeName() const override { return className(); }

  protected:
    // A new scene holding `layer`; null when there is no layer.
    static eng::Ptr<eng::Scene> sceneHolding(const eng::Ptr<Self>& layer) {
        if (!layer) return nullptr;
        auto holder = eng::Scene::create();
        holder->addChild(layer);
        return holder;
    }

  private:
    static std::string demangled(const char* mangled) {
        int status = 0;
        std::unique_ptr<char, void (*)(void*)> plain(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
        return status == 0 && plain ? std::string(plain.get()) : std::string(mangled);
    }
};
