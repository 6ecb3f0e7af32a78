#pragma once
#include <string>

#include "engine/resources/SpriteFrame.hpp"
#include "engine/resources/Texture.hpp"
#include "engine/scene/Node.hpp"

namespace eng {

// A textured quad. Made from a picture file, an atlas frame or a texture; anchored at its
// centre. Its content size is the shown frame's original (untrimmed) size. A missing
// picture or frame gives an empty sprite (content size zero, draws nothing) and one log
// line; the factories still hand back a usable sprite, so a screen keeps working.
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

    // Shows another frame; the content size becomes the frame's original size. Null is ignored.
    void setDisplayFrame(const Ptr<SpriteFrame>& frame);
    bool isFrameDisplayed(const SpriteFrame* frame) const { return frame_.get() == frame; }
    const Ptr<SpriteFrame>& displayFrame() const { return frame_; }
    const Ptr<Texture>& texture() const { return texture_; }
    // The picture file or frame name shown (for dumps); the texture's key for a sprite made
    // from a texture; the asked-for name for an empty sprite whose picture was missing.
    const std::string& imageName() const { return imageName_; }
    bool isEmpty() const { return !frame_; }

    // What draw() hands the renderer: corners bl, br, tr, tl in design space, their texture
    // coordinates and the colour (node colour, cascaded opacity as alpha).
    struct Quad {
        Point corners[4];
        Point uv[4];
        Color4B color;
        bool valid = false;  // false for an empty sprite
    };
    Quad quad(const DrawState& state) const;
    void draw(Renderer& renderer, const DrawState& state) override;
    void prepareTextures(Renderer& renderer) const override;

  private:
    void show(const Ptr<SpriteFrame>& frame);
    void clearPicture();

    Ptr<Texture> texture_;
    Ptr<SpriteFrame> frame_;
    std::string imageName_;
};

}  // namespace eng
