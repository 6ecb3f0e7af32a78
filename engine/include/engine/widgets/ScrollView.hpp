#pragma once
// A window onto a larger content that the reader drags. The scroll view's own box is its
// view (view size, origin at the node's bottom left); the content is one container node,
// whose position is the content offset (its anchor is set to (0, 0), so the offset is the
// content's bottom left corner in the view's space). Drawing is clipped to the view.
//
// Scroll limits: the content can be moved until each of its edges meets the same edge of
// the visible part of the view, i.e. the view rectangle cut to the window (a view that
// reaches below the screen scrolls as if it ended at the screen's edge), and no further.
// Content smaller than the visible part rests against its top (y) and left (x) edges.
// While dragging the content may go past a limit with resistance; when released it
// glides on with its release speed (inertia), slows down, and bounces back to the limit
// it passed. setContentOffset() without animation places the content anywhere.
//
// Touch: while on the stage and visible the view has its own targeted handler at
// kDefaultTouchPriority (0) unless setTouchPriority() chose another; it does not swallow,
// so handlers after it (a screen's layer at the same priority) see the same touch. It
// claims touches that begin inside the visible part of the view. A touch that ends
// without having moved more than kClickSlop design units is a click.
#include "engine/base/Time.hpp"
#include "engine/input/Touch.hpp"
#include "engine/scene/Node.hpp"

namespace eng {

class ScrollView;

// What a scroll view tells about itself. All calls on the main thread.
class ScrollViewDelegate {
  public:
    virtual ~ScrollViewDelegate() = default;
    // The content offset changed (drag, inertia, bounce, animation or setContentOffset).
    virtual void scrollViewDidScroll(ScrollView* view) {}
    // The zoom scale changed.
    virtual void scrollViewDidZoom(ScrollView* view) {}
    // A touch ended without dragging; `point` is where, in the container's own space.
    virtual void scrollViewDidClick(ScrollView* view, Point point) {}
};

enum class ScrollDirection { None, Horizontal, Vertical, Both };

class ScrollView : public Node, public TouchDelegate {
  public:
    static constexpr int kDefaultTouchPriority = 0;
    static constexpr float kClickSlop = 7.0f;
    // Length of an animated setContentOffset and of the bounce back to a limit.
    static constexpr double kAnimationSeconds = 0.15;

    // A null container gives an empty node as container.
    static Ptr<ScrollView> create(Size viewSize, const Ptr<Node>& container = nullptr);
    ScrollView();
    ~ScrollView() override;
    bool initWithViewSize(Size viewSize, const Ptr<Node>& container);

    void setViewSize(Size size);
    Size viewSize() const { return viewSize_; }
    // The size of what scrolls, in the view's space (before zooming). Until it is set for
    // the current container, the container's scaled size counts. Node::contentSize() stays
    // the view size.
    void setContentSize(Size size) override;
    Size scrollContentSize() const;

    // Replaces the container (the old one is removed with clean-up). The new one keeps its
    // position, which becomes the content offset; its anchor becomes (0, 0). A content size
    // set before belonged to the old container: from now on the new one's scaled size
    // counts, so the view scrolls over the whole of what it now holds.
    void setContainer(const Ptr<Node>& container);
    Node* container() const { return container_; }

    // Moves the content; animated over kAnimationSeconds, or at once.
    void setContentOffset(Point offset, bool animated = false);
    void setContentOffsetInDuration(Point offset, Seconds duration);
    Point contentOffset() const;
    // The offsets the limits allow (see above).
    Point minContainerOffset() const;
    Point maxContainerOffset() const;

    void setDirection(ScrollDirection direction) { direction_ = direction; }
    ScrollDirection direction() const { return direction_; }
    // Borrowed; it must outlive the view or be reset to null first.
    void setDelegate(ScrollViewDelegate* delegate) { delegate_ = delegate; }
    ScrollViewDelegate* delegate() const { return delegate_; }
    // Without bouncing the content never goes past a limit, not even while dragging.
    void setBounceable(bool bounceable) { bounceable_ = bounceable; }
    bool isBounceable() const { return bounceable_; }

    // Scales the container by `scale` (1 = as it was when it became the container),
    // keeping the centre of the visible part in place. Clamped to the min / max zoom
    // (0.5-2 by default); applied at once, also when `animated`.
    void setZoomScale(float scale, bool animated = false);
    float zoomScale() const { return zoom_; }
    void setMinMaxZoom(float minScale, float maxScale);

    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    void setTouchPriority(int priority);
    int touchPriority() const { return priority_; }
    bool isDragging() const { return dragging_; }
    // Gliding or bouncing after a release, or animating an offset.
    bool isMoving() const;
    // The visible part of the view, in the view's own space.
    Rect visibleRect() const;

    bool onTouchBegan(const Touch& touch) override;
    void onTouchMoved(const Touch& touch) override;
    void onTouchEnded(const Touch& touch) override;
    void onTouchCancelled(const Touch& touch) override;

    void onEnter() override;
    void onExit() override;
    void update(Seconds dt) override;
    void visit(Renderer& renderer, const DrawState& parentState) override;

  private:
    void registerTouch();
    void unregisterTouch();
    void moveContentTo(Point offset);  // sets the offset and tells the delegate
    Point clampToLimits(Point offset) const;
    Point extent() const;
    Point axisMask() const;
    void startAnimation(Point to, double seconds);
    void endDrag(bool glide);
    double now() const;

    Size viewSize_;
    Size content_;
    bool contentSet_ = false;
    Node* container_ = nullptr;
    ScrollViewDelegate* delegate_ = nullptr;
    ScrollDirection direction_ = ScrollDirection::Both;
    bool bounceable_ = true, touchEnabled_ = true, registered_ = false;
    int priority_ = kDefaultTouchPriority;
    float zoom_ = 1, minZoom_ = 0.5f, maxZoom_ = 2;
    Point baseScale_{1, 1};

    // dragging
    bool tracking_ = false, dragging_ = false;
    bool interrupted_ = false;  // the touch stopped a glide or an animation
    Point touchStart_, lastTouch_;
    struct Sample {
        double time;
        Point location;
    };
    Sample samples_[8]{};
    int sampleCount_ = 0;

    // gliding and animation
    Point velocity_;  // view units per second
    bool gliding_ = false;
    bool animating_ = false;
    Point animFrom_, animTo_;
    double animElapsed_ = 0, animDuration_ = 0;
};

}  // namespace eng
