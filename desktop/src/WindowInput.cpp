#include "WindowInput.hpp"

#include <SDL.h>

#include <algorithm>

#include "EngineGlue.hpp"

namespace desk {

namespace {
constexpr int kFinger = 0;
}

void WindowInput::setSizes(int windowWidth, int windowHeight, float pixelWidth, float pixelHeight) {
    windowW_ = std::max(1, windowWidth);
    windowH_ = std::max(1, windowHeight);
    pixelW_ = pixelWidth;
    pixelH_ = pixelHeight;
}

float WindowInput::px(int x) const {
    return float(x) * pixelW_ / float(windowW_);
}
float WindowInput::py(int y) const {
    return float(y) * pixelH_ / float(windowH_);
}

void WindowInput::setBackground(bool away) {
    if (away == background_) return;
    background_ = away;
    if (onBackground_) onBackground_(away);
    if (away)
        glue::enterBackground();
    else
        glue::enterForeground();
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
            if (e.button.button != SDL_BUTTON_LEFT || pressed_) break;
            pressed_ = true;
            glue::touchBegan(kFinger, px(e.button.x), py(e.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (pressed_) glue::touchMoved(kFinger, px(e.motion.x), py(e.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT || !pressed_) break;
            pressed_ = false;
            glue::touchEnded(kFinger, px(e.button.x), py(e.button.y));
            break;
        case SDL_KEYDOWN: {
            const SDL_Keycode k = e.key.keysym.sym;
            if (!e.key.repeat && (k == SDLK_ESCAPE || k == SDLK_BACKSPACE || k == SDLK_AC_BACK))
                glue::backKey();
            break;
        }
        default:
            break;
    }
}

}  // namespace desk
