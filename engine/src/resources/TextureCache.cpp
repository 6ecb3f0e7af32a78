#include "engine/resources/TextureCache.hpp"

#include <algorithm>
#include <chrono>
#include <thread>

#include "base/EngineAccess.hpp"
#include "engine/Engine.hpp"
#include "engine/base/Log.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/resources/FileUtils.hpp"
#include "render/StripUpload.hpp"
#include "resources/ImageLoader.hpp"

namespace eng {

namespace {
// Loader threads: enough to decode a screen's pictures side by side within the pulse before it
// (a slow decoder needs them all there), few enough to leave the main thread and the GL driver
// their cores: half the cores, two to four.
int loaderThreads() {
    return std::clamp(int(std::thread::hardware_concurrency()) / 2, 2, 4);
}
}  // namespace

// What a prefetch handle holds: the decode, then the texture made from it (main thread).
struct TextureCache::Prefetched {
    std::shared_ptr<ImageJob> job;
    Ptr<Texture> texture;
};

TextureCache::TextureCache() = default;
TextureCache::~TextureCache() = default;

TextureCache::Prefetch TextureCache::prefetch(const std::string& nameOrPath) {
    auto held = std::make_shared<Prefetched>();
    if (nameOrPath.empty()) return held;
    if (const std::string* key = findKey(nameOrPath)) {
        held->texture = textures_.at(*key);
        return held;
    }
    const std::string path = files().fullPathForFilename(nameOrPath);
    if (Prefetch live = livePrefetch(path)) return live;
    held->job = std::make_shared<ImageJob>(path, files());
    prefetches_[path] = held;
    if (!loader_) loader_ = std::make_unique<ImageLoader>(loaderThreads());
    loader_->submit(held->job);
    return held;
}

namespace {
// Atlas prefetches share the map with pictures under their plist's path and this prefix.
std::string atlasEntry(const std::string& plistPath) {
    return "atlas:" + plistPath;
}
}  // namespace

TextureCache::Prefetch TextureCache::prefetchAtlas(const std::string& plist) {
    const std::string path = files().fullPathForFilename(plist);
    if (Prefetch live = livePrefetch(atlasEntry(path))) return live;
    auto held = std::make_shared<Prefetched>();
    held->job = std::make_shared<ImageJob>(path, files(), ImageJob::Kind::Atlas);
    prefetches_[atlasEntry(path)] = held;
    if (!loader_) loader_ = std::make_unique<ImageLoader>(loaderThreads());
    loader_->submit(held->job);
    return held;
}

Ptr<Texture> TextureCache::takeAtlas(const std::string& plistPath, AtlasInfo& info, std::string& textureName,
                                     std::string& error) {
    error.clear();
    Prefetch held = livePrefetch(atlasEntry(plistPath));
    if (!held || !held->job) return nullptr;
    if (!held->texture) {
        std::string why;
        Image image = held->job->take(why);
        textureName = held->job->texturePath();
        if (textureName.empty()) {
            error = why;  // the plist could not be read
        } else if (const std::string* key = findKey(textureName)) {
            held->texture = textures_.at(*key);  // loaded meanwhile on its own
        } else {
            held->texture = Texture::create(std::move(image), textureName);
            if (!held->texture)
                error = "texture \"" + textureName + "\": " + (why.empty() ? "not a readable picture" : why);
        }
        if (!held->texture) {
            prefetches_.erase(atlasEntry(plistPath));
            return nullptr;
        }
    }
    info = held->job->atlas();
    textureName = held->job->texturePath();
    if (!findKey(textureName)) remember(textureName, held->texture);
    return held->texture;
}

void TextureCache::decodeDownloaded(
    const std::string& path, std::vector<uint8_t> bytes, uint64_t maxPixels,
    std::function<bool(const std::vector<uint8_t>& bytes, std::string& error)> keep, Downloaded done) {
    TaskQueue& tasks = Engine::current().tasks();
    // The job hands its result to the main thread itself, from the loader thread that ran it.
    // `done` is moved, never copied, on that thread: what it holds (reference-counted objects
    // of the caller's) is counted on the main thread only.
    auto finished = [&tasks, this, path, done = std::move(done)](ImageJob& job) mutable {
        auto result = std::make_shared<std::pair<Image, std::string>>();
        result->first = job.take(result->second);
        tasks.post([this, path, done = std::move(done), result] {
            Ptr<Texture> texture;
            if (result->second.empty()) texture = Texture::create(std::move(result->first), path);
            if (texture) {
                if (const std::string* key = findKey(path)) {
                    sources_.erase(*key);
                    textures_.erase(*key);
                }
                remember(path, texture);
            } else if (result->second.empty()) {
                result->second = "not a readable picture";
            }
            done(texture, result->second);
        });
    };
    auto job =
        std::make_shared<ImageJob>(path, std::move(bytes), maxPixels, std::move(keep), std::move(finished));
    if (!loader_) loader_ = std::make_unique<ImageLoader>(loaderThreads());
    loader_->submit(std::move(job));
}

size_t TextureCache::uploadDecoded(Renderer& renderer, Seconds budget, EngineKey) {
    if (budget <= Seconds{0}) return 0;
    const auto start = std::chrono::steady_clock::now();
    const auto spent = [&] { return std::chrono::steady_clock::now() - start >= budget; };
    size_t uploaded = 0;
    bool first = true;  // nothing uploaded in this call yet
    // In strips, so a big picture spreads over frames; one picture at a time, the one under way
    // first, so at most one is ever half uploaded (its decoded rows half given back). Where
    // making a copy costs what its picture's size costs (a GL driver clearing the new texture),
    // a picture of more than a strip is started only as a call's first step, so that step lands
    // in a frame that has uploaded nothing else. False once the budget is spent (or such a
    // picture waits for the next call).
    const auto uploadInStrips = [&](const Prefetch& held, bool started) {
        const Texture& texture = *held->texture;
        if (renderer.isUploaded(texture)) return true;
        const bool big = size_t(texture.width()) * size_t(texture.height()) * 4 > kUploadStripBytes;
        if (big && !started && !first && renderer.makingACopyCostsItsSize()) return false;
        first = false;
        while (!renderer.uploadStrip(texture))
            if (spent()) {
                inStrips_ = held;
                return false;
            }
        ++uploaded;
        return !spent();
    };
    if (Prefetch held = inStrips_.lock(); held && held->texture) {
        inStrips_.reset();
        if (!uploadInStrips(held, true)) return uploaded;
    }
    for (auto it = prefetches_.begin(); it != prefetches_.end();) {
        Prefetch held = it->second.lock();
        if (!held) {
            it = prefetches_.erase(it);
            continue;
        }
        ++it;
        if (!held->texture) {
            if (!held->job || !held->job->done()) continue;
            std::string error;
            Image image = held->job->take(error);
            const std::string path =
                held->job->kind() == ImageJob::Kind::Atlas ? held->job->texturePath() : held->job->path();
            if (path.empty()) continue;  // an atlas whose plist failed: its load reports it
            if (const std::string* key = findKey(path)) {
                held->texture = textures_.at(*key);
            } else {
                held->texture = Texture::create(std::move(image), path);
                if (!held->texture) {
                    // Reported by the load that asks for it, which decodes the file again.
                    prefetches_.erase(held->job->kind() == ImageJob::Kind::Atlas
                                          ? atlasEntry(held->job->path())
                                          : held->job->path());
                    break;  // the map changed under the loop; the rest next frame
                }
                remember(path, held->texture);
            }
        }
        if (!uploadInStrips(held, false)) break;
    }
    return uploaded;
}

size_t TextureCache::prefetchesInProgress() const {
    size_t n = 0;
    for (const auto& [path, weak] : prefetches_)
        if (auto held = weak.lock(); held && held->job && !held->texture && !held->job->done()) ++n;
    return n;
}

bool TextureCache::isPrefetched(const std::string& nameOrPath) const {
    const std::string path = files().fullPathForFilename(nameOrPath);
    for (const std::string& key : {path, atlasEntry(path)})
        if (auto it = prefetches_.find(key); it != prefetches_.end() && !it->second.expired()) return true;
    return false;
}

TextureCache::Prefetch TextureCache::livePrefetch(const std::string& path) {
    auto it = prefetches_.find(path);
    if (it == prefetches_.end()) return nullptr;
    Prefetch held = it->second.lock();
    if (!held) prefetches_.erase(it);
    return held;
}

const FileUtils& TextureCache::files() {
    static const FileUtils plain;  // no engine: names are used as they are
    Engine* engine = Engine::currentOrNull();
    return engine ? engine->files() : plain;
}

// The result points at the key inside textures_, so it is valid only until that entry is erased.
const std::string* TextureCache::findKey(const std::string& key) const {
    if (auto it = textures_.find(key); it != textures_.end()) return &it->first;
    if (auto it = textures_.find(files().fullPathForFilename(key)); it != textures_.end()) return &it->first;
    return nullptr;
}

Ptr<Texture> TextureCache::addImage(const std::string& nameOrPath) {
    std::string error;
    Ptr<Texture> texture = addImage(nameOrPath, error);
    if (!texture)
        logWarning("TextureCache: cannot load picture \"%s\": %s", nameOrPath.c_str(), error.c_str());
    return texture;
}

Ptr<Texture> TextureCache::addImage(const std::string& nameOrPath, std::string& error) {
    if (nameOrPath.empty()) {
        error = "no file name";
        return nullptr;
    }
    if (const std::string* key = findKey(nameOrPath)) return textures_.at(*key);
    const std::string path = files().fullPathForFilename(nameOrPath);
    if (Prefetch held = livePrefetch(path)) {
        if (!held->texture && held->job) held->texture = Texture::create(held->job->take(error), path);
        held->job.reset();
        if (!held->texture) {
            prefetches_.erase(path);  // not remembered: a later call reads the file again
            if (error.empty()) error = "not a readable picture";
            return nullptr;
        }
        error.clear();
        remember(path, held->texture);
        return held->texture;
    }
    auto bytes = files().readBytes(path);
    if (!bytes) {
        error = "file not found";
        return nullptr;
    }
    error.clear();
    Ptr<Texture> texture = Texture::create(decodeImage(*bytes, &error), path);
    if (!texture) {
        if (error.empty()) error = "not a readable picture";
        return nullptr;
    }
    remember(path, texture);
    return texture;
}

void TextureCache::remember(const std::string& path, const Ptr<Texture>& texture) {
    textures_[path] = texture;
    sources_[path] = path;
    texture->setSource(path, engineKey());
}

Ptr<Texture> TextureCache::textureForKey(const std::string& key) const {
    const std::string* found = findKey(key);
    return found ? textures_.at(*found) : nullptr;
}

void TextureCache::addTexture(const std::string& key, const Ptr<Texture>& texture) {
    if (!texture) return;
    textures_[key] = texture;
    // The key no longer stands for a file, so a reload must not replace these pixels with the old
    // picture.
    sources_.erase(key);
}

void TextureCache::removeTextureForKey(const std::string& key) {
    const std::string* found = findKey(key);
    if (!found) return;
    // Copied because found points into the entry that is about to be erased.
    const std::string exact = *found;
    sources_.erase(exact);
    textures_.erase(exact);
}

void TextureCache::removeUnusedTextures() {
    purgeRequested_ = true;
}

void TextureCache::purgeIfRequested(EngineKey) {
    if (!purgeRequested_) return;
    purgeRequested_ = false;
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A count of 1 means the cache holds the last reference.
        if (it->second->refCount() == 1) {
            // Must come before the erase below, which destroys the key it->first refers to.
            sources_.erase(it->first);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::reloadAllTextures() {
    // Pixels let go after their upload are read from their files when next uploaded (the
    // generation bump below makes every copy stale); pixels still in memory are read again now.
    for (const auto& [key, path] : sources_) {
        auto it = textures_.find(key);
        if (it == textures_.end() || !it->second->hasPixels()) continue;
        auto bytes = files().readBytes(path);
        Image image = bytes ? decodeImage(*bytes) : Image{};
        if (image.empty()) {
            log("TextureCache: cannot reload picture \"%s\"; keeping the pixels in memory", path.c_str());
            continue;
        }
        it->second->replaceImage(std::move(image));
    }
    ++generation_;
    if (generation_ == 0) generation_ = 1;  // 0 marks a stale handle
}

void TextureCache::removeAll() {
    textures_.clear();
    sources_.clear();
    prefetches_.clear();
    purgeRequested_ = false;
}

std::vector<std::string> TextureCache::keys() const {
    std::vector<std::string> out;
    out.reserve(textures_.size());
    for (const auto& [key, texture] : textures_) out.push_back(key);
    return out;
}

}  // namespace eng
