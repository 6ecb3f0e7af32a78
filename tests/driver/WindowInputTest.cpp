// The player's window events as the app receives them, without a display: the app runs through
// the engine glue as in the player, and the events are made by hand.
#include <SDL.h>

#include <memory>

#include "EngineGlue.hpp"
#include "LocalHost.hpp"
#include "ScreenRegistry.hpp"
#include "WindowInput.hpp"
#include "support/EngineFixture.hpp"

using namespace desk;

namespace {

class WindowInputTest : public ::testing::Test {
  protected:
    WindowInputTest() {
        eng::EngineConfig config;
        config.assetRoot = pbtest::assetDir();
        config.writablePath = writable.path();
        glue::configure(std::move(config));
        // A window of 640 x 384 on a screen of double density: the drawable is 1280 x 768.
        glue::surfaceCreated(1280, 768);
        recorder = std::make_unique<eng::EventRecorder>(glue::engine()->events());
        glue::nativePlayMovieEnd();
        frames(2);
        input.setSizes(640, 384, 1280, 768);
    }
    ~WindowInputTest() override {
        recorder.reset();
        glue::shutdown();
    }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) glue::drawFrame(eng::kFrame);
    }
    static SDL_Event mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        return e;
    }
    static SDL_Event key(SDL_Keycode k) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        return e;
    }
    static SDL_Event window(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        return e;
    }
    template <class E>
    size_t count(const std::function<bool(const E&)>& match) const {
        size_t n = 0;
        for (const auto& e : recorder->all<E>()) n += match(e);
        return n;
    }

    pbtest::TempDir writable;
    LocalHost host{LocalHost::Hooks{}};
    WindowInput input;
    std::unique_ptr<eng::EventRecorder> recorder;
};

TEST_F(WindowInputTest, TheMouseIsTheFingerInWindowCoordinates) {
    // The games picture stands at (1036, 490) of the design space: (518, 139) in the window.
    input.handle(mouse(SDL_MOUSEBUTTONDOWN, 518, 139));
    EXPECT_TRUE(input.fingerDown());
    input.handle(mouse(SDL_MOUSEMOTION, 520, 140));
    input.handle(mouse(SDL_MOUSEBUTTONUP, 520, 140));
    EXPECT_FALSE(input.fingerDown());
    EXPECT_EQ(count<eng::AnalyticsEvent>([](const auto& e) { return e.text == "mainPage-ClickGameMenu"; }),
              1u);
    // A release without a press, and the right button, reach nothing.
    input.handle(mouse(SDL_MOUSEBUTTONUP, 10, 10));
    SDL_Event right = mouse(SDL_MOUSEBUTTONDOWN, 518, 139);
    right.button.button = SDL_BUTTON_RIGHT;
    input.handle(right);
    EXPECT_FALSE(input.fingerDown());
}

TEST_F(WindowInputTest, AWindowOfAnotherShapeMapsTheMouseToTheBooksArea) {
    struct Case {
        const char* name;
        int windowW, windowH;  // the window, in window coordinates
        float pixelW, pixelH;  // its drawable
        eng::Rect area;        // the book's area in the drawable
        int gamesX, gamesY;    // the games picture (1036, 490) in window coordinates
        int barX, barY;        // a point on a bar
    };
    const Case cases[] = {
        // Wider than the book, on a screen of double density: bars left and right.
        {"wide", 800, 384, 1600, 768, {160, 0, 1280, 768}, 598, 139, 40, 200},
        // Taller than the book: bars above and below.
        {"tall", 640, 600, 640, 600, {0, 108, 640, 384}, 518, 247, 320, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        input.setSizes(c.windowW, c.windowH, c.pixelW, c.pixelH);
        EXPECT_EQ(input.area().origin.x, c.area.origin.x);
        EXPECT_EQ(input.area().origin.y, c.area.origin.y);
        EXPECT_EQ(input.area().size.width, c.area.size.width);
        EXPECT_EQ(input.area().size.height, c.area.size.height);
        // The window keeps the director's frame the book's area, as the player does.
        glue::engine()->director().setFrameSize(input.area().size);

        const auto centre = input.toDesign(c.windowW / 2, c.windowH / 2);
        ASSERT_TRUE(centre);
        EXPECT_NEAR(centre->x, 640, 1.5);
        EXPECT_NEAR(centre->y, 384, 1.5);
        EXPECT_FALSE(input.toDesign(c.barX, c.barY)) << "a bar is outside the book";

        recorder->clear();
        input.handle(mouse(SDL_MOUSEBUTTONDOWN, c.barX, c.barY));
        EXPECT_FALSE(input.fingerDown()) << "a press on a bar is no touch";
        input.handle(mouse(SDL_MOUSEBUTTONDOWN, c.gamesX, c.gamesY));
        input.handle(mouse(SDL_MOUSEBUTTONUP, c.gamesX, c.gamesY));
        EXPECT_EQ(
            count<eng::AnalyticsEvent>([](const auto& e) { return e.text == "mainPage-ClickGameMenu"; }), 1u);
        frames(60);  // the game menu replaces the main menu; open the main menu again
        glue::engine()->director().replaceScene(ScreenRegistry::createScene("TzMainMenuScene"));
        frames(2);
    }
}

TEST_F(WindowInputTest, EscapeAndBackspaceAreTheBackKey) {
    input.handle(key(SDLK_ESCAPE));
    input.handle(key(SDLK_BACKSPACE));
    SDL_Event repeated = key(SDLK_ESCAPE);
    repeated.key.repeat = 1;
    input.handle(repeated);
    input.handle(key(SDLK_SPACE));
    EXPECT_EQ(count<eng::HostEvent>([](const auto& e) { return e.method == "sendMSG_ColoseAPPDialog"; }), 2u);
}

// The reader's keys tap the page's arrows through the touch path: the finger goes down at the
// arrow's centre and comes up after the next frame. A screen without the control gets nothing.
TEST_F(WindowInputTest, TheReadersKeysTapThePagesArrows) {
    auto shown = [this](const char* layer) {
        return count<eng::SceneEvent>([layer](const auto& e) { return e.layer == layer; });
    };
    input.handle(key(SDLK_RIGHT));  // the main menu has no arrows: the mouse is still free
    input.handle(mouse(SDL_MOUSEBUTTONDOWN, 320, 192));
    EXPECT_TRUE(input.fingerDown());
    input.handle(mouse(SDL_MOUSEBUTTONUP, 320, 192));
    ASSERT_TRUE(ScreenRegistry::replaceScene("YStoy_seven"));
    frames(60);
    input.handle(key(SDLK_PAGEDOWN));
    input.handle(mouse(SDL_MOUSEBUTTONDOWN, 320, 192));  // one finger at a time: the key's holds it
    EXPECT_FALSE(input.fingerDown());
    frames(1);
    input.afterFrame();
    frames(120);
    EXPECT_EQ(shown("YStoy_eight"), 1u);
    input.handle(key(SDLK_LEFT));
    frames(1);
    input.afterFrame();
    frames(120);
    EXPECT_EQ(shown("YStoy_seven"), 2u) << "back to page 7";
    ASSERT_TRUE(ScreenRegistry::replaceScene("YStoy_sixteen"));
    frames(60);
    recorder->clear();
    input.handle(key(SDLK_SPACE));  // page 16 hides its next arrow
    frames(1);
    input.afterFrame();
    frames(120);
    EXPECT_TRUE(recorder->all<eng::SceneEvent>().empty());
    input.handle(key(SDLK_HOME));
    frames(1);
    input.afterFrame();
    frames(60);
    EXPECT_EQ(shown("TzMainMenuScene"), 1u);
}

TEST(QuitDialog, KeepReadingIsTheDefaultOfEnterAndEscape) {
    for (SDL_Keycode k : {SDLK_RETURN, SDLK_KP_ENTER, SDLK_ESCAPE, SDLK_BACKSPACE, SDLK_AC_BACK, SDLK_n})
        EXPECT_EQ(quitDialogAnswer(k), false) << SDL_GetKeyName(k);
    EXPECT_EQ(quitDialogAnswer(SDLK_y), true);
    EXPECT_EQ(quitDialogAnswer(SDLK_SPACE), std::nullopt);
    EXPECT_EQ(quitDialogAnswer(SDLK_q), std::nullopt);
}

TEST_F(WindowInputTest, MinimisingOrLosingTheWindowIsTheBackground) {
    input.handle(window(SDL_WINDOWEVENT_FOCUS_LOST));
    input.handle(window(SDL_WINDOWEVENT_MINIMIZED));  // already away: nothing more
    EXPECT_TRUE(input.inBackground());
    EXPECT_TRUE(glue::engine()->director().isPaused());
    input.handle(window(SDL_WINDOWEVENT_RESTORED));
    input.handle(window(SDL_WINDOWEVENT_FOCUS_GAINED));
    EXPECT_FALSE(input.inBackground());
    EXPECT_FALSE(glue::engine()->director().isPaused());
    EXPECT_EQ(count<eng::MusicEvent>([](const auto& e) { return e.op == "pause"; }), 1u);
    EXPECT_EQ(count<eng::MusicEvent>([](const auto& e) { return e.op == "resume"; }), 1u);
}

}  // namespace
