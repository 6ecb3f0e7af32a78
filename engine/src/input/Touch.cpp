#include "engine/input/Touch.hpp"

#include <algorithm>
#include <optional>

#include "engine/Engine.hpp"

namespace eng {

namespace {
// While a handler runs, a node it removes (its own, say) stays alive until the handler has
// returned, as during a scheduler step.
class ReleaseGuard {
  public:
    ReleaseGuard() {
        if (Engine* e = Engine::currentOrNull()) hold_.emplace(e->scheduler());
    }

  private:
    std::optional<Scheduler::ReleaseHold> hold_;
};
}  // namespace

// --- TouchDispatcher -----------------------------------------------------------------

void TouchDispatcher::insert(const Handler& handler) {
    // Sorted by priority; a newcomer goes after every handler of equal priority.
    auto at = std::upper_bound(handlers_.begin(), handlers_.end(), handler.priority,
                               [](int priority, const Handler& h) { return priority < h.priority; });
    handlers_.insert(at, handler);
}

void TouchDispatcher::addTargetedDelegate(TouchDelegate* delegate, int priority, bool swallows) {
    if (!delegate) return;
    removeDelegate(delegate);
    Handler handler{delegate, priority, swallows, nextOrder_++};
    if (dispatchDepth_ > 0)
        pendingAdds_.push_back(handler);
    else
        insert(handler);
}

void TouchDispatcher::removeDelegate(TouchDelegate* delegate) {
    std::erase_if(pendingAdds_, [delegate](const Handler& h) { return h.delegate == delegate; });
    if (dispatchDepth_ > 0) {
        // The walk in progress indexes handlers_: mark now, compact when it is over.
        for (auto& h : handlers_)
            if (h.delegate == delegate) h.removed = true, h.claimed = false;
    } else {
        std::erase_if(handlers_, [delegate](const Handler& h) { return h.delegate == delegate; });
    }
}

void TouchDispatcher::removeAll() {
    pendingAdds_.clear();
    if (dispatchDepth_ > 0) {
        for (auto& h : handlers_) h.removed = true, h.claimed = false;
    } else {
        handlers_.clear();
    }
}

bool TouchDispatcher::hasDelegate(const TouchDelegate* delegate) const {
    auto is = [delegate](const Handler& h) { return h.delegate == delegate && !h.removed; };
    return std::any_of(handlers_.begin(), handlers_.end(), is) ||
           std::any_of(pendingAdds_.begin(), pendingAdds_.end(), is);
}

size_t TouchDispatcher::delegateCount() const {
    auto live =
        std::count_if(handlers_.begin(), handlers_.end(), [](const Handler& h) { return !h.removed; });
    return size_t(live) + pendingAdds_.size();
}

void TouchDispatcher::applyPending() {
    if (dispatchDepth_ > 0) return;
    std::erase_if(handlers_, [](const Handler& h) { return h.removed; });
    auto adds = std::move(pendingAdds_);
    pendingAdds_.clear();
    for (const auto& h : adds) insert(h);
}

void TouchDispatcher::dropClaims() {
    for (auto& h : handlers_) h.claimed = false;
}

void TouchDispatcher::dispatchBegan() {
    ReleaseGuard guard;
    ++dispatchDepth_;
    // handlers_ does not grow while dispatchDepth_ > 0, so indices stay valid.
    for (size_t i = 0; i < handlers_.size(); ++i) {
        if (handlers_[i].removed) continue;
        const bool swallows = handlers_[i].swallows;
        const bool claimed = handlers_[i].delegate->onTouchBegan(touch_);
        if (!claimed) continue;
        // A handler that switched itself off while claiming keeps nothing (no moved / ended),
        // but the touch it took is still hidden from the handlers after it when it swallows.
        if (!handlers_[i].removed) handlers_[i].claimed = true;
        if (swallows) break;
    }
    --dispatchDepth_;
    applyPending();
}

void TouchDispatcher::dispatchClaimed(Phase phase) {
    ReleaseGuard guard;
    ++dispatchDepth_;
    for (size_t i = 0; i < handlers_.size(); ++i) {
        Handler& h = handlers_[i];
        if (h.removed || !h.claimed) continue;
        TouchDelegate* delegate = h.delegate;
        // The touch is over for this handler before its ended runs, so that anything it
        // does from there (switching itself off and on again, say) starts from a clean state.
        if (phase != Phase::Moved) h.claimed = false;
        switch (phase) {
            case Phase::Moved:
                delegate->onTouchMoved(touch_);
                break;
            case Phase::Ended:
                delegate->onTouchEnded(touch_);
                break;
            case Phase::Cancelled:
                delegate->onTouchCancelled(touch_);
                break;
        }
    }
    --dispatchDepth_;
    applyPending();
}

void TouchDispatcher::touchBegan(int id, Point location) {
    if (active_) {
        if (id != touch_.id) return;  // a second finger
        // The same finger again: its lift was lost on the way. Close the old touch first.
        touchCancelled(id, touch_.location);
    }
    active_ = true;
    touch_ = Touch{id, location, location, location};
    dropClaims();
    if (!enabled_) return;
    dispatchBegan();
}

void TouchDispatcher::touchMoved(int id, Point location) {
    if (!active_ || id != touch_.id) return;
    touch_.previous = touch_.location;
    touch_.location = location;
    if (!enabled_) return;
    dispatchClaimed(Phase::Moved);
}

void TouchDispatcher::touchEnded(int id, Point location) {
    if (!active_ || id != touch_.id) return;
    touch_.previous = touch_.location;
    touch_.location = location;
    active_ = false;
    if (enabled_) dispatchClaimed(Phase::Ended);
    dropClaims();
}

void TouchDispatcher::touchCancelled(int id, Point location) {
    if (!active_ || id != touch_.id) return;
    touch_.previous = touch_.location;
    touch_.location = location;
    active_ = false;
    if (enabled_) dispatchClaimed(Phase::Cancelled);
    dropClaims();
}

// --- KeypadDispatcher ----------------------------------------------------------------

bool KeypadDispatcher::has(const KeypadDelegate* d) const {
    return d && (std::find(delegates_.begin(), delegates_.end(), d) != delegates_.end() ||
                 std::find(pendingAdds_.begin(), pendingAdds_.end(), d) != pendingAdds_.end());
}

void KeypadDispatcher::add(KeypadDelegate* d) {
    if (!d || has(d)) return;
    if (dispatchDepth_ > 0)
        pendingAdds_.push_back(d);
    else
        delegates_.push_back(d);
}

void KeypadDispatcher::remove(KeypadDelegate* d) {
    std::erase(pendingAdds_, d);
    if (dispatchDepth_ > 0)
        std::replace(delegates_.begin(), delegates_.end(), d, static_cast<KeypadDelegate*>(nullptr));
    else
        std::erase(delegates_, d);
}

void KeypadDispatcher::backClicked() {
    if (!enabled_) return;
    ReleaseGuard guard;
    ++dispatchDepth_;
    for (size_t i = 0; i < delegates_.size(); ++i)
        if (KeypadDelegate* d = delegates_[i]) d->keyBackClicked();
    --dispatchDepth_;
    if (dispatchDepth_ > 0) return;
    std::erase(delegates_, nullptr);
    for (KeypadDelegate* d : pendingAdds_) delegates_.push_back(d);
    pendingAdds_.clear();
}

}  // namespace eng
