// Every registered screen, run as the app runs it (the engine glue, the launch, the main menu,
// then the screen through the screen table), on the placeholder pack with the offscreen
// software output at 1280 x 768:
//  - steady/<screen>: one update step (no drawing) once the screen has run for 2 s;
//  - timeline/<screen>: its first 40 s, every frame timed: the update alone and the update
//    plus drawing, as median, 99th percentile, maximum and the frame of the maximum (frame 1
//    is the one that puts the screen on the stage); the main menu's popup shows at 1 s; each
//    frame's cost is the smaller of two runs;
//  - build/<screen>: cold, in a fresh app: building the scene, its first update (the frame
//    that puts it on the stage) and its first drawing (texture uploads), timed apart;
//  - change/<from>-<to>: a tap on the control that leaves <from> (the next arrow, the back
//    arrow, the main menu's pictures, the game menu's cards), then every frame timed until <to>
//    runs alone, paced at 60 frames a second as on a device: the worst frame and update and, for
//    the frames of the transition after the one that built <to>, the first (which uploads the
//    new pictures), the median and the worst; also the 99th percentile of all its runs'
//    transition frames and how many took over 8 ms. The story's pages forwards by the next arrow
//    and back by the back arrow (change/<page>-<page before>);
//  - gles_change/<from>-<to>: the same drawn by the GL ES back end (offscreen EGL, each frame
//    finished), with the draw calls of the transition's frames (median and most; the page
//    turns and the slide-in from below);
//  - ads/TzMainMenuScene: the launch against a loopback ad server answering with a list of
//    1,000 entries and the picture tools/ad_server.py serves, paced, until the popup has slid
//    in: the worst update and frame of the frames that build no scene, and the frames in which
//    the list reply, the picture and the popup arrive.
// The app's own ad service runs everywhere, against that server.
// The screens are walked from ScreenRegistry::names(), so a new screen is measured without a
// change here. The pack is the build's own (or PB_ASSETS when set).
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "AdSeam.hpp"
#include "AppConfig.hpp"
#include "EngineGlue.hpp"
#include "HostBridge.hpp"
#include "PublicADS.hpp"
#include "ScreenLayer.hpp"
#include "ScreenRegistry.hpp"
#include "TzCommendSprite.hpp"
#include "engine/Engine.hpp"
#include "engine/core/Transition.hpp"
#include "engine/render/EglOffscreen.hpp"
#include "engine/render/GlesRenderer.hpp"
#include "engine/render/SdlRenderer.hpp"
#include "support/HttpTestServer.hpp"
#include "support/RecordingHost.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double micros(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

std::string assets() {
    if (const char* env = std::getenv("PB_ASSETS"); env && *env) return env;
#ifdef PB_BINARY_DIR
    return PB_BINARY_DIR "/assets";
#else
    return std::filesystem::absolute("assets").string();
#endif
}

// The loopback ad server every app of this program talks to: the list (1,000 entries for other
// apps, then this app's) and the picture.
pbtest::HttpTestServer& adServer() {
    static pbtest::HttpTestServer* server = [] {
        auto* s = new pbtest::HttpTestServer;
        std::string list = R"({"status":0,"data":{"resourceList":[)";
        for (int i = 0; i < 1000; ++i)
            list +=
                R"({"displayOrder":2,"original":")" + s->url("/other.png") +
                R"(","action":"http://dl.example/other.apk","title":"Other App","subtitle":"com.example.other"},)";
        list +=
            R"({"displayOrder":1,"original":")" + s->url("/recommend.png") +
            R"(","action":"http://dl.example/app.apk","title":"Moon App","subtitle":"com.example.moonapp"}]}})";
        // Answered after 0.2 s, as over a real network: the reply comes in a frame of its own.
        s->route("/api/app/resourcelist_ng.json", [list](const pbtest::HttpTestRequest&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            pbtest::HttpTestResponse r;
            r.body = list;
            r.headers = {{"Content-Type", "application/json"}};
            return r;
        });
        std::ifstream in(assets() + "/Parentsead.png", std::ios::binary);
        s->serve("/recommend.png", 200, std::string(std::istreambuf_iterator<char>(in), {}), "image/png");
        return s;
    }();
    return *server;
}

// The whole app, launched to the main menu, with a fresh engine and writable folder.
class App {
  public:
    explicit App(bool gles = false) {
        char pattern[] = "/tmp/pb-bench-XXXXXX";
        writable_ = mkdtemp(pattern) ? std::string(pattern) + "/" : std::string("/tmp/");
        setAppConfig(AppConfig{adServer().url()});
        host_ = pbtest::RecordingHost::install();  // the network is up, the app not installed
        eng::EngineConfig config;
        config.assetRoot = assets();
        config.writablePath = writable_;
        glue::configure(std::move(config));
        glue::onEngineCreated([](eng::Engine& engine) { engine.random().seed(1); });
        glue::surfaceCreated(1280, 768);
        if (gles) {
            std::string why;
            context_ = eng::EglOffscreen::create(1280, 768, why);
            if (context_) {
                auto renderer = eng::GlesRenderer::create(1280, 768);
                if (renderer) renderer->setDesignSize({1280, 768});
                gl_ = renderer.get();
                output_ = std::move(renderer);
            }
        } else {
            output_ = eng::SdlRenderer::createOffscreen(1280, 768);
        }
        gles_ = gles;
        glue::nativePlayMovieEnd();
        frame();
    }
    ~App() {
        glue::shutdown();
        output_.reset();
        context_.reset();
        glue::onEngineCreated({});
        setAppConfig({});
        setHostBridge(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(writable_, ignored);
    }
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    eng::Director& director() { return glue::engine()->director(); }
    // Null when it draws with SDL's software renderer, or when the GL ES back end could not be made.
    eng::GlesRenderer* gles() { return gl_; }
    // False when no renderer could be made (no GL ES context on this machine).
    bool drawing() const { return output_ != nullptr; }

    struct Cost {
        double update_us = 0, draw_us = 0;
        double total() const { return update_us + draw_us; }
    };
    // One frame of 1/60 s: the main-loop step, then drawing it, timed apart.
    Cost frame() {
        const auto start = Clock::now();
        glue::drawFrame(eng::kFrame);
        const auto updated = Clock::now();
        director().setRenderer(output_.get());
        director().drawScene();
        if (gles_) glFinish();  // a GL ES frame counts once the GPU has drawn it
        director().setRenderer(nullptr);
        return {micros(updated - start), micros(Clock::now() - updated)};
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    void tap(eng::Point design) {
        // Design space (origin bottom left) -> surface pixels of the 1280 x 768 surface.
        glue::touchBegan(0, design.x, 768 - design.y);
        glue::touchEnded(0, design.x, 768 - design.y);
    }
    bool open(const std::string& screen) {
        if (!ScreenRegistry::replaceScene(screen)) return false;
        frame();
        return glue::runningScreen() == screen;
    }

  private:
    std::string writable_;
    std::shared_ptr<pbtest::RecordingHost> host_;
    std::unique_ptr<eng::EglOffscreen> context_;
    std::unique_ptr<eng::Renderer> output_;
    eng::GlesRenderer* gl_ = nullptr;  // output_, when it is the GL ES back end
    bool gles_ = false;
};

struct Spread {
    double median = 0, p99 = 0, max = 0;
    size_t maxAt = 0;  // index of the maximum
};
Spread spread(const std::vector<double>& values) {
    Spread s;
    if (values.empty()) return s;
    s.maxAt = size_t(std::max_element(values.begin(), values.end()) - values.begin());
    s.max = values[s.maxAt];
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    s.median = sorted[sorted.size() / 2];
    s.p99 = sorted[std::min(sorted.size() - 1, size_t(double(sorted.size()) * 0.99))];
    return s;
}

void report(benchmark::State& state, const char* what, const Spread& s) {
    const std::string w = what;
    state.counters[w + "_med_us"] = s.median;
    state.counters[w + "_p99_us"] = s.p99;
    state.counters[w + "_max_us"] = s.max;
    state.counters[w + "_max_frame"] = double(s.maxAt + 1);
}

void steady(benchmark::State& state, std::string screen) {
    App app;
    if (!app.open(screen)) {
        state.SkipWithError("the screen could not be opened");
        return;
    }
    app.frames(120);
    for (auto _ : state) glue::drawFrame(eng::kFrame);
}

// Two runs, each frame's cost the smaller of its two: a frame preempted by another process on
// a busy machine (a scheduler tick, 4 ms) rarely is so in both, work the screen does always is.
void timeline(benchmark::State& state, std::string screen) {
    constexpr int kFrames = 40 * 60, kRuns = 2;
    for (auto _ : state) {
        std::vector<double> update(kFrames, 1e300), whole(kFrames, 1e300);
        std::set<size_t> builds{0};  // frames that built a scene (the first puts the screen up)
        for (int run = 0; run < kRuns; ++run) {
            App app;
            const auto built = Clock::now();
            if (!ScreenRegistry::replaceScene(screen)) {
                state.SkipWithError("the screen could not be opened");
                return;
            }
            const double build = micros(Clock::now() - built);
            for (size_t i = 0; i < size_t(kFrames); ++i) {
                const int screens = ScreenLayer::liveScreens();
                const App::Cost c = app.frame();
                if (ScreenLayer::liveScreens() > screens) builds.insert(i);  // the screen moved on
                update[i] = std::min(update[i], c.update_us + (i == 0 ? build : 0));
                whole[i] = std::min(whole[i], c.total() + (i == 0 ? build : 0));
            }
        }
        report(state, "update", spread(update));
        report(state, "frame", spread(whole));
        // The frames that built no scene (a page going on to the next by itself builds one).
        double restMax = 0;
        size_t restAt = 0;
        for (size_t i = 0; i < update.size(); ++i)
            if (!builds.count(i) && update[i] > restMax) {
                restMax = update[i];
                restAt = i;
            }
        state.counters["update_rest_max_us"] = restMax;
        state.counters["update_rest_max_frame"] = double(restAt + 1);
    }
}

void build(benchmark::State& state, std::string screen) {
    double builds = 0, enters = 0, draws = 0;
    for (auto _ : state) {
        App app;
        const auto start = Clock::now();
        auto scene = ScreenRegistry::createScene(screen);
        const auto built = Clock::now();
        if (!scene) {
            state.SkipWithError("the screen could not be built");
            return;
        }
        app.director().replaceScene(scene);
        scene = nullptr;
        const App::Cost first = app.frame();
        const double b = micros(built - start);
        builds += b;
        enters += first.update_us;
        draws += first.draw_us;
        state.SetIterationTime((b + first.update_us) / 1e6);
    }
    const double n = double(state.iterations());
    state.counters["build_us"] = builds / n;
    state.counters["first_update_us"] = enters / n;
    state.counters["open_us"] = (builds + enters) / n;
    state.counters["first_draw_us"] = draws / n;
}

// Each figure is the median of the iterations' (a preempted frame in one run does not decide it).
void change(benchmark::State& state, std::string from, std::string to, eng::Point control, bool gles) {
    std::vector<double> worst, worstUpdate, turnWorst, turnFirst, turnMedian, frames;
    std::vector<double> allTurns, drawCalls;  // every run's transition frames, pooled
    for (auto _ : state) {
        state.PauseTiming();
        App app(gles);
        if (!app.drawing()) {
            state.SkipWithError("no GL ES context on this machine");
            return;
        }
        if (from != "TzMainMenuScene" && !app.open(from)) {
            state.SkipWithError("the first screen could not be opened");
            return;
        }
        app.frames(60);
        state.ResumeTiming();
        app.tap(control);
        int n = 0;
        bool built = false;
        double w = 0, wu = 0;
        std::vector<double> turn;  // the transition's frames after the one that built `to`
        const int before = ScreenLayer::liveScreens();
        auto next = Clock::now();
        while (n < 600 && (glue::runningScreen() != to || app.director().isTransitionRunning())) {
            // Paced as a device paces them, so the loader threads have the control's pulse in
            // wall time too (unpaced, its 0.4 s would pass in a few milliseconds).
            std::this_thread::sleep_until(next);
            next += std::chrono::microseconds(16'667);
            const App::Cost c = app.frame();
            ++n;
            const bool buildsNow = !built && ScreenLayer::liveScreens() > before;
            w = std::max(w, c.total());
            wu = std::max(wu, c.update_us);
            if (app.director().isTransitionRunning() && built) {
                turn.push_back(c.total());
                if (app.gles()) drawCalls.push_back(double(app.gles()->drawCallsInFrame()));
            }
            built = built || buildsNow;
        }
        state.PauseTiming();
        if (glue::runningScreen() != to) {
            state.SkipWithError(("the change did not reach " + to).c_str());
            return;
        }
        const Spread t = spread(turn);
        worst.push_back(w);
        worstUpdate.push_back(wu);
        turnWorst.push_back(t.max);
        turnFirst.push_back(turn.empty() ? 0 : turn.front());
        turnMedian.push_back(t.median);
        frames.push_back(n);
        allTurns.insert(allTurns.end(), turn.begin(), turn.end());
        state.ResumeTiming();
    }
    const auto median = [](const std::vector<double>& v) { return spread(v).median; };
    state.counters["worst_frame_us"] = median(worst);
    state.counters["worst_update_us"] = median(worstUpdate);
    state.counters["worst_turn_frame_us"] = median(turnWorst);
    // The transition's first frame also uploads the new screen's pictures to the renderer.
    state.counters["first_turn_frame_us"] = median(turnFirst);
    state.counters["median_turn_frame_us"] = median(turnMedian);
    state.counters["frames"] = median(frames);
    // Over all runs: one slow frame in one run shows here, where the medians above hide it.
    state.counters["turn_frames"] = double(allTurns.size());
    state.counters["turn_frames_p99_us"] = spread(allTurns).p99;
    state.counters["turn_frames_over_8ms"] =
        double(std::count_if(allTurns.begin(), allTurns.end(), [](double us) { return us > 8000; }));
    if (gles) {
        const Spread calls = spread(drawCalls);
        state.counters["turn_draw_calls_med"] = calls.median;
        state.counters["turn_draw_calls_max"] = calls.max;
    }
}

// The launch against the loopback ad server, paced as on a device, until the popup has slid in
// (or 4 s): the frames that build no scene (all but the launch's), the list reply's frame, the
// picture's (the frame that takes its decode from the loader threads) and the popup's.
void ads(benchmark::State& state) {
    std::vector<double> worst, worstUpdate, list, picture, popup, listUpdate, pictureUpdate, popupUpdate;
    for (auto _ : state) {
        App app;
        PublicADS* service = PublicADS::sharedPublicADS();
        double w = 0, wu = 0;
        App::Cost listCost{-1, 0}, pictureCost{-1, 0}, popupCost{-1, 0};
        auto next = Clock::now();
        for (int n = 0; n < 240 && popupCost.update_us < 0; ++n) {
            std::this_thread::sleep_until(next);
            next += std::chrono::microseconds(16'667);
            // The list is parsed and stored by a worker; its frame is the one that takes the result.
            const bool parsing = service->isPictureDecoding() && !service->isImageReady();
            const bool hadPicture = service->isImageReady();
            const App::Cost c = app.frame();
            w = std::max(w, c.total());
            wu = std::max(wu, c.update_us);
            if (parsing && !service->isPictureDecoding() && listCost.update_us < 0) listCost = c;
            if (!hadPicture && service->isImageReady()) pictureCost = c;
            if (eng::Node* scene = glue::engine()->director().runningScene())
                for (const auto& layer : scene->children())
                    if (layer->getChildByTag(252)) popupCost = c;
        }
        if (popupCost.update_us < 0) {
            state.SkipWithError("no popup within 4 s");
            return;
        }
        app.frames(30);  // it slides in
        worst.push_back(w);
        worstUpdate.push_back(wu);
        list.push_back(listCost.total());
        picture.push_back(pictureCost.total());
        popup.push_back(popupCost.total());
        listUpdate.push_back(listCost.update_us);
        pictureUpdate.push_back(pictureCost.update_us);
        popupUpdate.push_back(popupCost.update_us);
    }
    const auto median = [](const std::vector<double>& v) { return spread(v).median; };
    state.counters["worst_frame_us"] = median(worst);
    state.counters["worst_update_us"] = median(worstUpdate);
    state.counters["list_frame_us"] = median(list);
    state.counters["picture_frame_us"] = median(picture);
    state.counters["popup_frame_us"] = median(popup);
    state.counters["list_update_us"] = median(listUpdate);
    state.counters["picture_update_us"] = median(pictureUpdate);
    state.counters["popup_update_us"] = median(popupUpdate);
}

// The story pages by number, as their class names spell it.
const char* const kPages[] = {"one",      "two",      "three",   "four",   "five",   "six",
                              "seven",    "eight",    "nine",    "ten",    "eleven", "twelve",
                              "thirteen", "fourteen", "fifteen", "sixteen"};

void registerAll() {
    const std::vector<std::string> names = ScreenRegistry::names();
    for (const auto& name : names) {
        benchmark::RegisterBenchmark(("steady/" + name).c_str(), steady, name)
            ->Unit(benchmark::kMicrosecond)
            ->MinTime(0.2);
    }
    for (const auto& name : names) {
        benchmark::RegisterBenchmark(("timeline/" + name).c_str(), timeline, name)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    for (const auto& name : names) {
        benchmark::RegisterBenchmark(("build/" + name).c_str(), build, name)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(5);
    }
    const auto registered = [&](const std::string& n) { return ScreenRegistry::has(n); };
    // Every way a reader opens a screen: the main menu's pictures, the game menu's cards, the
    // story's next and back arrows.
    struct Way {
        std::string from, to;
        eng::Point control;
    };
    std::vector<Way> ways = {{"TzMainMenuScene", "YStoy_one", {376, 435}},
                             {"TzMainMenuScene", "TzGameMenuScene", {1036, 490}},
                             {"TzMainMenuScene", "TzParentReadScene", {512, 89}},
                             {"TzGameMenuScene", "TzMooncake", {320, 314}},
                             {"TzGameMenuScene", "TzCardScene", {640, 227}},
                             {"TzGameMenuScene", "MooncakeLayer", {960, 272}}};
    for (size_t i = 0; i + 1 < std::size(kPages); ++i) {
        const std::string page = std::string("YStoy_") + kPages[i],
                          next = std::string("YStoy_") + kPages[i + 1];
        ways.push_back({page, next, {1230, 37}});
        ways.push_back({next, page, {50, 37}});
    }
    for (bool gles : {false, true})
        for (const Way& w : ways) {
            if (!registered(w.from) || !registered(w.to)) continue;
            benchmark::RegisterBenchmark(((gles ? "gles_change/" : "change/") + w.from + "-" + w.to).c_str(),
                                         change, w.from, w.to, w.control, gles)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3);
        }
    benchmark::RegisterBenchmark("ads/TzMainMenuScene", ads)->Unit(benchmark::kMillisecond)->Iterations(3);
}

}  // namespace

int main(int argc, char** argv) {
    registerAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
