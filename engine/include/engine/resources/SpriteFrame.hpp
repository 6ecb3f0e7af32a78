#pragma once
#include <string>

#include "engine/resources/Texture.hpp"

namespace eng {

// A rectangle of a texture as packed in an atlas: `rect` in texture pixels (origin top
// left; for a rotated frame the stored rect is the unrotated size, turned 90° clockwise in
// the texture), `offset` of the trimmed centre from the original centre (y up), and the
// original untrimmed size.
class SpriteFrame : public Ref {
  public:
    // Null without a texture.
    static Ptr<SpriteFrame> create(Ptr<Texture> texture, Rect rect, bool rotated, Point offset,
                                   Size originalSize, std::string name);
    // The whole texture, untrimmed.
    static Ptr<SpriteFrame> createWithTexture(Ptr<Texture> texture, std::string name);
    const Ptr<Texture>& texture() const { return texture_; }
    Rect rect() const { return rect_; }
    bool isRotated() const { return rotated_; }
    Point offset() const { return offset_; }
    Size originalSize() const { return originalSize_; }
    const std::string& name() const { return name_; }

  private:
    SpriteFrame() = default;
    Ptr<Texture> texture_;
    Rect rect_;
    bool rotated_ = false;
    Point offset_;
    Size originalSize_;
    std::string name_;
};

}  // namespace eng
