#pragma once
// How the window's events reach the app, through the engine glue: the left mouse button is the
// finger (window coordinates scaled to the drawable's pixels, which differ on high-density
// screens, then taken relative to the book's area: the book keeps its proportions and a window
// of another shape shows bars beside or above it; a press on a bar reaches nothing), Escape, Backspace and
// the system back key are the back key, the reader's keys (Right, Page Down, Space, Left, Page Up,
// Home: ReaderKeys.hpp) tap the page's arrows and the home button, and minimising the window or losing its
// focus sends the app to the background until the window is restored or focused again. Main thread only.
#include <functional>
#include <optional>

#include "engine/base/Geometry.hpp"

union SDL_Event;

namespace desk {

// The largest area of the design's shape inside a drawable of `pixels`, centred (pixels,
// origin top left): the book's area, with bars in the rest.
eng::Rect bookArea(eng::Size pixels, eng::Size design = {1280, 768});

// What a key answers in the quit dialog: true quit (Y), false keep reading (Enter, Escape,
// Backspace, the back key, N: a child pressing Escape then Enter stays in the book), nothing
// for another key. `keycode` is an SDL_Keycode.
std::optional<bool> quitDialogAnswer(int keycode);

class WindowInput {
  public:
    // Told once per change of the background state (true: the app went away).
    explicit WindowInput(std::function<void(bool away)> onBackground = {})
        : onBackground_(std::move(onBackground)) {}

    // The window in window coordinates and its drawable in pixels; the book's area follows.
    void setSizes(int windowWidth, int windowHeight, float pixelWidth, float pixelHeight);
    // The book's area in the drawable (what the renderer draws into, the director's frame).
    eng::Rect area() const { return area_; }
    // A window point in the design space (origin bottom left); nothing when it lies on a bar.
    std::optional<eng::Point> toDesign(int x, int y) const;
    // Feeds one event to the app. Events it has no use for are ignored.
    void handle(const SDL_Event& event);
    // After each frame: lifts the finger a reader's key put down in the frame before, so the
    // key is a tap of one frame, as the driver's `tap`.
    void afterFrame();

    bool inBackground() const { return background_; }
    bool fingerDown() const { return pressed_; }

  private:
    void setBackground(bool away);
    // A window point in the book area's pixels, clamped to the area.
    eng::Point toArea(int x, int y) const;
    bool insideArea(int x, int y) const;
    void touch(void (*fn)(int, float, float), int x, int y) const;
    void readerKey(int keycode);  // an SDL_Keycode

    std::function<void(bool)> onBackground_;
    int windowW_ = 1, windowH_ = 1;
    float pixelW_ = 1, pixelH_ = 1;
    eng::Rect area_{0, 0, 1, 1};
    bool pressed_ = false, background_ = false;
    std::optional<eng::Point> keyTap_;  // the book area's pixel a reader's key holds down
};

}  // namespace desk
