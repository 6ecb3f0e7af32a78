// Drawing costs on the offscreen (software) output at 1280 x 768:
//  - the busiest registered screen, drawn whole with the placeholder pack;
//  - N sprites drawn by the engine (scene graph walk, transforms, geometry calls) against the
//    same N pictures drawn with plain SDL copy calls; the ratio of the two is the engine's
//    overhead per sprite.
//  - the same two on the GL ES backend in an offscreen EGL context (Mesa's llvmpipe here, a
//    software GPU: a device's GPU is another matter), each frame finished before the next.
// The pack is the build's own (or ./assets, or PB_ASSETS when set).
#include <GLES2/gl2.h>
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "ScreenRegistry.hpp"
#include "engine/Engine.hpp"
#include "engine/render/EglOffscreen.hpp"
#include "engine/render/GlesRenderer.hpp"
#include "engine/render/SdlRenderer.hpp"
#include "engine/scene/Sprite.hpp"

namespace {

std::string assets() {
    if (const char* env = std::getenv("PB_ASSETS"); env && *env) return env;
#ifdef PB_BINARY_DIR
    return PB_BINARY_DIR "/assets";  // the pack of the build this benchmark belongs to
#else
    return std::filesystem::absolute("assets").string();
#endif
}

eng::Image checker(int size) {
    eng::Image image;
    image.width = image.height = size;
    image.rgba.resize(size_t(size) * size_t(size) * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            uint8_t* p = &image.rgba[(size_t(y) * size_t(size) + size_t(x)) * 4];
            const bool dark = ((x / 8) + (y / 8)) % 2 != 0;
            p[0] = dark ? 40 : 230;
            p[1] = 120;
            p[2] = dark ? 200 : 60;
            p[3] = 255;
        }
    return image;
}

// Where sprite i stands, scaled a little and, when `turned`, rotated; the same for both contenders.
struct Placement {
    float x, y, rotation, scale;
};
Placement place(int i, bool turned) {
    return {float((i * 97) % 1216 + 32), float((i * 57) % 704 + 32), turned ? float((i * 13) % 360) : 0.0f,
            0.75f + float(i % 5) * 0.1f};
}

size_t countNodes(const eng::Node& node) {
    size_t n = 1;
    for (const auto& child : node.children()) n += countNodes(*child);
    return n;
}

// One backend's offscreen output; a GL ES frame is finished (the GPU has drawn it) when it ends.
struct Output {
    std::unique_ptr<eng::EglOffscreen> context;
    std::unique_ptr<eng::Renderer> renderer;
    bool gles = false;
    explicit Output(bool useGles) : gles(useGles) {
        if (!gles) {
            renderer = eng::SdlRenderer::createOffscreen(1280, 768);
            return;
        }
        std::string why;
        context = eng::EglOffscreen::create(1280, 768, why);
        if (context) renderer = eng::GlesRenderer::create(1280, 768);
    }
    void finish() const {
        if (gles) glFinish();
    }
};

void BM_BusiestScreen(benchmark::State& state) {
    eng::EngineConfig config;
    config.assetRoot = assets();
    config.writablePath = "/tmp/";
    eng::Engine engine(std::move(config));
    engine.random().seed(1);
    // The registered screen with the most nodes, each shown in turn through the director as
    // the app shows them (a second into its timeline).
    std::string busiest;
    size_t most = 0;
    auto show = [&](const std::string& name) {
        auto scene = ScreenRegistry::createScene(name);
        if (!scene) return false;
        if (engine.director().runningScene())
            engine.director().replaceScene(scene);
        else
            engine.director().runWithScene(scene);
        for (int i = 0; i < 60; ++i) engine.director().mainLoop(eng::kFrame);
        return engine.director().runningScene() != nullptr;
    };
    for (const auto& name : ScreenRegistry::names()) {
        if (!show(name)) continue;
        const size_t nodes = countNodes(*engine.director().runningScene());
        if (nodes > most) {
            most = nodes;
            busiest = name;
        }
    }
    const Output output(state.range(0) != 0);
    if (busiest.empty() || !output.renderer || !show(busiest)) {
        state.SkipWithError("no screen to draw");
        return;
    }
    engine.director().setRenderer(output.renderer.get());
    for (auto _ : state) {
        engine.director().drawScene();
        output.finish();
    }
    engine.director().setRenderer(nullptr);
    state.SetLabel(busiest + ", " + std::to_string(most) + " nodes" +
                   (output.gles ? ", GL ES" : ", software"));
}
// Argument: the backend, software (0) or GL ES (1).
BENCHMARK(BM_BusiestScreen)->Arg(0)->Arg(1)->ArgName("gles")->Unit(benchmark::kMillisecond);

void BM_EngineSprites(benchmark::State& state) {
    eng::EngineConfig config;
    config.writablePath = "/tmp/";
    eng::Engine engine(std::move(config));
    auto texture = eng::Texture::create(checker(64), "checker");
    auto scene = eng::Scene::create();
    for (int i = 0; i < state.range(0); ++i) {
        auto sprite = eng::Sprite::createWithTexture(texture);
        const Placement p = place(i, state.range(1) != 0);
        sprite->setPosition(p.x, p.y);
        sprite->setRotation(p.rotation);
        sprite->setScale(p.scale);
        scene->addChild(sprite);
    }
    const Output output(state.range(2) != 0);
    if (!output.renderer) {
        state.SkipWithError("no output");
        return;
    }
    for (auto _ : state) {
        output.renderer->beginFrame();
        scene->visit(*output.renderer, eng::DrawState{});
        output.renderer->endFrame();
        output.finish();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// Arguments: N sprites, turned (1) or upright (0), software (0) or GL ES (1).
BENCHMARK(BM_EngineSprites)
    ->ArgsProduct({{100, 500, 2000, 10000}, {0, 1}, {0, 1}})
    ->ArgNames({"n", "turned", "gles"})
    ->Unit(benchmark::kMillisecond);

void BM_PlainSdlSprites(benchmark::State& state) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1280, 768, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    const eng::Image image = checker(64);
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 64, 64);
    SDL_UpdateTexture(texture, nullptr, image.rgba.data(), 64 * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    for (auto _ : state) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        for (int i = 0; i < state.range(0); ++i) {
            const Placement p = place(i, state.range(1) != 0);
            const float size = 64 * p.scale;
            const SDL_FRect dst{p.x - size / 2, 768 - p.y - size / 2, size, size};
            SDL_RenderCopyExF(renderer, texture, nullptr, &dst, p.rotation, nullptr, SDL_FLIP_NONE);
        }
        SDL_RenderFlush(renderer);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}
BENCHMARK(BM_PlainSdlSprites)
    ->ArgsProduct({{100, 500, 2000, 10000}, {0, 1}})
    ->ArgNames({"n", "turned"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
