#pragma once
// Targeted single-touch dispatch. Handlers are ordered by priority (lower first; equal
// priorities in registration order). Touch-began answers whether the handler claims the
// touch; only a claimant gets moved and ended. A swallowing handler that claims a touch
// hides it from the handlers after it. Handlers added or removed during a dispatch take
// effect after it. Only the first finger is a touch; others are ignored until it lifts.
#include <vector>

#include "engine/base/Geometry.hpp"

namespace eng {

class Node;

struct Touch {
    int id = 0;
    Point location;       // design space, origin bottom left
    Point previous;       // location of the previous event of this touch
    Point start;          // location at touch-began
    Point locationInView() const { return location; }
};

class TouchDelegate {
public:
    virtual ~TouchDelegate() = default;
    virtual bool onTouchBegan(const Touch& touch) = 0;
    virtual void onTouchMoved(const Touch& touch) {}
    virtual void onTouchEnded(const Touch& touch) {}
    virtual void onTouchCancelled(const Touch& touch) { onTouchEnded(touch); }
};

class TouchDispatcher {
public:
    static constexpr int kMenuPriority = -128;

    // Registering a delegate again registers it anew (new place among equal priorities).
    void addTargetedDelegate(TouchDelegate* delegate, int priority, bool swallows);
    // Drops the delegate and the touches it claimed.
    void removeDelegate(TouchDelegate* delegate);
    void removeAll();
    bool hasDelegate(const TouchDelegate* delegate) const;

    // Events from the host, in design space.
    void touchBegan(int id, Point location);
    void touchMoved(int id, Point location);
    void touchEnded(int id, Point location);
    void touchCancelled(int id, Point location);

    // While disabled (a transition runs) events are dropped.
    void setDispatchEnabled(bool enabled) { enabled_ = enabled; }
    bool isDispatchEnabled() const { return enabled_; }

private:
    struct Handler {
        TouchDelegate* delegate;
        int priority;
        bool swallows;
        unsigned long order;
        bool claimed = false;
        bool removed = false;
    };
    enum class Phase { Moved, Ended, Cancelled };
    void dispatchClaimed(Phase phase);
    void applyPending();

    std::vector<Handler> handlers_;
    std::vector<Handler> pendingAdds_;
    std::vector<TouchDelegate*> pendingRemovals_;
    unsigned long nextOrder_ = 0;
    bool dispatching_ = false;
    bool enabled_ = true;
    bool active_ = false;
    Touch touch_;
};

// Back-key delivery to the layers that enabled it, in the order they enabled it.
class KeypadDelegate {
public:
    virtual ~KeypadDelegate() = default;
    virtual void keyBackClicked() = 0;
};

class KeypadDispatcher {
public:
    void add(KeypadDelegate* d);
    void remove(KeypadDelegate* d);
    void backClicked();

private:
    std::vector<KeypadDelegate*> delegates_;
};

}  // namespace eng
