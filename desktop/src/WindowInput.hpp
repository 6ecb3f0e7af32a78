#pragma once
// How the window's events reach the app, through the engine glue: the left mouse button is the
// finger (window coordinates scaled to the drawable's pixels, which differ on high-density
// screens), Escape, Backspace and the system back key are the back key, and minimising the
// window or losing its focus sends the app to the background until the window is restored or
// focused again. Main thread only.
#include <functional>

union SDL_Event;

namespace desk {

class WindowInput {
  public:
    // Told once per change of the background state (true: the app went away).
    explicit WindowInput(std::function<void(bool away)> onBackground = {})
        : onBackground_(std::move(onBackground)) {}

    // The window in window coordinates and its drawable in pixels.
    void setSizes(int windowWidth, int windowHeight, float pixelWidth, float pixelHeight);
    // Feeds one event to the app. Events it has no use for are ignored.
    void handle(const SDL_Event& event);

    bool inBackground() const { return background_; }
    bool fingerDown() const { return pressed_; }

  private:
    void setBackground(bool away);
    float px(int x) const;
    float py(int y) const;

    std::function<void(bool)> onBackground_;
    int windowW_ = 1, windowH_ = 1;
    float pixelW_ = 1, pixelH_ = 1;
    bool pressed_ = false, background_ = false;
};

}  // namespace desk
