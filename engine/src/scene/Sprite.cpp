/*
 * Shows one picture, either a whole texture or a region of one, as a tinted quad. The init methods
 * all end in show() or clearPicture(), which change frame_, texture_ and the content size
 * together, so these agree. When drawn, quad() works out corners, texture coordinates and colour
 * from the frame and the inherited state, and draw() passes them on unless nothing would be seen.
 */
#include "engine/scene/Sprite.hpp"

#include <algorithm>
#include <cmath>

#include "engine/Engine.hpp"
#include "engine/render/Renderer.hpp"

namespace eng {

Sprite::Sprite() {
    setAnchorPoint(Point(0.5f, 0.5f));
}

void Sprite::prepareTextures(Renderer& renderer) const {
    if (texture_) renderer.prepare(*texture_);
    Node::prepareTextures(renderer);
}

Ptr<Sprite> Sprite::create() {
    return make<Sprite>();
}

// The result of the init is not checked: a picture that fails to load gives an empty sprite of
// size zero, not null.
Ptr<Sprite> Sprite::create(const std::string& file) {
    Ptr<Sprite> sprite = make<Sprite>();
    sprite->initWithFile(file);
    return sprite;
}

Ptr<Sprite> Sprite::createWithSpriteFrameName(const std::string& frameName) {
    Ptr<Sprite> sprite = make<Sprite>();
    sprite->initWithSpriteFrameName(frameName);
    return sprite;
}

Ptr<Sprite> Sprite::createWithSpriteFrame(const Ptr<SpriteFrame>& frame) {
    Ptr<Sprite> sprite = make<Sprite>();
    sprite->initWithSpriteFrame(frame);
    return sprite;
}

Ptr<Sprite> Sprite::createWithTexture(const Ptr<Texture>& texture) {
    Ptr<Sprite> sprite = make<Sprite>();
    sprite->initWithTexture(texture);
    return sprite;
}

bool Sprite::initWithFile(const std::string& file) {
    // Set before loading, so a sprite left empty by a failure still tells which picture was asked
    // for.
    imageName_ = file;
    Ptr<Texture> texture = Engine::current().textures().addImage(file);  // logs a missing picture
    if (!texture) {
        clearPicture();
        return false;
    }
    show(SpriteFrame::createWithTexture(texture, file));
    imageName_ = file;
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& frameName) {
    imageName_ = frameName;
    Ptr<SpriteFrame> frame = Engine::current().frames().spriteFrameByName(frameName);  // logs a missing frame
    if (!frame) {
        clearPicture();
        return false;
    }
    show(frame);
    // show() has just taken the name from the frame; the name that was asked for is put back in
    // case the two differ.
    imageName_ = frameName;
    return true;
}

bool Sprite::initWithSpriteFrame(const Ptr<SpriteFrame>& frame) {
    if (!frame) {
        clearPicture();
        imageName_.clear();
        return false;
    }
    show(frame);
    return true;
}

bool Sprite::initWithTexture(const Ptr<Texture>& texture) {
    if (!texture) {
        clearPicture();
        imageName_.clear();
        return false;
    }
    show(SpriteFrame::createWithTexture(texture, texture->key()));
    return true;
}

bool Sprite::initWithTexture(const Ptr<Texture>& texture, const Rect& rect) {
    if (!texture) {
        clearPicture();
        imageName_.clear();
        return false;
    }
    // The region counts as untrimmed and not rotated, so the sprite becomes exactly as large as
    // rect.
    show(SpriteFrame::create(texture, rect, false, Point(), rect.size, texture->key()));
    return true;
}

void Sprite::setDisplayFrame(const Ptr<SpriteFrame>& frame) {
    // A null frame keeps the present picture, whereas initWithSpriteFrame clears it.
    if (frame) show(frame);
}

void Sprite::show(const Ptr<SpriteFrame>& frame) {
    frame_ = frame;
    texture_ = frame->texture();
    imageName_ = frame->name();
    // The untrimmed size is used, so frames of one animation that were trimmed differently keep
    // the same box and anchor.
    setContentSize(frame->originalSize());
}

void Sprite::clearPicture() {
    frame_ = nullptr;
    texture_ = nullptr;
    setContentSize(Size());
}

Sprite::Quad Sprite::quad(const DrawState& state) const {
    Quad q;
    if (!frame_ || !texture_) return q;
    const Rect r = frame_->rect();  // texture pixels, upright size
    const Size original = frame_->originalSize();
    const Point offset = frame_->offset();

    // The trimmed picture inside the original box: centred, moved by the offset (y up).
    float x0 = (original.width - r.size.width) / 2 + offset.x;
    const float y0 = (original.height - r.size.height) / 2 + offset.y;
    // With an original width of 100, a region 60 wide and an offset of 10, x0 is 20 + 10 = 30.
    // Flipped it becomes 100 - (30 + 60) = 10, so the margins of 30 and 10 change sides.
    if (isFlipX()) x0 = original.width - (x0 + r.size.width);  // mirrored about the box's centre
    const float x1 = x0 + r.size.width, y1 = y0 + r.size.height;
    const Point local[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};  // bl, br, tr, tl

    const float tw = float(texture_->width()), th = float(texture_->height());
    Point uv[4];
    if (frame_->isRotated()) {
        // Stored turned 90° clockwise: the picture's left edge runs along the region's top.
        const float left = r.origin.x / tw, right = (r.origin.x + r.size.height) / tw;
        // The frame's rect has the upright size, so width and height trade places in the texture:
        // a 60 x 40 picture takes 40 pixels across and 60 down.
        const float top = r.origin.y / th, bottom = (r.origin.y + r.size.width) / th;
        // In the order bl, br, tr, tl: the turn brings the picture's bottom left to the region's
        // top left, and its top left to the region's top right.
        uv[0] = {left, top};
        uv[1] = {left, bottom};
        uv[2] = {right, bottom};
        uv[3] = {right, top};
    } else {
        const float left = r.origin.x / tw, right = (r.origin.x + r.size.width) / tw;
        const float top = r.origin.y / th, bottom = (r.origin.y + r.size.height) / th;
        // Texture rows count downwards while local y goes up, so the bottom corners take the
        // larger v.
        uv[0] = {left, bottom};
        uv[1] = {right, bottom};
        uv[2] = {right, top};
        uv[3] = {left, top};
    }
    // The corners were already moved for the flip; exchanging left and right coordinates mirrors
    // the pixels inside them. It works by corner, so it holds for rotated frames too.
    if (isFlipX()) {
        std::swap(uv[0], uv[1]);
        std::swap(uv[2], uv[3]);
    }
    for (int i = 0; i < 4; ++i) {
        q.corners[i] = state.transform.apply(local[i]);
        q.uv[i] = uv[i];
    }
    // Clamped so that the alpha fits a byte; 0.5 becomes 128.
    const float opacity = std::clamp(state.opacity, 0.0f, 1.0f);
    const Color3B c = color();
    q.color = Color4B{c.r, c.g, c.b, uint8_t(std::lround(opacity * 255.0f))};
    q.valid = true;
    return q;
}

void Sprite::draw(Renderer& renderer, const DrawState& state) {
    const Quad q = quad(state);
    if (!q.valid || q.color.a == 0) return;
    drawQuad(renderer, texture_.get(), q.corners, q.uv, q.color);
}

}  // namespace eng
