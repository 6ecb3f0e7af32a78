#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Geometry.hpp"
#include "engine/base/Ref.hpp"

namespace eng {

// Decoded RGBA pixels, rows top to bottom.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    bool empty() const { return width <= 0 || height <= 0; }
};

// Decodes PNG / JPEG / other SDL_image formats from bytes or a file; empty on failure.
Image decodeImage(const std::vector<uint8_t>& bytes);
Image loadImageFile(const std::string& fullPath);

// A picture in memory plus the renderer's copy of it. The pixels stay in memory so that the
// renderer can upload them again after the graphics context was re-created.
class Texture : public Ref {
public:
    static Ptr<Texture> create(Image image, std::string key);
    int width() const { return image_.width; }
    int height() const { return image_.height; }
    Size size() const { return Size(float(image_.width), float(image_.height)); }
    const Image& image() const { return image_; }
    const std::string& key() const { return key_; }
    void replaceImage(Image image);

    // The renderer's handle, tagged with the generation it was made in; a new generation
    // (after a context loss) makes the renderer upload again.
    void* rendererHandle = nullptr;
    unsigned rendererGeneration = 0;
    std::function<void(void*)> releaseHandle;
    ~Texture() override;

private:
    Texture(Image image, std::string key) : image_(std::move(image)), key_(std::move(key)) {}
    Image image_;
    std::string key_;
};

}  // namespace eng
