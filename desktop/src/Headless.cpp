#include "Headless.hpp"

#include <SDL.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "AppConfig.hpp"
#include "EngineGlue.hpp"
#include "FrameTimes.hpp"
#include "LocalHost.hpp"
#include "Monkey.hpp"
#include "ReaderKeys.hpp"
#include "SceneQuery.hpp"
#include "ScreenNames.hpp"
#include "ScreenRegistry.hpp"
#include "Script.hpp"
#include "Startup.hpp"
#include "Trace.hpp"
#include "Writable.hpp"
#include "engine/render/EglOffscreen.hpp"
#include "engine/render/GlesRenderer.hpp"
#include "engine/render/SdlRenderer.hpp"

namespace desk {

namespace {

bool isScreen(const std::string& name) {
    return !screenClassName(name).empty();
}

// Where the driver's frames are drawn: `draw` draws the current frame offscreen, `screenshot`
// draws it and writes it as a PNG file (false when it cannot).
struct Output {
    std::function<void()> draw;
    std::function<bool(const std::string& path)> screenshot;
    // The host's surface: a new size in the same context (false when no output of that size
    // can be made), and the context lost and a new one made (false when none can be).
    std::function<bool(int width, int height)> resize;
    std::function<bool()> loseContext;
};

class Driver {
  public:
    // With `times`, every frame is also drawn (output.draw) and its costs written there.
    // `moviePlaying` is set while the host plays the intro movie (until movie-end). With
    // `pace`, each frame is held to 1/60 s of wall time.
    Driver(Trace& trace, LocalHost& host, bool& moviePlaying, Output output, FrameTimes* times,
           std::ostream& err, bool pace = false)
        : trace_(trace),
          host_(host),
          output_(std::move(output)),
          times_(times),
          pace_(pace),
          err_(err),
          moviePlaying_(moviePlaying) {}

    // Runs every command; answers the exit status.
    int run(const std::vector<Command>& script, const std::string& scriptName) {
        for (const Command& c : script) {
            // Asked before each command, so an app closed by the last command ends the run without
            // a message. Commands left over after a close are reported but are no failure.
            if (!glue::running()) {
                err_ << scriptName << ":" << c.line
                     << ": the app has closed; the rest of the script is skipped\n";
                return kExitOk;
            }
            const int status = execute(c, scriptName);
            if (status != kExitOk) return status;
        }
        return kExitOk;
    }

  private:
    void frames(long long n) {
        for (long long i = 0; i < n && glue::running(); ++i) {
            ++frame_;
            trace_.setFrame(frame_);
            step();
            if (pace_) holdToFramePace();
        }
    }

    // One frame: the main-loop step, and with frame times its drawing, each timed.
    void step() {
        if (!times_) {
            glue::drawFrame(eng::kFrame);
            return;
        }
        // The step without drawing, then the drawing: the same order as one main-loop
        // step with a renderer (the GL ES backend draws inside the step), timed apart.
        eng::Director& director = glue::engine()->director();
        eng::Renderer* inStep = director.renderer();
        director.setRenderer(nullptr);
        const auto start = FrameTimes::Clock::now();
        glue::drawFrame(eng::kFrame);
        const auto updated = FrameTimes::Clock::now();
        director.setRenderer(inStep);
        std::optional<FrameTimes::Clock::duration> drawn;
        if (glue::running()) {
            output_.draw();
            drawn = FrameTimes::Clock::now() - updated;
        }
        times_->write(frame_, updated - start, drawn);
    }

    // With --pace, a frame ends no sooner than 1/60 s after the one before, as a device's
    // display does; a frame that ran late starts the count afresh instead of rushing the next.
    void holdToFramePace() {
        using Clock = std::chrono::steady_clock;
        const auto period = std::chrono::duration_cast<Clock::duration>(eng::kFrame);
        const auto now = Clock::now();
        if (!paceStart_ || now > *paceStart_ + period) {
            paceStart_ = now;
            return;
        }
        *paceStart_ += period;
        std::this_thread::sleep_until(*paceStart_);
    }

    // Design space (origin bottom left) -> surface pixels (origin top left).
    std::pair<float, float> toSurface(double x, double y) const {
        eng::Engine* engine = glue::engine();
        const eng::Size design = engine->director().designResolutionSize();
        const eng::Size surface = engine->director().frameSize();
        return {float(x * surface.width / design.width),
                float(surface.height - y * surface.height / design.height)};
    }
    void touch(void (*fn)(int, float, float), double x, double y) {
        const auto [px, py] = toSurface(x, y);
        const char* op = fn == glue::touchBegan ? "down" : fn == glue::touchEnded ? "up" : nullptr;
        if (op) {
            const eng::Point at{float(x), float(y)};
            trace_.writeTouch(op, at, topmostNodeAt(glue::engine()->director().runningScene(), at));
            fingerDown_ = fn == glue::touchBegan;
        }
        fn(kFinger, px, py);
    }
    bool onSurface(double x, double y) const {
        const auto [px, py] = toSurface(x, y);
        const eng::Size surface = glue::engine()->director().frameSize();
        return px >= 0 && py >= 0 && px <= surface.width && py <= surface.height;
    }

    // Why the app would ignore the command now; nothing when it would take it. The script
    // stops on such a command (it would be dropped silently); the monkey leaves it out.
    std::optional<std::string> refusal(const Command& c) const {
        using K = Command::Kind;
        eng::Director& director = glue::engine()->director();
        switch (c.kind) {
            case K::Tap:
            case K::Down:
            case K::Swipe:
                if (fingerDown_) return "a finger is down already (up X Y lifts it)";
                if (!onSurface(c.x1, c.y1))
                    return "the point lies outside the 1280 x 768 design space; the app ignores it";
                return std::nullopt;
            case K::Move:
            case K::Up:
                if (!fingerDown_) return "no finger is down (down X Y first)";
                return std::nullopt;
            case K::Back:
                if (!director.runningScene())
                    return "no screen runs yet: the intro movie plays until movie-end, and the app ignores "
                           "the back key until then";
                return std::nullopt;
            case K::MovieEnd:
                if (!moviePlaying_) return "no movie is playing; the app ignores its end";
                return std::nullopt;
            case K::Open:
                if (stuckTransition())
                    return "a transition runs while the director is paused (the app is in the background, or "
                           "a game froze it), so no screen change can be made";
                return std::nullopt;
            default:
                return std::nullopt;
        }
    }
    int refuse(const Command& c, const std::string& scriptName, const std::string& why) {
        err_ << scriptName << ":" << c.line << ": " << scriptLine(c) << ": " << why << "\n";
        return kExitScript;
    }

    // A transition that cannot end: the director does not advance it while paused.
    static bool stuckTransition() {
        const eng::Director& director = glue::engine()->director();
        return director.isPaused() && director.isTransitionRunning();
    }

    // `open` waits while a screen change is already due or a transition runs (the app would
    // drop the change), frame by frame, up to kLongestChangeWait; the trace says so once.
    bool waitForChange(const Command& c) {
        if (ScreenRegistry::canChange()) return true;
        eng::Director& director = glue::engine()->director();
        trace_.writeWait(c.line, scriptLine(c),
                         director.isTransitionRunning() ? "a transition runs" : "a screen change is due");
        for (int i = 0;
             i < kLongestChangeWait && glue::running() && !ScreenRegistry::canChange() && !stuckTransition();
             ++i)
            frames(1);
        return ScreenRegistry::canChange();
    }

    int execute(const Command& c, const std::string& scriptName) {
        using K = Command::Kind;
        eng::Engine& engine = *glue::engine();
        if (const auto why = refusal(c)) return refuse(c, scriptName, *why);
        switch (c.kind) {
            case K::Wait:
            case K::Frames:
                frames(c.frames);
                break;
            case K::Tap:
                touch(glue::touchBegan, c.x1, c.y1);
                frames(1);
                touch(glue::touchEnded, c.x1, c.y1);
                break;
            case K::Down:
                touch(glue::touchBegan, c.x1, c.y1);
                break;
            case K::Move:
                touch(glue::touchMoved, c.x1, c.y1);
                break;
            case K::Up:
                touch(glue::touchEnded, c.x1, c.y1);
                break;
            case K::Swipe:
                touch(glue::touchBegan, c.x1, c.y1);
                for (long long i = 1; i <= c.frames; ++i) {
                    frames(1);
                    const double f = double(i) / double(c.frames);
                    touch(glue::touchMoved, c.x1 + (c.x2 - c.x1) * f, c.y1 + (c.y2 - c.y1) * f);
                }
                if (c.frames == 0) touch(glue::touchMoved, c.x2, c.y2);
                touch(glue::touchEnded, c.x2, c.y2);
                break;
            case K::Back:
                glue::backKey();
                break;
            case K::Background:
                glue::enterBackground();
                break;
            case K::Foreground:
                glue::enterForeground();
                break;
            case K::MovieEnd:
                moviePlaying_ = false;
                glue::nativePlayMovieEnd();
                break;
            case K::CloseApp:
                glue::nativeCloseApp();
                break;
            case K::CancelClose:
                glue::nativeCancleCloseApp();
                break;
            case K::Network:
                host_.setNetwork(c.flag);
                break;
            case K::Installed:
                host_.setInstalled(c.text, c.flag);
                break;
            case K::Seed:
                engine.random().seed(uint64_t(c.number));
                break;
            case K::Open:
                if (!waitForChange(c)) {
                    if (!glue::running()) break;  // the app closed meanwhile: the run ends with a note
                    if (const auto why = refusal(c)) return refuse(c, scriptName, *why);
                    return refuse(c, scriptName,
                                  "no screen change could be made within " +
                                      std::to_string(kLongestChangeWait / 60) + " s");
                }
                if (!openScreen(c.text)) {
                    err_ << scriptName << ":" << c.line << ": the screen \"" << c.text
                         << "\" could not be set up\n";
                    return kExitScript;
                }
                break;
            case K::Dump:
                if (c.text.empty()) {
                    trace_.writeTree(engine.director().runningScene());
                } else if (!trace_.writeTreeFile(c.text, engine.director().runningScene())) {
                    err_ << scriptName << ":" << c.line << ": cannot write the dump \"" << c.text << "\"\n";
                    return kExitScript;
                }
                break;
            case K::Key:
                // A tap at the control's centre, exactly as `tap X Y` there; nothing when the
                // screen has no such control.
                if (const auto at =
                        readerKeyPoint(engine.director().runningScene(), *readerKeyNamed(c.text))) {
                    Command tap = c;
                    tap.kind = K::Tap;
                    tap.x1 = at->x;
                    tap.y1 = at->y;
                    return execute(tap, scriptName);
                }
                break;
            case K::Monkey:
                return monkey(c, scriptName);
            case K::Surface:
                if (!output_.resize(c.width, c.height)) {
                    err_ << scriptName << ":" << c.line << ": cannot make a " << c.width << " x " << c.height
                         << " surface\n";
                    return kExitFailure;
                }
                glue::surfaceChanged(c.width, c.height);
                break;
            case K::ContextLoss: {
                // As a device host does: the renderer entry again, in a new context.
                const eng::Size surface = engine.director().frameSize();
                if (!output_.loseContext()) {
                    err_ << scriptName << ":" << c.line << ": cannot make a new GL ES context\n";
                    return kExitFailure;
                }
                glue::surfaceCreated(int(surface.width), int(surface.height));
                break;
            }
            case K::Screenshot: {
                if (!output_.screenshot(c.text)) {
                    err_ << scriptName << ":" << c.line << ": cannot write the screenshot \"" << c.text
                         << "\"\n";
                    return kExitScript;
                }
                trace_.writeScreenshot(c.text);
                break;
            }
        }
        return kExitOk;
    }

    // `monkey SEED EVENTS`: reseeds the random source with SEED (so the line alone repeats),
    // then runs the monkey's events, each command traced as its script line. Every few events
    // the frame is also drawn offscreen, so drawing is exercised too.
    int monkey(const Command& c, const std::string& scriptName) {
        eng::Engine& engine = *glue::engine();
        engine.random().seed(uint64_t(c.number));
        trace_.writeMonkey("seed " + std::to_string(c.number));
        bool dialogAsked = false;
        const int id = engine.events().subscribe([&dialogAsked](const eng::Event& e) {
            if (auto* host = std::get_if<eng::HostEvent>(&e);
                host && host->method == "sendMSG_ColoseAPPDialog")
                dialogAsked = true;
        });
        struct Unsubscribe {
            eng::EventBus& bus;
            int id;
            ~Unsubscribe() { bus.unsubscribe(id); }
        } unsubscribe{engine.events(), id};
        Monkey monkey(uint64_t(c.number), ScreenRegistry::names());
        for (long long i = 0; i < c.frames && glue::running(); ++i) {
            for (Command step : monkey.next(engine.director().runningScene(), dialogAsked)) {
                if (step.kind == Command::Kind::CancelClose) dialogAsked = false;
                step.line = c.line;
                // The director ignores a replacement while a transition runs: let it end first.
                for (int wait = 0; step.kind == Command::Kind::Open && wait < kMonkeyLongestWait &&
                                   !ScreenRegistry::canChange() && !stuckTransition() && glue::running();
                     ++wait) {
                    Command frame;
                    frame.kind = Command::Kind::Frames;
                    frame.frames = 1;
                    trace_.writeMonkey(scriptLine(frame));
                    frames(1);
                }
                // What the app would ignore is not part of the session.
                if (refusal(step) || (step.kind == Command::Kind::Open && !ScreenRegistry::canChange()))
                    continue;
                trace_.writeMonkey(scriptLine(step));
                if (const int status = execute(step, scriptName); status != kExitOk) return status;
                if (!glue::running()) break;
            }
            if (i % kMonkeyDrawEvery == 0 && glue::running()) output_.draw();
        }
        return kExitOk;
    }

    static constexpr long long kMonkeyDrawEvery = 8;
    static constexpr int kMonkeyLongestWait = 600;  // frames
    static constexpr int kLongestChangeWait = 600;  // frames
    static constexpr int kFinger = 0;
    Trace& trace_;
    LocalHost& host_;
    Output output_;
    FrameTimes* times_;
    bool pace_ = false;
    std::optional<std::chrono::steady_clock::time_point> paceStart_;
    std::ostream& err_;
    unsigned long frame_ = 0;
    bool& moviePlaying_;
    bool fingerDown_ = false;
};

// Leaves the process as it was found, whichever way the run ends.
struct GlueSession {
    // The engine hook captures locals of runHeadless by reference, so it is cleared before they
    // go. After a complete run this is the second shutdown, following the explicit one.
    ~GlueSession() {
        glue::shutdown();
        glue::onEngineCreated({});
        setAppConfig({});
    }
};

}  // namespace

int runHeadless(const Options& options, std::ostream& err) {
    std::ifstream scriptFile(options.script);
    if (!scriptFile) {
        err << "cannot read the script \"" << options.script << "\"\n";
        return kExitScript;
    }
    ScriptError error;
    const auto script = parseScript(scriptFile, options.script, isScreen, error);
    if (!script) {
        err << error.message << "\n";
        return kExitScript;
    }
    if (auto problem =
            checkAssetFolder(options.assets, options.start.empty() ? kFirstScreen : options.start)) {
        err << *problem << "\n";
        return kExitScript;
    }
    std::ofstream traceFile(options.trace, std::ios::out | std::ios::trunc);
    if (!traceFile) {
        err << "cannot write the trace \"" << options.trace << "\"\n";
        return kExitScript;
    }

    std::ofstream timesFile;
    std::optional<FrameTimes> times;
    if (!options.frameTimes.empty()) {
        timesFile.open(options.frameTimes, std::ios::out | std::ios::trunc);
        if (!timesFile) {
            err << "cannot write the frame times \"" << options.frameTimes << "\"\n";
            return kExitScript;
        }
        times.emplace(timesFile);
    }

    WritableDir writable(options.writable, /*temporary=*/!options.writable);
    if (!writable.ok()) {
        err << writable.error() << "\n";
        return kExitFailure;
    }
    const int width = options.size ? options.size->first : 1280;
    const int height = options.size ? options.size->second : 768;
    // SDL's software renderer draws the screenshots only; the GL ES backend is the renderer
    // entry's own, drawing every frame in the offscreen context as it would on a device.
    std::unique_ptr<eng::SdlRenderer> renderer;
    std::unique_ptr<eng::EglOffscreen> gl;
    if (options.renderer == Options::Renderer::Gles) {
        std::string why;
        gl = eng::EglOffscreen::create(width, height, why);
        if (!gl) {
            err << "cannot make an offscreen GL ES surface of " << width << " x " << height << ": " << why
                << "\n";
            return kExitFailure;
        }
    } else {
        renderer = eng::SdlRenderer::createOffscreen(width, height);
        if (!renderer) {
            err << "cannot make an offscreen surface of " << width << " x " << height << ": "
                << SDL_GetError() << "\n";
            return kExitFailure;
        }
    }

    Trace trace(traceFile);
    // The script gives the host's answers; the driver only notes that the movie plays.
    bool moviePlaying = false;
    LocalHost::Hooks hooks;
    hooks.playMovie = [&moviePlaying] { moviePlaying = true; };
    LocalHost host(std::move(hooks));
    host.setNetwork(options.network);
    for (const auto& package : options.installed) host.setInstalled(package, true);
    setAppConfig(AppConfig{options.adServer});

    ConsoleLog console(options.verbose);
    GlueSession session;
    eng::EngineConfig config;
    useAssets(config, options.assets);
    config.writablePath = writable.path();
    config.logToConsole = true;
    glue::configure(std::move(config));
    glue::onEngineCreated([&](eng::Engine& engine) {
        trace.attach(engine.events());
        if (options.seed) engine.random().seed(*options.seed);
    });
    // The renderer entry's first call: engine, application object, launch (frame 0).
    const auto launchStart = FrameTimes::Clock::now();
    glue::surfaceCreated(width, height);
    if (times) times->write(0, FrameTimes::Clock::now() - launchStart, std::nullopt);
    if (!glue::engine()) {
        err << "the app did not start\n";
        return kExitFailure;
    }
    if (gl && !glue::glesRenderer()) {
        err << "the GL ES renderer could not be set up in the offscreen context\n";
        return kExitFailure;
    }
    if (!options.start.empty()) {
        if (!openScreen(options.start)) {
            err << "the screen \"" << options.start << "\" could not be set up\n";
            return kExitFailure;
        }
        moviePlaying = false;  // the screen stands in for the intro and the menu after it
    }
    Output output;
    output.draw = [&] {
        eng::Director& director = glue::engine()->director();
        if (gl) {
            director.drawScene();
            // Timed frames are finished frames: GL returns before the drawing is done.
            if (times) glue::glesRenderer()->finish();
            return;
        }
        director.setRenderer(renderer.get());
        director.drawScene();
        director.setRenderer(nullptr);
    };
    output.screenshot = [&](const std::string& path) {
        output.draw();
        return gl ? eng::SdlRenderer::writePng(glue::glesRenderer()->readPixels(), path)
                  : renderer->saveScreenshot(path);
    };
    output.resize = [&](int w, int h) {
        if (gl) return gl->resize(w, h);
        renderer = eng::SdlRenderer::createOffscreen(w, h);
        return renderer != nullptr;
    };
    // SDL's renderer has no context to lose: the engine's graphics state is re-created alone.
    output.loseContext = [&] {
        if (!gl) return true;
        const int w = gl->width(), h = gl->height();
        gl.reset();  // the context goes with everything uploaded to it
        std::string why;
        gl = eng::EglOffscreen::create(w, h, why);
        if (!gl)
            err << "cannot make an offscreen GL ES surface of " << w << " x " << h << ": " << why << "\n";
        return gl != nullptr;
    };
    Driver driver(trace, host, moviePlaying, output, times ? &*times : nullptr, err, options.pace);
    const int status = driver.run(*script, options.script);
    glue::shutdown();  // scenes go now, while the trace still listens (page-view ends)
    if (!trace.good()) {
        err << "the trace \"" << options.trace << "\" could not be written completely\n";
        return kExitFailure;
    }
    if (times && !(timesFile.flush() && times->good())) {
        err << "the frame times \"" << options.frameTimes << "\" could not be written completely\n";
        return kExitFailure;
    }
    return status;
}

}  // namespace desk
