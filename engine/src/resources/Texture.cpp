#include "engine/resources/Texture.hpp"

#include <utility>

#include "engine/resources/FileUtils.hpp"

namespace eng {

Image loadImageFile(const std::string& fullPath) {
    FileUtils files;
    files.setAssetRoot("");
    auto bytes = files.readBytes(fullPath);
    return bytes ? decodeImage(*bytes) : Image{};
}

Ptr<Texture> Texture::create(Image image, std::string key) {
    if (image.empty() || image.rgba.size() != size_t(image.width) * size_t(image.height) * 4) return nullptr;
    return Ptr<Texture>(new Texture(std::move(image), std::move(key)));
}

void Texture::replaceImage(Image image) {
    if (image.empty() || image.rgba.size() != size_t(image.width) * size_t(image.height) * 4) return;
    image_ = std::move(image);
    // Generation 0 never matches the cache's, so the renderer uploads the new pixels.
    rendererGeneration_ = 0;
}

void Texture::releaseRendererHandle() {
    if (rendererHandle_ && releaseHandle_) releaseHandle_(rendererHandle_);
    rendererHandle_ = nullptr;
    releaseHandle_ = nullptr;
}

void Texture::setRendererHandle(void* handle, std::function<void(void*)> release, EngineKey) {
    releaseRendererHandle();
    rendererHandle_ = handle;
    releaseHandle_ = std::move(release);
}

void Texture::dropRendererHandle(EngineKey) {
    releaseRendererHandle();
}

Texture::~Texture() {
    releaseRendererHandle();
}

}  // namespace eng
