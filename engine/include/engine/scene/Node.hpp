#pragma once
// The scene graph's node. A parent owns its children (one reference each); screens
// keep plain pointers to the children they made. Positions are in the parent's space,
// rotation in degrees positive clockwise, opacity 0-255.
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/base/EngineKey.hpp"
#include "engine/base/Geometry.hpp"
#include "engine/base/Ref.hpp"
#include "engine/base/Time.hpp"

namespace eng {

class Action;
class DrawFilter;
class Renderer;
class Scheduler;
struct SchedulerEntry;

// Identifies a scheduled method of a node, so that scheduling it again updates it.
struct TimerKey {
    unsigned char bytes[2 * sizeof(void*)] = {};
    bool operator==(const TimerKey&) const = default;
    template <class M>
    static TimerKey of(M method) {
        static_assert(sizeof(M) <= sizeof(bytes));
        TimerKey k;
        __builtin_memcpy(k.bytes, &method, sizeof(M));
        return k;
    }
};

// What a node hands the renderer: the accumulated transform and opacity of its parents.
struct DrawState {
    AffineTransform transform;  // node space -> design space
    float opacity = 1.0f;       // 0-1, product of the cascade
};

class Node : public Ref {
  public:
    static Ptr<Node> create();
    Node();
    ~Node() override;

    // The class name shown in dumps and scene events: the screen classes by their own names.
    virtual std::string typeName() const;

    // --- geometry -----------------------------------------------------------------
    Point position() const { return position_; }
    void setPosition(Point p) { setPosition(p.x, p.y); }
    void setPosition(float x, float y) {
        position_ = {x, y};
        exactX_ = x;
        exactY_ = y;
    }
    float positionX() const { return position_.x; }
    float positionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(x, position_.y); }
    void setPositionY(float y) { setPosition(position_.x, y); }
    // Moves the node by a change kept in double precision, so that many small steps of
    // concurrent moves add up to exactly their sum (what the move actions use).
    void movePositionBy(double dx, double dy) {
        exactX_ += dx;
        exactY_ += dy;
        position_ = {float(exactX_), float(exactY_)};
    }

    // Normalised anchor (0,0 bottom left .. 1,1 top right). Nodes default to (0,0), sprites to the centre.
    Point anchorPoint() const { return anchor_; }
    void setAnchorPoint(Point a) { anchor_ = a; }
    // When set, the anchor does not move the node (position = bottom left); layers and scenes use it.
    bool ignoresAnchorForPosition() const { return ignoreAnchor_; }
    void ignoreAnchorPointForPosition(bool ignore) { ignoreAnchor_ = ignore; }

    Size contentSize() const { return contentSize_; }
    virtual void setContentSize(Size s) { contentSize_ = s; }

    // Uniform scale reads scale x.
    float scale() const { return scaleX_; }
    void setScale(float s) { scaleX_ = scaleY_ = s; }
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    void setScaleX(float s) { scaleX_ = s; }
    void setScaleY(float s) { scaleY_ = s; }

    float rotation() const { return rotation_; }
    void setRotation(float degrees) { rotation_ = degrees; }

    // --- appearance -----------------------------------------------------------------
    int opacity() const { return opacity_; }
    void setOpacity(int o) { opacity_ = o < 0 ? 0 : (o > 255 ? 255 : o); }
    bool isVisible() const { return visible_; }
    void setVisible(bool v) { visible_ = v; }
    bool isFlipX() const { return flipX_; }
    void setFlipX(bool f) { flipX_ = f; }
    Color3B color() const { return color_; }
    void setColor(Color3B c) { color_ = c; }

    // --- tree -----------------------------------------------------------------------
    int tag() const { return tag_; }
    void setTag(int t) { tag_ = t; }
    static constexpr int kNoTag = -1;
    int zOrder() const { return z_; }
    // Order of arrival among siblings of equal z; a reordered child counts as the newest.
    unsigned arrivalOrder() const { return arrival_; }

    // The parent takes a reference. Returns the child for chaining. Adding a child that
    // already has a parent is refused with a log line.
    Node* addChild(const Ptr<Node>& child, int z, int tag);
    Node* addChild(const Ptr<Node>& child, int z) {
        return addChild(child, z, child ? child->tag() : kNoTag);
    }
    Node* addChild(const Ptr<Node>& child) { return addChild(child, child ? child->zOrder() : 0); }
    // First child with the tag, in child order; null when none.
    Node* getChildByTag(int tag) const;
    template <class T>
    T* getChildByTag(int tag) const {
        return dynamic_cast<T*>(getChildByTag(tag));
    }
    const std::vector<Ptr<Node>>& children() const { return children_; }
    size_t childrenCount() const { return children_.size(); }
    Node* parent() const { return parent_; }
    void reorderChild(Node* child, int z);
    // With clean-up the child's actions and timers (and its subtree's) stop for good.
    // The child is released after the current scheduler step if one is running,
    // so a node may remove itself from one of its own call-backs.
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    void removeAllChildren(bool cleanup = true);

    // --- stage ----------------------------------------------------------------------
    bool isRunning() const { return running_; }
    // Called when the node (through its ancestors) joins a running scene / leaves it.
    // Overrides must call the base version.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    virtual void onExitTransitionDidStart();
    // Stops every action and timer of this node and its subtree, for good.
    virtual void cleanup();

    // --- spaces ---------------------------------------------------------------------
    // Node space -> parent space.
    AffineTransform nodeToParentTransform() const;
    AffineTransform parentToNodeTransform() const { return nodeToParentTransform().inverted(); }
    AffineTransform nodeToWorldTransform() const;
    AffineTransform worldToNodeTransform() const { return nodeToWorldTransform().inverted(); }
    Point convertToNodeSpace(Point world) const { return worldToNodeTransform().apply(world); }
    Point convertToWorldSpace(Point local) const { return nodeToWorldTransform().apply(local); }
    // The box around the node's content in its parent's space; follows anchor, scale and
    // rotation, ignores visibility and opacity.
    Rect boundingBox() const;

    // --- actions --------------------------------------------------------------------
    // Runs an action on this node; it takes its first step in the next action pass.
    // The action keeps the node alive while it runs. Returns the action, which the engine
    // releases once it is done: keep a Ptr to it to ask isDone() later.
    Action* runAction(const Ptr<Action>& action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t numberOfRunningActions() const;

    // --- scheduler ------------------------------------------------------------------
    // Per-frame update(dt), run after the actions of the frame.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(Seconds dt) {}

    static constexpr unsigned kRepeatForever = 0xFFFFFFFFu;
    // Runs `fn` every `interval` (0 = every frame) after `delay`, repeat+1 times in all
    // (kRepeatForever: endlessly). Scheduling a key again updates its timer.
    void schedule(TimerKey key, std::function<void(Seconds)> fn, Seconds interval,
                  unsigned repeat = kRepeatForever, Seconds delay = Seconds{0});
    void unschedule(TimerKey key);
    bool isScheduled(TimerKey key) const;
    // Unschedules every timer and the per-frame update.
    void unscheduleAllSelectors();

    template <class T>
    void schedule(void (T::*method)(Seconds), Seconds interval = Seconds{0}) {
        schedule(TimerKey::of(method), bindTimer(method), interval, kRepeatForever, Seconds{0});
    }
    template <class T>
    void schedule(void (T::*method)(Seconds), Seconds interval, unsigned repeat, Seconds delay) {
        schedule(TimerKey::of(method), bindTimer(method), interval, repeat, delay);
    }
    template <class T>
    void scheduleOnce(void (T::*method)(Seconds), Seconds delay) {
        schedule(TimerKey::of(method), bindTimer(method), Seconds{0}, 0, delay);
    }
    template <class T>
    void unschedule(void (T::*method)(Seconds)) {
        unschedule(TimerKey::of(method));
    }
    // A plain method run once after `delay`; like every timer it is cancelled by
    // unscheduleAllSelectors() and clean-up, and scheduling it again restarts its delay.
    template <class T>
    void scheduleOnce(void (T::*method)(), Seconds delay) {
        T* self = static_cast<T*>(this);
        schedule(
            TimerKey::of(method), [self, method](Seconds) { (self->*method)(); }, Seconds{0}, 0, delay);
    }
    template <class T>
    void unschedule(void (T::*method)()) {
        unschedule(TimerKey::of(method));
    }
    template <class M>
    bool isScheduled(M method) const requires std::is_member_function_pointer_v<M> {
        return isScheduled(TimerKey::of(method));
    }

    // Pauses / resumes this node's actions, timers and update (not its children's).
    // A node starts paused; entering the stage resumes it and leaving pauses it.
    void pauseSchedulerAndActions();
    void resumeSchedulerAndActions();
    bool isSchedulerPaused() const { return schedPaused_; }

    // --- drawing --------------------------------------------------------------------
    // Visits the subtree: children with negative z, this node's draw(), the rest.
    virtual void visit(Renderer& renderer, const DrawState& parentState);
    // Draws this node alone with `state` (its own transform already applied).
    virtual void draw(Renderer& renderer, const DrawState& state) {}
    // Children sorted by (z, arrival); stable between changes. children() keeps this
    // order too: it is the child order that getChildByTag searches.
    const std::vector<Node*>& sortedChildren() const;
    // A filter that changes how this node and its subtree are drawn (grid effects); null
    // when none. visit() hands the drawing to it; the filter draws the subtree by calling
    // visit() again, which then draws plainly.
    const std::shared_ptr<DrawFilter>& drawFilter() const { return drawFilter_; }
    void setDrawFilter(std::shared_ptr<DrawFilter> filter) { drawFilter_ = std::move(filter); }

    // The scheduler's record of this node (null when none); the engine's own.
    SchedulerEntry* schedulerEntry(EngineKey) const { return schedEntry_; }
    void setSchedulerEntry(SchedulerEntry* e, EngineKey) { schedEntry_ = e; }

  protected:
    template <class T>
    std::function<void(Seconds)> bindTimer(void (T::*method)(Seconds)) {
        T* self = static_cast<T*>(this);
        return [self, method](Seconds dt) { (self->*method)(dt); };
    }
    DrawState childState(const DrawState& parentState) const;

  private:
    void detachChild(size_t index, bool cleanup);
    Scheduler* scheduler() const;

    Point position_;
    double exactX_ = 0, exactY_ = 0;  // position_ in double precision (see movePositionBy)
    Point anchor_{0, 0};
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1, rotation_ = 0;
    int opacity_ = 255;
    Color3B color_;
    bool visible_ = true, flipX_ = false, ignoreAnchor_ = false, running_ = false;
    bool entered_ = false;  // onEnterTransitionDidFinish reached, no exit since
    bool schedPaused_ = true;
    int tag_ = kNoTag, z_ = 0;
    unsigned arrival_ = 0;
    Node* parent_ = nullptr;
    std::vector<Ptr<Node>> children_;
    mutable std::vector<Node*> sorted_;
    mutable bool sortedDirty_ = true;
    SchedulerEntry* schedEntry_ = nullptr;
    std::shared_ptr<DrawFilter> drawFilter_;
    bool filtering_ = false;  // inside drawFilter_->visit
};

// Stands between a node and the renderer while the node is visited.
class DrawFilter {
  public:
    virtual ~DrawFilter() = default;
    // Draws `node` (visited with `parentState`) into `renderer`, typically by calling
    // node.visit() with a renderer of its own that passes deformed geometry on.
    virtual void visit(Node& node, Renderer& renderer, const DrawState& parentState) = 0;
};

}  // namespace eng
