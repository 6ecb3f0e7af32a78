#include "Window.hpp"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "AppConfig.hpp"
#include "AudioChoice.hpp"
#include "EngineGlue.hpp"
#include "LocalHost.hpp"
#include "Startup.hpp"
#include "WindowInput.hpp"
#include "WindowOutput.hpp"
#include "Writable.hpp"
#include "engine/audio/MixerAudio.hpp"
#include "engine/widgets/Label.hpp"

namespace desk {

namespace {

using Clock = std::chrono::steady_clock;

// The fade lies inside the card's time: the card is opaque for the first 2.0 seconds and fades
// over the last 0.5.
constexpr double kTitleCardSeconds = 2.5;
constexpr double kTitleFadeSeconds = 0.5;

// Needs the video subsystem to be running; without it SDL names no driver and the answer is false.
// The three names listed are SDL drivers that start without any desktop, so a successful SDL start
// alone does not prove that a window can be seen.
bool realVideoDriver() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return false;
    const std::string name = driver;
    return name != "dummy" && name != "offscreen" && name != "evdev";
}

// One line of text centred on a design-space point, over the scene, drawn with the engine's
// labels (the book's font from its assets, else the system's); one design unit a glyph pixel,
// so it stretches with the scene. The glyphs are rendered once, at the first draw (the engine
// exists by then), and again by the engine after a lost context.
class Text {
  public:
    Text(const char* line, float fontSize) : line_(line), fontSize_(fontSize) {}

    void draw(eng::Renderer& r, eng::Point centreAt, eng::Color4B color) const {
        if (color.a == 0) return;
        if (!label_) label_ = eng::Label::create(line_, kFont, fontSize_);
        if (!label_->texture()) return;
        const eng::Size s = label_->contentSize();
        const float w = s.width, h = s.height;
        const eng::Point corners[4] = {{centreAt.x - w / 2, centreAt.y - h / 2},
                                       {centreAt.x + w / 2, centreAt.y - h / 2},
                                       {centreAt.x + w / 2, centreAt.y + h / 2},
                                       {centreAt.x - w / 2, centreAt.y + h / 2}};
        const eng::Point uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        eng::drawQuad(r, label_->texture().get(), corners, uv, color);
    }

  private:
    static constexpr const char* kFont = "ArialRoundedMTBold";
    std::string line_;
    float fontSize_;
    mutable eng::Ptr<eng::Label> label_;
};

// The stand-in for the intro movie: a night sky, a full moon and the book's title.
class TitleCard {
  public:
    // `age` seconds since the card appeared.
    void draw(eng::Renderer& r, eng::Size d, double age) const {
        const float fade = float(std::clamp((kTitleCardSeconds - age) / kTitleFadeSeconds, 0.0, 1.0));
        const auto a = [fade](int alpha) { return uint8_t(std::lround(alpha * fade)); };
        const eng::Point sky[4] = {{0, 0}, {d.width, 0}, {d.width, d.height}, {0, d.height}};
        const eng::Color4B skyColors[4] = {
            {40, 36, 90, a(255)}, {40, 36, 90, a(255)}, {8, 10, 40, a(255)}, {8, 10, 40, a(255)}};
        eng::fillQuad(r, sky, skyColors);
        // The moon: a disc with a soft glow.
        disc(r, {d.width * 0.5f, d.height * 0.62f}, 190, {255, 236, 150, a(50)});
        disc(r, {d.width * 0.5f, d.height * 0.62f}, 150, {255, 240, 180, a(255)});
        const eng::Color4B ink{255, 250, 230, 255};
        title_.draw(r, {d.width / 2, d.height * 0.28f}, {ink.r, ink.g, ink.b, a(255)});
        subtitle_.draw(r, {d.width / 2, d.height * 0.18f}, {ink.r, ink.g, ink.b, a(220)});
    }

  private:
    static void disc(eng::Renderer& r, eng::Point centre, float radius, eng::Color4B color) {
        constexpr int kSegments = 64;
        std::vector<eng::Vertex> v;
        std::vector<int> idx;
        v.push_back({centre, {0, 0}, color});
        for (int i = 0; i <= kSegments; ++i) {
            const float t = float(i) / kSegments * 6.2831853f;
            v.push_back({{centre.x + radius * std::cos(t), centre.y + radius * std::sin(t)}, {0, 0}, color});
            if (i > 0) idx.insert(idx.end(), {0, i, i + 1});
        }
        r.drawTriangles(nullptr, v, idx);
    }
    Text title_{"The Moon Festival", 64};
    Text subtitle_{"a picture book", 30};
};

// The quit dialog drawn in the window, for desktops where SDL has no system dialog to show
// (no dialog helper, no X core fonts). Y quits; Enter, Escape, Backspace or N keeps reading
// (a child pressing Escape then Enter stays in the book); the two buttons answer the same to
// a click.
class QuitPanel {
  public:
    bool isOpen() const { return open_; }
    void open() { open_ = true; }
    void close() { open_ = false; }

    // What a design-space click answers: 1 quit, 0 stay, -1 neither button.
    int answerAt(eng::Point p) const {
        // The point (700, 300) lies in the quit button and gives 1; (640, 300) falls in the gap
        // between the buttons and gives -1, which leaves the panel open.
        if (kQuit.containsPoint(p)) return 1;
        if (kStay.containsPoint(p)) return 0;
        return -1;
    }

    void draw(eng::Renderer& r, eng::Size d) const {
        if (!open_) return;
        eng::fillRect(r, eng::Rect(0, 0, d.width, d.height), {0, 0, 0, 150});
        eng::fillRect(r, eng::Rect(386, 250, 508, 268), {60, 50, 40, 255});
        eng::fillRect(r, eng::Rect(390, 254, 500, 260), {250, 246, 235, 255});
        eng::fillRect(r, kStay, {70, 150, 90, 255});
        eng::fillRect(r, kQuit, {190, 70, 60, 255});
        question_.draw(r, {640, 440}, {50, 40, 30, 255});
        stay_.draw(r, {kStay.midX(), kStay.midY()}, {255, 255, 255, 255});
        quit_.draw(r, {kQuit.midX(), kQuit.midY()}, {255, 255, 255, 255});
    }

  private:
    static constexpr eng::Rect kStay{420, 284, 210, 70};
    static constexpr eng::Rect kQuit{650, 284, 210, 70};
    Text question_{"Close the picture book?", 30};
    Text stay_{"Keep reading", 30};
    Text quit_{"Quit", 30};
    bool open_ = false;
};

// The initial window: the asked size (default the design size), shrunk to fit the screen.
std::pair<int, int> windowSize(const Options& options) {
    auto [w, h] = options.size.value_or(std::pair<int, int>{1280, 768});
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        const double fit = std::min({1.0, usable.w * 0.9 / w, usable.h * 0.9 / h});
        w = std::max(1, int(w * fit));
        h = std::max(1, int(h * fit));
    }
    return {w, h};
}

// F11's full screen. With a window manager (one that gives the window a frame) SDL asks it for
// full screen. Without one nobody answers that request: the window would keep its size while
// SDL takes it for the screen's, and the book would be drawn cropped; so the window itself is
// made borderless and moved over the whole display, and put back as it was.
class FullScreen {
  public:
    void toggle(SDL_Window* window) {
        if (!on_) {
            SDL_GetWindowPosition(window, &x_, &y_);
            SDL_GetWindowSize(window, &w_, &h_);
            int top = 0, left = 0, bottom = 0, right = 0;
            viaManager_ = SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0 &&
                          (top | left | bottom | right) != 0;
            SDL_Rect bounds;
            if (viaManager_) {
                SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
            } else if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &bounds) == 0) {
                SDL_SetWindowBordered(window, SDL_FALSE);
                SDL_SetWindowPosition(window, bounds.x, bounds.y);
                SDL_SetWindowSize(window, bounds.w, bounds.h);
            } else {
                return;
            }
            on_ = true;
            return;
        }
        if (viaManager_) {
            SDL_SetWindowFullscreen(window, 0);
        } else {
            SDL_SetWindowBordered(window, SDL_TRUE);
            SDL_SetWindowPosition(window, x_, y_);
        }
        // SDL may keep the full-screen size as the window's: ask for the old one again.
        SDL_SetWindowSize(window, w_, h_);
        on_ = false;
    }

  private:
    bool on_ = false, viaManager_ = false;
    int x_ = 0, y_ = 0, w_ = 0, h_ = 0;
};

// A screenshot name in the current folder that is not taken yet: picturebook-1.png, -2, ...
std::string freeScreenshotPath() {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Counts from 1 on each call, so a gap is filled again: with -1 and -3 present the answer is
    // -2.
    for (int n = 1;; ++n) {
        const fs::path path = fs::current_path(ec) / ("picturebook-" + std::to_string(n) + ".png");
        if (!fs::exists(path, ec)) return path.string();
    }
}

}  // namespace

// Answers without lasting effect: if video already runs it just looks at the driver, otherwise it
// starts the subsystem and stops it again before returning.
bool displayAvailable() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return realVideoDriver();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const bool real = realVideoDriver();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return real;
}

int runWindow(const Options& options, std::ostream& out, std::ostream& err) {
    if (auto problem =
            checkAssetFolder(options.assets, options.start.empty() ? kFirstScreen : options.start)) {
        err << "picturebook: " << *problem << "\n";
        return kExitBadAssets;
    }
    // Without a display to name there is nothing to find, and SDL's probing would reach the
    // Wayland client, which complains on the console about XDG_RUNTIME_DIR.
    const auto set = [](const char* name) { return std::getenv(name) && *std::getenv(name); };
    if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("SDL_VIDEODRIVER")) {
        err << "no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set); run with "
               "--headless --script FILE --trace FILE instead\n";
        return kExitNoDisplay;
    }
    SDL_ClearError();
    WindowOutput::prepareVideo(options.renderer);
    const bool started = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    if (!started || !realVideoDriver()) {
        const std::string why =
            started ? std::string("only SDL's \"") + SDL_GetCurrentVideoDriver() + "\" video driver"
                    : std::string(SDL_GetError());
        err << "no display to open a window on (" << why
            << "); run with --headless --script FILE --trace FILE instead\n";
        SDL_Quit();
        return kExitNoDisplay;
    }
    const auto [w, h] = windowSize(options);
    const Uint32 flags =
        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | WindowOutput::prepareWindow(options.renderer);
    SDL_Window* window =
        SDL_CreateWindow("The Moon Festival", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!window) {
        err << "cannot open a window: " << SDL_GetError() << "\n";
        SDL_Quit();
        return 1;
    }
    int status = 0;
    {
        std::string why;
        std::unique_ptr<WindowOutput> output = WindowOutput::create(window, options.renderer, why);
        if (!output) {
            err << "cannot draw into the window: " << why << "\n";
            SDL_DestroyWindow(window);
            SDL_Quit();
            return 1;
        }
        WritableDir writable(options.writable, /*temporary=*/false);
        if (!writable.ok()) {
            err << writable.error() << "\n";
            return 1;
        }
        TitleCard card;
        QuitPanel panel;
        bool screenshotWanted = false;

        // Host answers are delivered between frames, on the main thread, like a device's
        // host does: never from inside the core's own call into the host.
        std::deque<std::function<void()>> answers;
        std::optional<Clock::time_point> movieStarted;
        bool dialogWanted = false;

        LocalHost host(LocalHost::Hooks{
            .playMovie = [&] { movieStarted = Clock::now(); },
            .quitDialog = [&] { dialogWanted = true; },
            .print = [&](const std::string& line) { out << line << std::endl; },
            .printAnalytics = options.verbose ? [&](const std::string& line) { out << line << std::endl; }
                                              : std::function<void(const std::string&)>(),
        });
        host.setNetwork(options.network);
        for (const auto& package : options.installed) host.setInstalled(package, true);
        setAppConfig(AppConfig{options.adServer});

        output->setOverlay([&](eng::Renderer& r, eng::Size design) {
            if (movieStarted)
                card.draw(r, design, std::chrono::duration<double>(Clock::now() - *movieStarted).count());
            panel.draw(r, design);
            if (screenshotWanted) {  // F12: the frame as shown, read before it is presented
                screenshotWanted = false;
                const std::string path = freeScreenshotPath();
                if (output->saveScreenshot(path))
                    out << "picturebook: screenshot " << path << std::endl;
                else
                    err << "picturebook: cannot write the screenshot " << path << "\n";
            }
        });

        eng::EngineConfig config;
        useAssets(config, options.assets);
        config.writablePath = writable.path();
        config.logToConsole = true;
        ConsoleLog console(options.verbose);
        config.audio = makeAudioBackend(err);
        auto* mixer = dynamic_cast<eng::MixerAudioBackend*>(config.audio.get());
        glue::configure(std::move(config));
        eng::Renderer* drawer = output->hostRenderer();  // null: the renderer entry's own GL ES one
        glue::onEngineCreated([&](eng::Engine& engine) {
            if (drawer) engine.director().setRenderer(drawer);
            if (options.seed) engine.random().seed(*options.seed);
        });
        bool quit = false;
        WindowInput input([&](bool away) {
            out << (away ? "picturebook: the app goes to the background" : "picturebook: the app is back")
                << std::endl;
        });
        // The book keeps its proportions: it is drawn into the largest area of its shape in the
        // window, which is the director's frame and where the mouse lands. Asked after every
        // frame too: without a window manager a change to full screen and back sends no size
        // event, and the book would stay drawn for the old size.
        int fittedW = 0, fittedH = 0;
        FullScreen fullScreen;
        eng::Size fittedDrawable;
        auto fitBook = [&](bool onlyWhenChanged = false) {
            int ww = 1, wh = 1;
            SDL_GetWindowSize(window, &ww, &wh);
            const eng::Size drawable = output->pixelSize();
            if (drawable.width <= 0 || drawable.height <= 0) return;
            if (onlyWhenChanged && ww == fittedW && wh == fittedH && drawable.width == fittedDrawable.width &&
                drawable.height == fittedDrawable.height)
                return;
            fittedW = ww;
            fittedH = wh;
            fittedDrawable = drawable;
            input.setSizes(ww, wh, drawable.width, drawable.height);
            output->setViewport(input.area());
            if (glue::engine()) glue::engine()->director().setFrameSize(input.area().size);
        };
        fitBook();
        glue::surfaceCreated(int(input.area().size.width), int(input.area().size.height));
        // A renderer the entry made itself takes the book's area too.
        fitBook();
        if (!options.start.empty()) {  // straight to the asked screen: no intro card
            if (openScreen(options.start))
                movieStarted.reset();
            else  // the intro and the main menu, as without the option
                err << "picturebook: the screen " << options.start << " could not be set up\n";
        }
        out << "picturebook: assets " << options.assets << ", data " << writable.path() << ", drawing with "
            << output->backendName() << std::endl;

        out << "picturebook: arrows, Page Up/Down and Space turn the page, Home the home button, Escape back;"
               " F11 full screen, F12 screenshot, M sound off and on"
            << std::endl;
        Clock::time_point last = Clock::now();
        while (!quit && glue::running()) {
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
                switch (e.type) {
                    case SDL_QUIT:
                        quit = true;
                        break;
                    case SDL_RENDER_DEVICE_RESET: {
                        // The graphics context was lost: the renderer entry's later call reloads
                        // the textures and tells the screens the app is in the foreground again.
                        fitBook();
                        glue::surfaceCreated(int(input.area().size.width), int(input.area().size.height));
                        break;
                    }
                    case SDL_WINDOWEVENT:
                        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) fitBook();
                        input.handle(e);
                        break;
                    case SDL_MOUSEBUTTONDOWN:
                        if (panel.isOpen()) {  // the dialog takes the clicks while it is up
                            const auto at = input.toDesign(e.button.x, e.button.y);
                            const int choice = at ? panel.answerAt(*at) : -1;
                            if (choice >= 0) {
                                panel.close();
                                answers.push_back(choice == 1 ? glue::nativeCloseApp
                                                              : glue::nativeCancleCloseApp);
                            }
                            break;
                        }
                        if (e.button.button == SDL_BUTTON_LEFT &&
                            movieStarted) {  // a click skips the title card
                            movieStarted.reset();
                            answers.push_back(glue::nativePlayMovieEnd);
                            break;
                        }
                        input.handle(e);
                        break;
                    case SDL_MOUSEMOTION:
                    case SDL_MOUSEBUTTONUP:
                        input.handle(e);
                        break;
                    case SDL_KEYDOWN:
                        if (!e.key.repeat && e.key.keysym.sym == SDLK_F11) {
                            fullScreen.toggle(window);
                            fitBook();
                            break;
                        }
                        if (!e.key.repeat && e.key.keysym.sym == SDLK_F12) {
                            screenshotWanted = true;  // taken as the next frame is drawn
                            break;
                        }
                        if (!e.key.repeat && e.key.keysym.sym == SDLK_m) {
                            if (mixer) {
                                mixer->setMuted(!mixer->isMuted());
                                out << (mixer->isMuted() ? "picturebook: sound off" : "picturebook: sound on")
                                    << std::endl;
                            } else {
                                out << "picturebook: no sound device; the book plays silently" << std::endl;
                            }
                            break;
                        }
                        if (panel.isOpen() && !e.key.repeat) {
                            if (const auto quitting = quitDialogAnswer(e.key.keysym.sym)) {
                                panel.close();
                                answers.push_back(*quitting ? glue::nativeCloseApp
                                                            : glue::nativeCancleCloseApp);
                            }
                            break;
                        }
                        input.handle(e);
                        break;
                    default:
                        break;
                }
            }
            if (quit) break;

            if (movieStarted &&
                std::chrono::duration<double>(Clock::now() - *movieStarted).count() >= kTitleCardSeconds) {
                movieStarted.reset();
                answers.push_back(glue::nativePlayMovieEnd);
            }
            if (dialogWanted) {
                dialogWanted = false;
                // Keep reading is the default of both keys: Escape then Enter stays in the book.
                static const SDL_MessageBoxButtonData buttons[] = {
                    {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 0,
                     "Keep reading"},
                    {0, 1, "Quit"},
                };
                const SDL_MessageBoxData box{SDL_MESSAGEBOX_INFORMATION,
                                             window,
                                             "The Moon Festival",
                                             "Do you want to close the picture book?",
                                             2,
                                             buttons,
                                             nullptr};
                int choice = 0;
                if (SDL_ShowMessageBox(&box, &choice) == 0) {
                    answers.push_back(choice == 1 ? glue::nativeCloseApp : glue::nativeCancleCloseApp);
                } else {
                    err << "no system dialog (" << SDL_GetError() << "); asking in the window\n";
                    panel.open();
                }
                last = Clock::now();  // the dialog's wait is not a frame
            }
            while (!answers.empty()) {
                auto answer = std::move(answers.front());
                answers.pop_front();
                answer();
            }

            // Frame pacing at the director's interval; a long frame is clamped by the director.
            const Clock::time_point now = Clock::now();
            glue::drawFrameWallClock(eng::Seconds(std::chrono::duration<double>(now - last).count()));
            output->present();
            input.afterFrame();
            fitBook(/*onlyWhenChanged=*/true);
            last = now;
            const eng::Seconds interval =
                glue::engine() ? glue::engine()->director().animationInterval() : eng::Seconds(1.0 / 60.0);
            const auto next = now + std::chrono::duration_cast<Clock::duration>(interval);
            std::this_thread::sleep_until(next);
        }
        // The overlay's labels go before the engine and the renderer their glyphs belong to.
        card = TitleCard{};
        panel = QuitPanel{};
        glue::shutdown();
        glue::onEngineCreated({});
        setAppConfig({});
        output->setOverlay({});
        status = 0;
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return status;
}

}  // namespace desk
