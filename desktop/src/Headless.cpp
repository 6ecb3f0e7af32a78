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
    return ScreenRegistry::has(name);
}

// Where the driver's frames are drawn: `draw` draws the current frame offscreen, `screenshot`
// draws it and writes it as a PNG file (false when it cannot).
struct Output {
    std::function<void()> draw;
    std::function<bool(const std::string& path)> screenshot;
};

class Driver {
  public:
    // With `times`, every frame is also drawn (output.draw) and its costs written there.
    Driver(Trace& trace, LocalHost& host, Output output, FrameTimes* times, std::ostream& err, bool pace = false)
        : trace_(trace), host_(host), output_(std::move(output)), times_(times), err_(err), pace_(pace) {}

    // Runs every command; answers the exit status.
    int run(const std::vector<Command>& script, const std::string& scriptName) {
        for (const Command& c : script) {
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
        fn(kFinger, px, py);
    }

    int execute(const Command& c, const std::string& scriptName) {
        using K = Command::Kind;
        eng::Engine& engine = *glue::engine();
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
                if (!openScreen(c.text)) {
                    err_ << scriptName << ":" << c.line << ": the screen \"" << c.text
                         << "\" could not be set up\n";
                    return kExitScript;
                }
                break;
            case K::Dump:
                trace_.writeTree(engine.director().runningScene());
                break;
            case K::Monkey:
                return monkey(c, scriptName);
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
                                   !engine.director().canReplaceScene() && glue::running();
                     ++wait) {
                    Command frame;
                    frame.kind = Command::Kind::Frames;
                    frame.frames = 1;
                    trace_.writeMonkey(scriptLine(frame));
                    frames(1);
                }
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
    static constexpr int kFinger = 0;
    Trace& trace_;
    LocalHost& host_;
    Output output_;
    FrameTimes* times_;
    bool pace_ = false;
    std::optional<std::chrono::steady_clock::time_point> paceStart_;
    std::ostream& err_;
    unsigned long frame_ = 0;
};

// Leaves the process as it was found, whichever way the run ends.
struct GlueSession {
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
    LocalHost host(LocalHost::Hooks{});  // the script gives the host's answers
    host.setNetwork(options.network);
    for (const auto& package : options.installed) host.setInstalled(package, true);
    setAppConfig(AppConfig{options.adServer});

    GlueSession session;
    eng::EngineConfig config;
    config.assetRoot = options.assets;
    config.writablePath = writable.path();
    config.logToConsole = false;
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
    if (!options.start.empty() && !openScreen(options.start)) {
        err << "the screen \"" << options.start << "\" could not be set up\n";
        return kExitFailure;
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
    Driver driver(trace, host, output, times ? &*times : nullptr, err, options.pace);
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
