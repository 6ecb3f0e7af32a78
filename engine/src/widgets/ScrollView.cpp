/*
 * Shows a container node through a clipped window and lets it be dragged, thrown and zoomed.
 * Drags, animations and glides each work out a new container position and apply it through
 * moveContentTo, which tells the delegate. On release, endDrag turns the recent touch samples into
 * a glide or sends the content back inside its limits, and update carries either on frame by
 * frame. The limits are worked out anew from the visible part of the view and the content's extent
 * when they are needed, so they follow changes of zoom and size.
 */
#include "engine/widgets/ScrollView.hpp"

#include <algorithm>
#include <cmath>

#include "engine/Engine.hpp"
#include "engine/base/Log.hpp"
#include "engine/render/Renderer.hpp"

namespace eng {

namespace {

// Release speeds are measured over the touch samples of this last stretch of time.
constexpr double kVelocityWindow = 0.1;
// Gliding loses this share of its speed per 1/60 s, much more while past a limit.
constexpr double kGlideKeep = 0.95;
constexpr double kOvershootKeep = 0.6;
// Below this speed (view units per second) gliding stops.
constexpr float kMinGlideSpeed = 10.0f;
// Share of a drag that moves the content while it is past a limit.
constexpr float kOvershootResistance = 0.5f;

// Rectangles that only touch count as apart and give an empty Rect, so callers need to test just
// the size.
Rect intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.minX(), b.minX()), x1 = std::min(a.maxX(), b.maxX());
    const float y0 = std::max(a.minY(), b.minY()), y1 = std::min(a.maxY(), b.maxY());
    if (x1 <= x0 || y1 <= y0) return Rect();
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

// A hidden ancestor hides the view although its own flag is still set, so the whole chain of
// parents is checked.
bool visibleOnStage(const Node* n) {
    for (; n; n = n->parent())
        if (!n->isVisible()) return false;
    return true;
}

}  // namespace

Ptr<ScrollView> ScrollView::create(Size viewSize, const Ptr<Node>& container) {
    Ptr<ScrollView> view = make<ScrollView>();
    if (!view->initWithViewSize(viewSize, container)) return nullptr;
    return view;
}

ScrollView::ScrollView() = default;

ScrollView::~ScrollView() {
    unregisterTouch();
}

bool ScrollView::initWithViewSize(Size viewSize, const Ptr<Node>& container) {
    setViewSize(viewSize);
    setContainer(container ? container : Node::create());
    scheduleUpdate();
    return true;
}

// The explicit Node:: call is needed because setContentSize in this class sets the size of the
// scrolled content, not of the window.
void ScrollView::setViewSize(Size size) {
    viewSize_ = size;
    Node::setContentSize(size);
}

void ScrollView::setContentSize(Size size) {
    content_ = size;
    contentSet_ = true;
}

Size ScrollView::scrollContentSize() const {
    if (contentSet_) return content_;
    if (!container_) return Size();
    const Size s = container_->contentSize();
    return Size(s.width * std::abs(container_->scaleX()), s.height * std::abs(container_->scaleY()));
}

// A size set by hand is unscaled and is multiplied by zoom_ here. A measured size already contains
// the container's scale and must not be scaled twice.
Point ScrollView::extent() const {
    if (!contentSet_) {
        const Size s = scrollContentSize();
        return {s.width, s.height};
    }
    return {content_.width * zoom_, content_.height * zoom_};
}

// Null and the present container are ignored, and a container that has a parent is refused, which
// leaves the old one in place. A new container resets the zoom, drops a content size set by hand
// and stops any motion.
void ScrollView::setContainer(const Ptr<Node>& container) {
    if (!container || container.get() == container_) return;
    if (container->parent()) {
        log("ScrollView: the new container already has a parent; remove it from there first");
        return;
    }
    if (container_) removeChild(container_, true);
    container_ = container.get();
    container_->ignoreAnchorPointForPosition(false);
    // With this anchor the container's position is the lower left corner of the content, which the
    // limit formulas rely on.
    container_->setAnchorPoint({0, 0});
    addChild(container);
    // The scale the container arrives with counts as zoom 1; setZoomScale multiplies by it.
    baseScale_ = {container_->scaleX(), container_->scaleY()};
    zoom_ = 1;
    contentSet_ = false;
    gliding_ = animating_ = false;
}

Point ScrollView::contentOffset() const {
    return container_ ? container_->position() : Point();
}

// Finds the part of the view inside the window by cutting in world space and converting back. When
// nothing is on screen the whole view is returned, so the limits are still computed from a usable
// area.
Rect ScrollView::visibleRect() const {
    const Rect view(0, 0, viewSize_.width, viewSize_.height);
    const Engine* engine = Engine::currentOrNull();
    if (!engine) return view;
    const Size win = const_cast<Engine*>(engine)->director().winSize();
    const AffineTransform toWorld = nodeToWorldTransform();
    const Rect onScreen = intersect(toWorld.apply(view), Rect(0, 0, win.width, win.height));
    if (onScreen.size.width <= 0 || onScreen.size.height <= 0) return view;
    const Rect back = intersect(toWorld.inverted().apply(onScreen), view);
    return back.size.width > 0 && back.size.height > 0 ? back : view;
}

// Here the content's right and top edges meet those of the visible part: a width of 100 showing
// content 300 wide gives x = -200. For content 60 wide the difference is +40, so the left edge is
// used instead and equals the maximum, which pins the content there.
Point ScrollView::minContainerOffset() const {
    const Rect vis = visibleRect();
    const Point e = extent();
    const float minX = vis.maxX() - e.x, minY = vis.maxY() - e.y;
    return {std::min(minX, vis.minX()), minY};
}

Point ScrollView::maxContainerOffset() const {
    const Rect vis = visibleRect();
    const Point e = extent();
    // Content smaller than the visible part rests against the top (and the left edge).
    return {vis.minX(), std::max(vis.minY(), vis.maxY() - e.y)};
}

Point ScrollView::axisMask() const {
    switch (direction_) {
        case ScrollDirection::None:
            return {0, 0};
        case ScrollDirection::Horizontal:
            return {1, 0};
        case ScrollDirection::Vertical:
            return {0, 1};
        case ScrollDirection::Both:
            break;
    }
    return {1, 1};
}

// std::clamp requires lo <= hi, and the min and max in the two limit methods ensure it. An axis
// that does not scroll keeps its value.
Point ScrollView::clampToLimits(Point p) const {
    const Point lo = minContainerOffset(), hi = maxContainerOffset(), mask = axisMask();
    if (mask.x != 0) p.x = std::clamp(p.x, lo.x, hi.x);
    if (mask.y != 0) p.y = std::clamp(p.y, lo.y, hi.y);
    return p;
}

// An unchanged position returns early, so the delegate hears of real movement only.
void ScrollView::moveContentTo(Point offset) {
    if (!container_ || container_->position() == offset) return;
    container_->setPosition(offset);
    if (delegate_) delegate_->scrollViewDidScroll(this);
}

// Ends any glide or animation. A bounceable view takes the offset as given, even past the limits.
void ScrollView::setContentOffset(Point offset, bool animated) {
    if (animated) {
        setContentOffsetInDuration(offset, Seconds(kAnimationSeconds));
        return;
    }
    gliding_ = animating_ = false;
    moveContentTo(bounceable_ ? offset : clampToLimits(offset));
}

void ScrollView::setContentOffsetInDuration(Point offset, Seconds duration) {
    gliding_ = false;
    startAnimation(bounceable_ ? offset : clampToLimits(offset), duration.count());
}

// Starts from the present offset, so it can take over from an animation that is still running. A
// duration of zero or less moves the content at once.
void ScrollView::startAnimation(Point to, double seconds) {
    if (seconds <= 0) {
        animating_ = false;
        moveContentTo(to);
        return;
    }
    animFrom_ = contentOffset();
    animTo_ = to;
    animElapsed_ = 0;
    animDuration_ = seconds;
    animating_ = true;
}

bool ScrollView::isMoving() const {
    return gliding_ || animating_;
}

void ScrollView::setZoomScale(float scale, bool animated) {
    if (!container_) return;
    scale = std::clamp(scale, minZoom_, maxZoom_);
    if (scale == zoom_) return;
    // The content point at the centre of the visible part stays there.
    const Rect vis = visibleRect();
    const Point centre(vis.midX(), vis.midY());
    const Point offset = contentOffset();
    const float k = scale / zoom_;
    zoom_ = scale;
    container_->setScaleX(baseScale_.x * scale);
    container_->setScaleY(baseScale_.y * scale);
    // The distance from the container's origin to the centre grows by k. With centre 50, offset
    // -100 and k 2, the distance 150 becomes 300 and the new offset is -250, so the same content
    // point is still at 50.
    moveContentTo(centre - (centre - offset) * k);
    if (delegate_) delegate_->scrollViewDidZoom(this);
}

// Takes the two bounds in either order. The floor of 0.01 keeps the zoom above zero, since
// setZoomScale divides by it.
void ScrollView::setMinMaxZoom(float minScale, float maxScale) {
    minZoom_ = std::max(0.01f, std::min(minScale, maxScale));
    maxZoom_ = std::max(minZoom_, std::max(minScale, maxScale));
}

// --- touch ------------------------------------------------------------------------

void ScrollView::setTouchEnabled(bool enabled) {
    touchEnabled_ = enabled;
    if (enabled) {
        registerTouch();
    } else {
        unregisterTouch();
    }
}

// The priority is passed on only at registration, so a registered view is taken off and put back.
// This also ends a touch in progress.
void ScrollView::setTouchPriority(int priority) {
    priority_ = priority;
    if (registered_) {
        unregisterTouch();
        registerTouch();
    }
}

// Called both when touch is enabled and when the view enters the stage; it acts once both
// conditions hold, and registered_ prevents a second registration.
void ScrollView::registerTouch() {
    if (!touchEnabled_ || registered_ || !isRunning() || !Engine::currentOrNull()) return;
    Engine::current().touch().addTargetedDelegate(this, priority_, false);
    registered_ = true;
}

// The destructor calls this too, so that the touch dispatcher does not keep a pointer to a dead
// view. The engine may be gone by then, hence the null test.
void ScrollView::unregisterTouch() {
    tracking_ = dragging_ = false;
    if (!registered_) return;
    registered_ = false;
    if (Engine* e = Engine::currentOrNull()) e->touch().removeDelegate(this);
}

double ScrollView::now() const {
    Engine* e = Engine::currentOrNull();
    return e ? e->director().totalTime().count() : 0.0;
}

// Claims a touch only on the visible part of the view and stops any motion. interrupted_ records
// that there was one, because onTouchEnded sends the content home only after a tap that cut a
// motion short.
bool ScrollView::onTouchBegan(const Touch& touch) {
    if (!container_ || !visibleOnStage(this)) return false;
    if (!visibleRect().containsPoint(convertToNodeSpace(touch.location))) return false;
    tracking_ = true;
    dragging_ = false;
    // A finger on the content holds it where it is.
    interrupted_ = gliding_ || animating_;
    gliding_ = animating_ = false;
    touchStart_ = lastTouch_ = touch.location;
    samples_[0] = {now(), touch.location};
    sampleCount_ = 1;
    return true;
}

void ScrollView::onTouchMoved(const Touch& touch) {
    if (!tracking_ || !container_) return;
    if (!dragging_) {
        // Up to this distance the touch still counts as a tap. lastTouch_ is not moved meanwhile,
        // so the first drag step includes the distance covered so far.
        if ((touch.location - touchStart_).length() <= kClickSlop) return;
        dragging_ = true;
    }
    const AffineTransform toLocal = worldToNodeTransform();
    // Both points are converted before subtracting, so the delta is in the view's own units, like
    // the container's position.
    Point delta = toLocal.apply(touch.location) - toLocal.apply(lastTouch_);
    const Point mask = axisMask();
    delta = {delta.x * mask.x, delta.y * mask.y};
    const Point cur = contentOffset();
    Point next = cur + delta;
    if (bounceable_) {
        // Moving further past a limit, the content follows the finger only part of the way;
        // back towards the limits it follows freely.
        const Point lo = minContainerOffset(), hi = maxContainerOffset();
        // Splits the step at the limit. With at -10, d 30 and high 0, the first 10 are free and
        // the other 20 count half, which gives 10 and not 20. Past the limit already, free is 0
        // and the whole step is halved.
        auto resist = [](float at, float d, float low, float high) {
            if ((d < 0 && at + d < low) || (d > 0 && at + d > high)) {
                const float limit = d < 0 ? low : high;
                const float free = (d < 0 ? std::min(0.0f, limit - at) : std::max(0.0f, limit - at));
                const float beyond = d - free;  // the part that goes past the limit
                return at + free + beyond * kOvershootResistance;
            }
            return at + d;
        };
        next = {resist(cur.x, delta.x, lo.x, hi.x), resist(cur.y, delta.y, lo.y, hi.y)};
    } else {
        next = clampToLimits(next);
    }
    moveContentTo(next);
    lastTouch_ = touch.location;
    if (sampleCount_ == int(std::size(samples_))) {
        // A full buffer drops its oldest sample, so the latest ones are there on release.
        std::move(samples_ + 1, samples_ + sampleCount_, samples_);
        --sampleCount_;
    }
    samples_[sampleCount_++] = {now(), touch.location};
}

void ScrollView::onTouchEnded(const Touch& touch) {
    if (!tracking_) return;
    tracking_ = false;
    if (!dragging_) {
        // The click is given in the container's own space, so offset and zoom are already taken
        // out.
        if (delegate_ && container_)
            delegate_->scrollViewDidClick(this, container_->convertToNodeSpace(touch.location));
        // A tap that stopped a glide or bounce must not leave the content past a limit.
        const Point offset = contentOffset(), home = clampToLimits(offset);
        if (!(home == offset) && interrupted_) startAnimation(home, kAnimationSeconds);
        return;
    }
    endDrag(true);
}

void ScrollView::onTouchCancelled(const Touch& touch) {
    if (!tracking_) return;
    tracking_ = false;
    // A cancelled drag does not glide, but endDrag still brings the content back inside its
    // limits.
    if (dragging_) endDrag(false);
}

void ScrollView::endDrag(bool glide) {
    dragging_ = false;
    velocity_ = {};
    const double t = now();
    if (glide && sampleCount_ >= 2) {
        // The oldest sample within the window before release gives the release speed.
        const Sample& last = samples_[sampleCount_ - 1];
        int first = sampleCount_ - 1;
        while (first > 0 && t - samples_[first - 1].time <= kVelocityWindow + kTimeEpsilon) --first;
        // Measured up to the release, not to the last sample, so resting the finger lowers the
        // speed: 30 units since a sample taken 0.08 s ago give 375 per second. After a rest longer
        // than the window, first stays at the last sample and the speed is 0.
        const double span = t - samples_[first].time;
        if (first < sampleCount_ - 1 && span > kTimeEpsilon) {
            const AffineTransform toLocal = worldToNodeTransform();
            const Point d = toLocal.apply(last.location) - toLocal.apply(samples_[first].location);
            const Point mask = axisMask();
            velocity_ = {float(d.x / span) * mask.x, float(d.y / span) * mask.y};
        }
    }
    if (velocity_.length() >= kMinGlideSpeed) {
        gliding_ = true;
        return;
    }
    const Point offset = contentOffset(), home = clampToLimits(offset);
    if (!(home == offset)) startAnimation(home, kAnimationSeconds);
}

// A finger on the content suspends all motion, and an animation takes precedence over a glide.
void ScrollView::update(Seconds frame) {
    const float dt = float(frame.count());
    if (tracking_ || !container_) return;
    if (animating_) {
        animElapsed_ += dt;
        const double k = animDuration_ > 0 ? std::min(1.0, animElapsed_ / animDuration_) : 1.0;
        const float eased = float(1 - (1 - k) * (1 - k));  // ease out
        // The last step uses animTo_ itself, so rounding cannot leave the content just beside its
        // target.
        moveContentTo(k >= 1 ? animTo_ : animFrom_ + (animTo_ - animFrom_) * eased);
        if (k >= 1) animating_ = false;
        return;
    }
    if (!gliding_) return;
    Point next = contentOffset() + velocity_ * dt;
    const Point lo = minContainerOffset(), hi = maxContainerOffset();
    if (!bounceable_) {
        const Point clamped = clampToLimits(next);
        // Only the axis that met its limit stops; the other glides on.
        if (clamped.x != next.x) velocity_.x = 0;
        if (clamped.y != next.y) velocity_.y = 0;
        next = clamped;
    }
    moveContentTo(next);
    const bool past = next.x < lo.x || next.x > hi.x || next.y < lo.y || next.y > hi.y;
    const double frames = double(dt) * 60.0;
    // The factors apply per 1/60 s, so they are raised to the number of such steps in the frame. A
    // frame of 1/30 s keeps 0.95 squared, or 0.9025, and the glide slows alike at different frame
    // rates.
    velocity_ = velocity_ * float(std::pow(past ? kOvershootKeep : kGlideKeep, frames));
    if (velocity_.length() < kMinGlideSpeed) {
        gliding_ = false;
        velocity_ = {};
        const Point home = clampToLimits(contentOffset());
        if (!(home == contentOffset())) startAnimation(home, kAnimationSeconds);
    }
}

// --- stage and drawing ------------------------------------------------------------

void ScrollView::onEnter() {
    Node::onEnter();
    // Has to follow Node::onEnter, because registerTouch does nothing unless isRunning() holds.
    registerTouch();
}

void ScrollView::onExit() {
    unregisterTouch();
    gliding_ = animating_ = false;
    Node::onExit();
}

void ScrollView::visit(Renderer& renderer, const DrawState& parentState) {
    if (!isVisible()) return;
    const DrawState mine = childState(parentState);
    renderer.pushClip(mine.transform.apply(Rect(0, 0, viewSize_.width, viewSize_.height)));
    // Gets parentState and not mine, which already contains this node's own transform. The clip
    // has to stay in force until the children are drawn.
    Node::visit(renderer, parentState);
    renderer.popClip();
}

}  // namespace eng
