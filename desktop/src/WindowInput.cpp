/*
 * Turns SDL's window, mouse and key events into the engine glue's touches, back key and background
 * calls. setSizes() has to run before positions mean anything, since every conversion uses the
 * sizes and the area it stores. A mouse position goes from window coordinates to drawable pixels
 * to pixels within the book's area, while a reader's key starts from a design point found in the
 * running scene and is scaled to the same pixels. Both use one finger, so pressed_ and keyTap_ are
 * never set together. A key's touch stays down until afterFrame() ends it.
 */
#include "WindowInput.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "EngineGlue.hpp"
#include "ReaderKeys.hpp"
#include "engine/Engine.hpp"

namespace desk {

namespace {
constexpr int kFinger = 0;
// The book's design space; the area keeps its shape.
constexpr eng::Size kDesign{1280, 768};
}  // namespace

eng::Rect bookArea(eng::Size pixels, eng::Size design) {
    // An empty size still gives an area with sides of at least 1, so the divisions by the area's
    // size in toDesign() never meet a zero.
    if (pixels.width <= 0 || pixels.height <= 0 || design.width <= 0 || design.height <= 0)
        return {0, 0, std::max(pixels.width, 1.0f), std::max(pixels.height, 1.0f)};
    // The smaller ratio makes both sides fit: 1920 x 1200 pixels give min(1.5, 1.5625) = 1.5, so
    // the book is 1920 x 1152 with bars of 24 pixels above and below.
    const float scale = std::min(pixels.width / design.width, pixels.height / design.height);
    // Whole pixels, so the bars are even and the area's edges sharp.
    const float w = std::max(1.0f, std::round(design.width * scale));
    const float h = std::max(1.0f, std::round(design.height * scale));
    // Rounding down keeps the origin on a whole pixel; when an odd pixel is left over, the right
    // or bottom bar gets it.
    return {std::floor((pixels.width - w) / 2), std::floor((pixels.height - h) / 2), w, h};
}

std::optional<bool> quitDialogAnswer(int k) {
    if (k == SDLK_y) return true;
    if (k == SDLK_RETURN || k == SDLK_KP_ENTER || k == SDLK_ESCAPE || k == SDLK_BACKSPACE ||
        k == SDLK_AC_BACK || k == SDLK_n)
        return false;
    return std::nullopt;
}

void WindowInput::setSizes(int windowWidth, int windowHeight, float pixelWidth, float pixelHeight) {
    // insideArea() and toArea() divide by these, so they stay at 1 or more; the pixel sizes go in
    // as given because bookArea() copes with empty ones.
    windowW_ = std::max(1, windowWidth);
    windowH_ = std::max(1, windowHeight);
    pixelW_ = pixelWidth;
    pixelH_ = pixelHeight;
    area_ = bookArea({pixelW_, pixelH_}, kDesign);
}

bool WindowInput::insideArea(int x, int y) const {
    const float px = float(x) * pixelW_ / float(windowW_), py = float(y) * pixelH_ / float(windowH_);
    // The far edges are exclusive, so with the area at y 24 and 1152 high, pixel row 1175 is
    // inside and 1176 is on the bar.
    return px >= area_.minX() && px < area_.maxX() && py >= area_.minY() && py < area_.maxY();
}

eng::Point WindowInput::toArea(int x, int y) const {
    const float px = float(x) * pixelW_ / float(windowW_) - area_.minX();
    const float py = float(y) * pixelH_ / float(windowH_) - area_.minY();
    return {std::clamp(px, 0.0f, area_.size.width), std::clamp(py, 0.0f, area_.size.height)};
}

std::optional<eng::Point> WindowInput::toDesign(int x, int y) const {
    if (!insideArea(x, y)) return std::nullopt;
    const eng::Point p = toArea(x, y);
    // The y axis flips here: in an area of 2560 x 1536, the point (1280, 384) becomes (640, 768 -
    // 192) = (640, 576).
    return eng::Point{p.x * kDesign.width / area_.size.width,
                      kDesign.height - p.y * kDesign.height / area_.size.height};
}

void WindowInput::touch(void (*fn)(int, float, float), int x, int y) const {
    const eng::Point p = toArea(x, y);
    fn(kFinger, p.x, p.y);
}

void WindowInput::setBackground(bool away) {
    // Minimising can bring a focus loss as well; only the first of the two gets past this test, so
    // the glue and the callback see one change.
    if (away == background_) return;
    background_ = away;
    if (onBackground_) onBackground_(away);
    if (away)
        glue::enterBackground();
    else
        glue::enterForeground();
}

void WindowInput::readerKey(int k) {
    std::optional<ReaderKey> key;
    if (k == SDLK_RIGHT || k == SDLK_PAGEDOWN || k == SDLK_SPACE) key = ReaderKey::Next;
    if (k == SDLK_LEFT || k == SDLK_PAGEUP) key = ReaderKey::Back;
    if (k == SDLK_HOME) key = ReaderKey::Home;
    // One finger at a time: not while the mouse holds it or a key's tap is still down.
    if (!key || pressed_ || keyTap_ || !glue::engine()) return;
    // The point is looked up in the scene running now, so a key does nothing on a page where no
    // point is found for it.
    const auto at = readerKeyPoint(glue::engine()->director().runningScene(), *key);
    if (!at) return;
    const eng::Point pixel{at->x * area_.size.width / kDesign.width,
                           (kDesign.height - at->y) * area_.size.height / kDesign.height};
    // The pixel is kept so that the touch ends exactly where it began, even if the window is
    // resized before the frame is over.
    keyTap_ = pixel;
    glue::touchBegan(kFinger, pixel.x, pixel.y);
}

void WindowInput::afterFrame() {
    if (!keyTap_) return;
    glue::touchEnded(kFinger, keyTap_->x, keyTap_->y);
    keyTap_.reset();
}

void WindowInput::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    setBackground(true);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    setBackground(false);
                    break;
                default:
                    break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            // A press on a bar is no touch; a finger that leaves the book slides along its edge.
            if (e.button.button != SDL_BUTTON_LEFT || pressed_ || keyTap_ ||
                !insideArea(e.button.x, e.button.y))
                break;
            pressed_ = true;
            touch(glue::touchBegan, e.button.x, e.button.y);
            break;
        case SDL_MOUSEMOTION:
            if (pressed_) touch(glue::touchMoved, e.motion.x, e.motion.y);
            break;
        // The release is not tested against the area: a finger lifted over a bar must still end
        // its touch, at the clamped edge point.
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT || !pressed_) break;
            pressed_ = false;
            touch(glue::touchEnded, e.button.x, e.button.y);
            break;
        case SDL_KEYDOWN: {
            const SDL_Keycode k = e.key.keysym.sym;
            // Held keys repeat, and repeats are dropped for both branches, so one press gives one
            // back key or one tap.
            if (!e.key.repeat && (k == SDLK_ESCAPE || k == SDLK_BACKSPACE || k == SDLK_AC_BACK))
                glue::backKey();
            else if (!e.key.repeat)
                readerKey(k);
            break;
        }
        default:
            break;
    }
}

}  // namespace desk
