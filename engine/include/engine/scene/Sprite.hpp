#pragma once
#include <string>

#include "engine/resources/SpriteFrame.hpp"
#include "engine/resources/Texture.hpp"
#include "engine/scene/Node.hpp"

namespace eng {

// A textured quad. Made from a picture file, an atlas frame or a texture. A missing
// picture or frame gives an empty sprite (content size zero) and one log line.
class Sprite : public Node {
public:
    static Ptr<Sprite> create();
    static Ptr<Sprite> create(const std::string& file);
    static Ptr<Sprite> createWithSpriteFrameName(const std::string& frameName);
    static Ptr<Sprite> createWithSpriteFrame(const Ptr<SpriteFrame>& frame);
    static Ptr<Sprite> createWithTexture(const Ptr<Texture>& texture);
    Sprite();

    // Set-up steps for subclasses (answer false when the resource is missing; the sprite
    // stays usable and empty).
    bool initWithFile(const std::string& file);
    bool initWithSpriteFrameName(const std::string& frameName);
    bool initWithSpriteFrame(const Ptr<SpriteFrame>& frame);
    bool initWithTexture(const Ptr<Texture>& texture);
    bool initWithTexture(const Ptr<Texture>& texture, const Rect& rect);

    // Shows another frame; the content size becomes the frame's original size.
    void setDisplayFrame(const Ptr<SpriteFrame>& frame);
    bool isFrameDisplayed(const SpriteFrame* frame) const { return frame_.get() == frame; }
    const Ptr<SpriteFrame>& displayFrame() const { return frame_; }
    const Ptr<Texture>& texture() const { return texture_; }
    // The picture file or frame name shown (for dumps), empty when none.
    const std::string& imageName() const { return imageName_; }

    void draw(Renderer& renderer, const DrawState& state) override;

private:
    Ptr<Texture> texture_;
    Ptr<SpriteFrame> frame_;
    std::string imageName_;
};

}  // namespace eng
