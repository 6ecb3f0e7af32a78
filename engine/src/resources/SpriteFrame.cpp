/*
 * Builds sprite frames, each a rectangle of a texture with its placement data and name; both
 * factories return null without a texture, and the whole-texture one passes through the general
 * one.
 */
#include "engine/resources/SpriteFrame.hpp"

namespace eng {

Ptr<SpriteFrame> SpriteFrame::create(Ptr<Texture> texture, Rect rect, bool rotated, Point offset,
                                     Size originalSize, std::string name) {
    if (!texture) return nullptr;
    Ptr<SpriteFrame> frame(new SpriteFrame());
    frame->texture_ = std::move(texture);
    frame->rect_ = rect;
    frame->rotated_ = rotated;
    frame->offset_ = offset;
    frame->originalSize_ = originalSize;
    frame->name_ = std::move(name);
    return frame;
}

Ptr<SpriteFrame> SpriteFrame::createWithTexture(Ptr<Texture> texture, std::string name) {
    if (!texture) return nullptr;
    // Read first, because the call below moves texture away.
    const Size size = texture->size();
    return create(std::move(texture), Rect(Point(), size), false, Point(), size, std::move(name));
}

}  // namespace eng
