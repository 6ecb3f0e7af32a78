#pragma once
// Targeted single-touch dispatch. Handlers are ordered by priority (lower first; equal
// priorities in registration order). Touch-began answers whether the handler claims the
// touch; only a claimant gets moved and ended. A swallowing handler that claims a touch
// hides it from the handlers after it. Handlers added during a dispatch take part from the
// next event on; a handler removed during a dispatch is never called again (it may already
// be gone) and leaves the list once the dispatch is over. Only the first finger is a touch;
// others are ignored until it lifts.
//
// Frame by frame, for one handler H that claims on began:
//   began on H          -> H.onTouchBegan answers true, H now holds the touch
//   moved               -> H.onTouchMoved
//   H switched off      -> H forgets the touch: no moved / ended follows
//   ended               -> H.onTouchEnded (only while H still holds it), the touch is over
//   a second finger     -> nothing, until the first one lifts
#include <vector>

#include "engine/base/Geometry.hpp"

namespace eng {

class Node;

struct Touch {
    int id = 0;
    Point location;  // design space, origin bottom left
    Point previous;  // location of the previous event of this touch
    Point start;     // location at touch-began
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

    // The delegate is borrowed: it must remove itself before it is destroyed (layers and
    // menus do so when they leave the stage). Registering a delegate again registers it
    // anew (new place among equal priorities, claimed touch dropped).
    void addTargetedDelegate(TouchDelegate* delegate, int priority, bool swallows);
    // Drops the delegate and the touch it claimed.
    void removeDelegate(TouchDelegate* delegate);
    void removeAll();
    bool hasDelegate(const TouchDelegate* delegate) const;
    // Handlers registered now (pending additions included), for tests and dumps.
    size_t delegateCount() const;

    // Events from the host, in design space.
    void touchBegan(int id, Point location);
    void touchMoved(int id, Point location);
    void touchEnded(int id, Point location);
    void touchCancelled(int id, Point location);
    // Whether a finger is down (the first one, the only one that counts).
    bool isTouchActive() const { return active_; }

    // While disabled (a transition runs) events reach no handler; the finger is still
    // followed, so a touch that began while disabled stays unseen until it lifts.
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
    void dispatchBegan();
    void dispatchClaimed(Phase phase);
    void insert(const Handler& handler);
    void applyPending();
    void dropClaims();

    std::vector<Handler> handlers_;
    std::vector<Handler> pendingAdds_;
    unsigned long nextOrder_ = 0;
    int dispatchDepth_ = 0;
    bool enabled_ = true;
    bool active_ = false;
    Touch touch_;
};

// Back-key delivery to the layers that enabled it, in the order they enabled it. Delegates
// are borrowed, like touch delegates; the same rules apply to changes during a delivery.
class KeypadDelegate {
  public:
    virtual ~KeypadDelegate() = default;
    virtual void keyBackClicked() = 0;
};

class KeypadDispatcher {
  public:
    // Adding a delegate that is already there changes nothing.
    void add(KeypadDelegate* d);
    void remove(KeypadDelegate* d);
    bool has(const KeypadDelegate* d) const;
    void backClicked();

    // While disabled (a transition runs) the back key is dropped.
    void setDispatchEnabled(bool enabled) { enabled_ = enabled; }
    bool isDispatchEnabled() const { return enabled_; }

  private:
    std::vector<KeypadDelegate*> delegates_;  // null: removed during a delivery
    std::vector<KeypadDelegate*> pendingAdds_;
    int dispatchDepth_ = 0;
    bool enabled_ = true;
};

}  // namespace eng
