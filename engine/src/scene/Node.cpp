/*
 * Keeps the scene tree and drives everything that follows its shape: entering and leaving the
 * stage, transforms, and drawing. children_ owns the children and stays sorted by z, then by
 * arrival, which insertion, drawing and sortedChildren() all rely on. Entering sets running_, and
 * the end of the transition sets entered_; addChild reads both to bring a late child to the state
 * of its parent. Hooks can change the tree while it is being walked, so the walks go over copies
 * and check each child's parent again. Timers and actions are passed on to the scheduler, through
 * schedEntry_ once the node has an entry.
 */
#include "engine/scene/Node.hpp"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <typeinfo>

#include "core/SchedulerEntry.hpp"
#include "engine/Engine.hpp"
#include "engine/actions/Action.hpp"
#include "engine/base/Log.hpp"
#include "engine/core/Scheduler.hpp"

namespace eng {

namespace {

// Arrival order of children among equal z; one counter for all parents (main thread only).
unsigned g_arrival = 0;

bool sortsBefore(const Node* a, const Node* b) {
    // A strict order with arrival as the tie-break, so siblings of equal z keep the order in which
    // they came.
    if (a->zOrder() != b->zOrder()) return a->zOrder() < b->zOrder();
    return a->arrivalOrder() < b->arrivalOrder();
}

// cos and sin of a clockwise angle in degrees, exact for the quarter turns.
void turn(float degrees, float& c, float& s) {
    // The angle is brought into 0 to 360 first: -90 becomes 270 and gives c = 0, s = -1, and 450
    // becomes 90. The exact cases avoid the tiny remainders that cos and sin leave at quarter
    // turns.
    double r = std::fmod(double(degrees), 360.0);
    if (r < 0) r += 360.0;
    if (r == 0) {
        c = 1, s = 0;
    } else if (r == 90) {
        c = 0, s = 1;
    } else if (r == 180) {
        c = -1, s = 0;
    } else if (r == 270) {
        c = 0, s = -1;
    } else {
        const double rad = r * std::numbers::pi / 180.0;
        c = float(std::cos(rad));
        s = float(std::sin(rad));
    }
}

std::string demangledName(const std::type_info& type) {
    int status = 0;
    // The demangler returns a malloc'd buffer, hence std::free as the deleter. If it fails, the
    // raw type name is used.
    std::unique_ptr<char, void (*)(void*)> text(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                std::free);
    std::string full = status == 0 && text ? text.get() : type.name();
    // Drop the namespaces of the outermost name ("eng::Sprite" -> "Sprite"), leaving
    // template arguments alone.
    size_t cut = 0;
    int depth = 0;
    for (size_t i = 0; i + 1 < full.size(); ++i) {
        // Only a "::" outside angle brackets moves the cut: "eng::Foo<a::B>" is cut at 5 and gives
        // "Foo<a::B>".
        if (full[i] == '<') ++depth;
        if (full[i] == '>') --depth;
        if (depth == 0 && full[i] == ':' && full[i + 1] == ':') cut = i + 2;
    }
    return full.substr(cut);
}

}  // namespace

Ptr<Node> Node::create() {
    return make<Node>();
}

Node::Node() = default;

Node::~Node() {
    // A child held by another Ptr outlives this node, so its parent pointer is cleared rather than
    // left dangling.
    for (auto& child : children_) child->parent_ = nullptr;
    if (schedEntry_) schedEntry_->owner->removeAll(this);
}

std::string Node::typeName() const {
    return demangledName(typeid(*this));
}

Scheduler* Node::scheduler() const {
    // A node with an entry stays with the scheduler that owns it; the current engine is asked only
    // when there is no entry yet. The result is null when there is no engine either.
    if (schedEntry_) return schedEntry_->owner;
    Engine* e = Engine::currentOrNull();
    return e ? &e->scheduler() : nullptr;
}

// --- tree -------------------------------------------------------------------------

Node* Node::addChild(const Ptr<Node>& child, int z, int tag) {
    if (!child) {
        log("addChild: the child is null");
        return nullptr;
    }
    if (child->parent_ || child.get() == this) {
        log("addChild: the %s already has a parent; remove it from there first", child->typeName().c_str());
        // The refused child is returned as well, unchanged, so a non-null result does not prove
        // that it was added here.
        return child.get();
    }
    child->z_ = z;
    child->tag_ = tag;
    // The fresh number is the highest so far, so among z values 0, 0, 5 a new child of z 0 is
    // inserted at index 2. The search needs children_ sorted, which is why z_ of a child in the
    // list must change through reorderChild.
    child->arrival_ = ++g_arrival;
    child->parent_ = this;
    // The newest child goes after every sibling of lower or equal z.
    auto at =
        std::upper_bound(children_.begin(), children_.end(), child.get(),
                         [](const Node* c, const Ptr<Node>& other) { return sortsBefore(c, other.get()); });
    children_.insert(at, child);
    sortedDirty_ = true;
    // The child is already in the list with its parent set when it enters, so its onEnter can use
    // the tree. Under a parent that is not running it waits for the parent's own onEnter.
    if (running_) {
        child->onEnter();
        // Added while this node is still entering (from an onEnter, or during the transition
        // that brings it in), the child hears of the finished entrance with its parent, once.
        if (entered_) child->onEnterTransitionDidFinish();
    }
    return child.get();
}

Node* Node::getChildByTag(int tag) const {
    for (const auto& child : children_)
        if (child->tag_ == tag) return child.get();
    return nullptr;
}

// Moves a child to a new z without making it leave the stage. It is taken out before z_ changes,
// because the search needs the remaining list sorted, and keep holds it alive meanwhile. The new
// arrival number puts it above its siblings of equal z, even when z is the same as before.
void Node::reorderChild(Node* child, int z) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [&](const Ptr<Node>& c) { return c.get() == child; });
    if (it == children_.end()) return;
    Ptr<Node> keep = std::move(*it);
    children_.erase(it);
    keep->z_ = z;
    keep->arrival_ = ++g_arrival;
    auto at =
        std::upper_bound(children_.begin(), children_.end(), keep.get(),
                         [](const Node* c, const Ptr<Node>& other) { return sortsBefore(c, other.get()); });
    children_.insert(at, std::move(keep));
    sortedDirty_ = true;
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == child) return detachChild(i, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag))
        removeChild(child, cleanup);
    else
        log("removeChildByTag: no child with tag %d", tag);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::detachChild(size_t index, bool cleanup) {
    // This reference keeps the child alive through its hooks and the erase below, even if a hook
    // removes it from the list.
    Ptr<Node> child = children_[index];
    if (child->running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    // Exit hooks and cleanup run while the child still has its parent, so they can reach the rest
    // of the tree.
    if (cleanup) child->cleanup();
    // The exit hooks may have changed the children; find it again.
    auto it = std::find(children_.begin(), children_.end(), child);
    // A hook has already removed the child, and that inner call did the remaining work.
    if (it == children_.end()) return;
    children_.erase(it);
    child->parent_ = nullptr;
    sortedDirty_ = true;
    Scheduler* s = scheduler();
    // While the scheduler defers releases it takes over this reference, so a child that removes
    // itself from its own timer or action is not destroyed under the running call.
    if (s && s->defersReleases()) s->releaseAfterStep(std::move(child));
}

void Node::removeAllChildren(bool cleanup) {
    // Only the children present now are removed. One that an exit hook adds is not in this copy
    // and stays in children_.
    std::vector<Ptr<Node>> leaving = children_;
    for (auto& child : leaving) {
        // An earlier child's hook may have detached this one already.
        if (child->parent_ != this) continue;
        if (child->running_) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup) child->cleanup();
    }
    std::erase_if(children_, [&](const Ptr<Node>& c) {
        if (std::find(leaving.begin(), leaving.end(), c) == leaving.end()) return false;
        c->parent_ = nullptr;
        return true;
    });
    sortedDirty_ = true;
    Scheduler* s = scheduler();
    if (s && s->defersReleases())
        for (auto& child : leaving) s->releaseAfterStep(std::move(child));
}

const std::vector<Node*>& Node::sortedChildren() const {
    // children_ is already in drawing order, so the cache is a plain copy of pointers. Each change
    // to the list must set sortedDirty_, or callers would get pointers to children that are gone.
    // The returned reference is refilled in place by the first call after a change.
    if (sortedDirty_) {
        sorted_.clear();
        sorted_.reserve(children_.size());
        for (const auto& c : children_) sorted_.push_back(c.get());
        sortedDirty_ = false;
    }
    return sorted_;
}

// --- stage --------------------------------------------------------------------------

void Node::onEnter() {
    // Marked running first, so that a child added by a child's onEnter enters as well.
    running_ = true;
    resumeSchedulerAndActions();
    // The copy holds up against changes made by the children's own onEnter. The parent test skips
    // a child removed meanwhile, and the running test one that was removed and added again, since
    // addChild has already entered it.
    std::vector<Ptr<Node>> entering = children_;
    for (auto& child : entering)
        if (child->parent_ == this && !child->running_) child->onEnter();
}

void Node::onEnterTransitionDidFinish() {
    // Set before the walk: a child added by one of these hooks is not in the copy below and gets
    // its notice from addChild instead, once.
    entered_ = true;
    std::vector<Ptr<Node>> list = children_;
    for (auto& child : list)
        if (child->parent_ == this) child->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    entered_ = false;
    std::vector<Ptr<Node>> list = children_;
    for (auto& child : list)
        if (child->parent_ == this) child->onExitTransitionDidStart();
}

void Node::onExit() {
    pauseSchedulerAndActions();
    // Cleared before the children leave, so a child added by one of their exit hooks is not
    // entered on a node that is leaving.
    running_ = false;
    entered_ = false;
    std::vector<Ptr<Node>> leaving = children_;
    for (auto& child : leaving)
        if (child->parent_ == this && child->running_) child->onExit();
}

// Drops the timers and actions of the whole subtree. Leaving the stage alone only pauses them, so
// a node removed without cleanup can carry on when it is added again.
void Node::cleanup() {
    if (schedEntry_) schedEntry_->owner->removeAll(this);
    std::vector<Ptr<Node>> list = children_;
    for (auto& child : list)
        if (child->parent_ == this) child->cleanup();
}

// --- spaces -------------------------------------------------------------------------

AffineTransform Node::nodeToParentTransform() const {
    float c, s;
    turn(rotation_, c, s);
    // Clockwise rotation in a y-up space, after the scale.
    AffineTransform t;
    // A point maps to x' = a*x + c*y + tx and y' = b*x + d*y + ty. At 90 degrees and scale 1 this
    // is a = 0, b = -1, c = 1, d = 0, so (1, 0) goes to (0, -1): right turns to down, which is
    // clockwise with y up.
    t.a = c * scaleX_;
    t.b = -s * scaleX_;
    t.c = s * scaleY_;
    t.d = c * scaleY_;
    // The anchor is the pivot of rotation and scale; it sits at the position, or, when the
    // anchor is ignored for positioning, where it lies with the bottom left at the position.
    const Point pivot{anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
    const Point placed = ignoreAnchor_ ? position_ + pivot : position_;
    // The translation is chosen so that the pivot lands on placed. With size 100 x 50, anchor 0.5,
    // scale 2 and position (200, 100), the pivot is (50, 25) and tx, ty are 100, 50. With the
    // anchor ignored, placed is (250, 125) and they are 150, 75.
    t.tx = placed.x - (t.a * pivot.x + t.c * pivot.y);
    t.ty = placed.y - (t.b * pivot.x + t.d * pivot.y);
    return t;
}

AffineTransform Node::nodeToWorldTransform() const {
    AffineTransform t = nodeToParentTransform();
    // Each parent is multiplied on the left, so the node's own transform applies first and the
    // root's last.
    for (const Node* p = parent_; p; p = p->parent_) t = p->nodeToParentTransform() * t;
    return t;
}

Rect Node::boundingBox() const {
    return nodeToParentTransform().apply(Rect(0, 0, contentSize_.width, contentSize_.height));
}

// --- actions ------------------------------------------------------------------------

Action* Node::runAction(const Ptr<Action>& action) {
    if (!action) {
        log("runAction: the action is null");
        return nullptr;
    }
    // Without a scheduler the action is not started, yet it is still returned.
    if (Scheduler* s = scheduler()) s->addAction(this, action);
    return action.get();
}

void Node::stopAllActions() {
    if (schedEntry_) schedEntry_->owner->removeAllActions(this);
}

void Node::stopAction(Action* action) {
    if (schedEntry_ && action) schedEntry_->owner->removeAction(this, action);
}

void Node::stopActionByTag(int tag) {
    if (Action* a = getActionByTag(tag)) stopAction(a);
}

Action* Node::getActionByTag(int tag) const {
    if (!schedEntry_) return nullptr;
    // Slots that are no longer live are passed over; among equal tags the first live one wins.
    for (auto& slot : schedEntry_->actions)
        if (slot.live() && slot.action->tag() == tag) return slot.action.get();
    return nullptr;
}

size_t Node::numberOfRunningActions() const {
    return schedEntry_ ? schedEntry_->owner->runningActionCount(this) : 0;
}

// --- scheduler ----------------------------------------------------------------------

void Node::scheduleUpdate() {
    if (Scheduler* s = scheduler()) s->scheduleUpdate(this);
}

void Node::unscheduleUpdate() {
    if (schedEntry_) schedEntry_->owner->unscheduleUpdate(this);
}

void Node::schedule(TimerKey key, std::function<void(Seconds)> fn, Seconds interval, unsigned repeat,
                    Seconds delay) {
    if (Scheduler* s = scheduler()) s->schedule(this, key, std::move(fn), interval, repeat, delay);
}

void Node::unschedule(TimerKey key) {
    if (schedEntry_) schedEntry_->owner->unschedule(this, key);
}

bool Node::isScheduled(TimerKey key) const {
    return schedEntry_ && schedEntry_->owner->isScheduled(this, key);
}

void Node::unscheduleAllSelectors() {
    if (schedEntry_) schedEntry_->owner->unscheduleAll(this);
}

void Node::pauseSchedulerAndActions() {
    // The flag is kept on the node as well, because there may be no entry yet to carry the paused
    // state.
    schedPaused_ = true;
    if (schedEntry_) schedEntry_->owner->setPaused(this, true);
}

void Node::resumeSchedulerAndActions() {
    schedPaused_ = false;
    if (schedEntry_) schedEntry_->owner->setPaused(this, false);
}

// --- drawing ------------------------------------------------------------------------

DrawState Node::childState(const DrawState& parentState) const {
    DrawState s;
    s.transform = parentState.transform * nodeToParentTransform();
    // Opacity multiplies down the tree: 128 under a parent state of 0.5 gives about 0.25.
    s.opacity = parentState.opacity * float(opacity_) / 255.0f;
    return s;
}

void Node::visit(Renderer& renderer, const DrawState& parentState) {
    if (!visible_) return;
    if (drawFilter_ && !filtering_) {
        const std::shared_ptr<DrawFilter> filter = drawFilter_;  // it may detach itself while drawing
        // The flag lets the filter call visit() on this same node to get the ordinary drawing;
        // without it that call would come back to the filter without end.
        filtering_ = true;
        filter->visit(*this, renderer, parentState);
        filtering_ = false;
        return;
    }
    const DrawState state = childState(parentState);
    // Indices: drawing must not change the tree, but a misbehaving draw() must not crash it.
    size_t i = 0;
    // As children_ is sorted by z, this loop stops at the first child of z 0 or more. With z
    // values -1, 0, 2 the first child is drawn behind the node's own picture and the other two
    // over it.
    for (; i < children_.size() && children_[i]->z_ < 0; ++i) children_[i]->visit(renderer, state);
    draw(renderer, state);
    for (; i < children_.size(); ++i) children_[i]->visit(renderer, state);
}

}  // namespace eng
