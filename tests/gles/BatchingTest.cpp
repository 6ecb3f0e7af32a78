// What the GL ES backend sends to the GPU: one draw call per run of draws sharing a texture
// and blending, each picture uploaded once, and no allocation in a frame once the buffers have
// grown to the frame's largest batch.
#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>

#include "Pictures.hpp"
#include "engine/Engine.hpp"
#include "engine/render/TransitionPainter.hpp"
#include "engine/scene/Sprite.hpp"
#include "support/EngineFixture.hpp"

namespace {
std::atomic<size_t> g_allocations{0};
}

// Every allocation of the test program is counted (the test reads the count around a frame);
// all the plain forms are replaced, so that what one form allocates another may free.
void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ++g_allocations;
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

using namespace eng;
using namespace pbtest;

namespace {

class Batching : public EngineTest {
  protected:
    void SetUp() override {
        context_ = makeContext(640, 384);
        ASSERT_TRUE(context_);
        gles_ = GlesRenderer::create(640, 384);
        ASSERT_TRUE(gles_);
        a_ = Texture::create(patternImage(32, 32), "a");
        b_ = Texture::create(patternImage(16, 16), "b");
    }
    // `count` quads in a row, textured by `pick(i)` (null: plain colour) at opacity `alpha(i)`.
    template <typename Pick, typename Alpha>
    void frame(int count, Pick pick, Alpha alpha) {
        gles_->beginFrame();
        for (int i = 0; i < count; ++i) {
            const float x = float(i % 40) * 30, y = float(i / 40) * 30;
            const Point corners[4] = {{x, y}, {x + 28, y}, {x + 28, y + 28}, {x, y + 28}};
            const Point uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
            drawQuad(*gles_, pick(i), corners, uv, Color4B{255, 255, 255, alpha(i)});
        }
        gles_->endFrame();
    }

    std::unique_ptr<EglOffscreen> context_;
    std::unique_ptr<GlesRenderer> gles_;
    Ptr<Texture> a_, b_;
};

constexpr auto kOpaque = [](int) -> uint8_t { return 255; };

TEST_F(Batching, ARunOfDrawsSharingATextureAndBlendingIsOneDrawCall) {
    struct Case {
        const char* what;
        std::function<const Texture*(int)> pick;
        std::function<uint8_t(int)> alpha;
        size_t drawCalls;
    };
    const Case cases[] = {
        {"1000 quads of one picture", [&](int) { return a_.get(); }, kOpaque, 1},
        {"500 of one picture, then 500 of another", [&](int i) { return i < 500 ? a_.get() : b_.get(); },
         kOpaque, 2},
        {"pictures alternating", [&](int i) { return i % 2 ? a_.get() : b_.get(); }, kOpaque, 1000},
        {"plain colour", [](int) -> const Texture* { return nullptr; }, kOpaque, 1},
        // An opaque run drawn without blending, a faded one with it.
        {"plain colour, opaque then faded", [](int) -> const Texture* { return nullptr; },
         [](int i) -> uint8_t { return i < 10 ? 255 : 128; }, 2},
        // More vertices than 16-bit indices reach: the batch is sent in parts.
        {"20000 quads of one picture", [&](int) { return a_.get(); }, kOpaque, 2},
    };
    for (const Case& c : cases) {
        const int count = std::string(c.what).starts_with("20000") ? 20000 : 1000;
        frame(count, c.pick, c.alpha);
        EXPECT_EQ(gles_->drawCallsInFrame(), c.drawCalls) << c.what;
    }
    EXPECT_EQ(gles_->uploadCount(), 2u) << "each picture uploaded once over all the frames";
}

TEST_F(Batching, ASteadyFrameAllocatesNothing) {
    const auto pick = [&](int i) { return i < 300 ? a_.get() : b_.get(); };
    frame(600, pick, kOpaque);  // uploads, buffers grown
    const size_t before = g_allocations;
    frame(600, pick, kOpaque);
    EXPECT_EQ(g_allocations - before, 0u);
}

TEST_F(Batching, ATextureGivenNewPixelsIsUploadedAgainAndDrawnWithThem) {
    Ptr<Texture> picture = Texture::create(patternImage(8, 8), "changing");
    const auto drawIt = [&](int) { return picture.get(); };
    frame(1, drawIt, kOpaque);
    Image blue;
    blue.width = blue.height = 8;
    for (int i = 0; i < 64; ++i) blue.rgba.insert(blue.rgba.end(), {0, 0, 255, 255});
    picture->replaceImage(blue);
    frame(1, drawIt, kOpaque);
    EXPECT_EQ(gles_->uploadCount(), 2u);
    const Image out = gles_->readPixels();
    const uint8_t* p = &out.rgba[(size_t(out.height - 7) * size_t(out.width) + 7) * 4];  // in the quad
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[2], 255);
}

}  // namespace

namespace {

TEST_F(Batching, APictureFreedBeforeItsBatchIsSentStillShows) {
    Image blue;
    blue.width = blue.height = 8;
    for (int i = 0; i < 64; ++i) blue.rgba.insert(blue.rgba.end(), {0, 0, 255, 255});
    gles_->beginFrame();
    {
        Ptr<Texture> once = Texture::create(blue, "once");  // made for this frame only
        const Point corners[4] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
        const Point uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        drawQuad(*gles_, once.get(), corners, uv, Color4B{255, 255, 255, 255});
    }
    gles_->endFrame();
    const Image out = gles_->readPixels();
    const uint8_t* p = &out.rgba[(size_t(out.height - 20) * size_t(out.width) + 20) * 4];
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[2], 255);
}

// A transition frame costs the draw calls of its two pages and a few of its own: the page
// turn's shading is two small pictures, drawn as the shadow on the uncovered page, the back of
// the folded sheet, then its crease with the shadow under its free edge (three calls).
TEST_F(Batching, ATransitionFrameAddsAtMostThreeDrawCallsToItsPages) {
    const auto page = [](std::initializer_list<int> sides) {
        auto root = Node::create();
        float x = 200;
        for (const int side : sides) {
            auto sprite = Sprite::createWithTexture(Texture::create(patternImage(side, side), "part"));
            sprite->setPosition(x, 384);
            root->addChild(sprite);
            x += 300;
        }
        return root;
    };
    const Ptr<Node> three = page({64, 96, 128}), two = page({80, 112});
    const auto callsOf = [&](const std::function<void()>& draw) {
        gles_->beginFrame();
        draw();
        gles_->endFrame();
        return gles_->drawCallsInFrame();
    };
    const size_t pages = callsOf([&] { three->visit(*gles_, DrawState{}); }) +
                         callsOf([&] { two->visit(*gles_, DrawState{}); });
    ASSERT_EQ(pages, 5u);
    for (int i = 1; i < 20; ++i) {
        const float t = float(i) / 20;
        for (const auto& [turning, beneath] :
             {std::pair{three.get(), two.get()}, std::pair{two.get(), three.get()}})
            EXPECT_LE(
                callsOf([&] { drawPageTurn(*gles_, DrawState{}, turning, beneath, t, Size(1280, 768)); }),
                pages + 3)
                << "page turn at " << t;
        EXPECT_LE(
            callsOf([&] { drawSlideInB(*gles_, DrawState{}, two.get(), three.get(), t, Size(1280, 768)); }),
            pages)
            << "slide-in at " << t;
    }
}

}  // namespace
