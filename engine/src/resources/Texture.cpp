/*
 * Holds a picture's pixels together with the renderer's handle for its uploaded copy. A texture
 * with a source path can let its pixels go once they are uploaded, and image() reads them back
 * from that path on demand. One without a source keeps its pixels, since nothing could restore
 * them.
 */
#include "engine/resources/Texture.hpp"

#include <algorithm>
#include <utility>

#include "engine/Engine.hpp"
#include "engine/base/Log.hpp"
#include "engine/resources/FileUtils.hpp"
#include "engine/resources/TextureCache.hpp"

namespace eng {

Image loadImageFile(const std::string& fullPath) {
    FileUtils files;
    files.setAssetRoot("");
    auto bytes = files.readBytes(fullPath);
    return bytes ? decodeImage(*bytes) : Image{};
}

Ptr<Texture> Texture::create(Image image, std::string key) {
    // The buffer must hold exactly four bytes per pixel: a 2 by 3 image needs 24. Widening before
    // multiplying keeps large sizes from overflowing int.
    if (image.empty() || image.rgba.size() != size_t(image.width) * size_t(image.height) * 4) return nullptr;
    return Ptr<Texture>(new Texture(std::move(image), std::move(key)));
}

const Image& Texture::image() const {
    if ((!image_.empty() && givenBack_ == 0) || source_.empty()) return image_;
    Engine* engine = Engine::currentOrNull();
    // A read that failed is tried again only after the next context loss, not every frame.
    const unsigned generation = engine ? engine->textures().generation() : 0;
    // Zero in failedIn_ means no failure is recorded, so without an engine each call tries again.
    if (failedIn_ != 0 && failedIn_ == generation) return image_;
    auto bytes = engine ? engine->files().readBytes(source_) : std::nullopt;
    std::string error = bytes ? std::string() : "file not found";
    Image read = bytes ? decodeImage(*bytes, &error) : Image{};
    // The size must not change on a reread, as width_ and height_ stay as they were.
    if (read.width != width_ || read.height != height_) {
        log("Texture: cannot read picture \"%s\" again: %s", source_.c_str(),
            read.empty() ? error.c_str() : "its size changed");
        failedIn_ = generation;
        return image_;
    }
    image_ = std::move(read);
    givenBack_ = 0;
    return image_;
}

void Texture::uploaded(EngineKey) {
    if (source_.empty()) return;
    image_ = Image{};
    givenBack_ = 0;
}

void Texture::uploadedRows(int rows, EngineKey) {
    if (source_.empty() || image_.empty() || rows <= 0) return;
    // Rows count from the top in total, not since the last call: 64 rows of a 256-wide picture
    // make 65536 bytes.
    const size_t bytes = size_t(std::min(rows, image_.height)) * size_t(image_.width) * 4;
    if (bytes <= givenBack_) return;
    const uint8_t* begin = image_.rgba.data();
    // Any nonzero givenBack_ makes image() reread the whole picture.
    givenBack_ = size_t(giveBackPages(begin + givenBack_, begin + bytes) - begin);
}

void Texture::replaceImage(Image image) {
    if (image.empty() || image.rgba.size() != size_t(image.width) * size_t(image.height) * 4) return;
    width_ = image.width;
    height_ = image.height;
    image_ = std::move(image);
    givenBack_ = 0;
    // Generation 0 never matches the cache's, so the renderer uploads the new pixels.
    rendererGeneration_ = 0;
}

void Texture::releaseRendererHandle() {
    if (rendererHandle_ && releaseHandle_) releaseHandle_(rendererHandle_);
    rendererHandle_ = nullptr;
    releaseHandle_ = nullptr;
}

void Texture::setRendererHandle(void* handle, std::function<void(void*)> release, EngineKey) {
    // The old handle goes first, through the callback it came with.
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
