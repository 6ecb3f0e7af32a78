/*
 * Keeps textures by key, so a picture already loaded is shared instead of decoded again. Lookups
 * try the key as given and then its resolved path. sources_ remembers which entries came from
 * files, and reloadAllTextures() reads just those again. Unused textures go in two steps: a
 * request sets a flag, and purgeIfRequested() does the sweep.
 */
#include "engine/resources/TextureCache.hpp"

#include "engine/Engine.hpp"
#include "engine/base/Log.hpp"
#include "engine/resources/FileUtils.hpp"

namespace eng {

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
    if (!texture) log("TextureCache: cannot load picture \"%s\": %s", nameOrPath.c_str(), error.c_str());
    return texture;
}

Ptr<Texture> TextureCache::addImage(const std::string& nameOrPath, std::string& error) {
    if (nameOrPath.empty()) {
        error = "no file name";
        return nullptr;
    }
    if (const std::string* key = findKey(nameOrPath)) return textures_.at(*key);
    const std::string path = files().fullPathForFilename(nameOrPath);
    auto bytes = files().readBytes(path);
    if (!bytes) {
        error = "file not found";
        return nullptr;
    }
    // Cleared so that an empty error after a failure means the decoder gave no reason.
    error.clear();
    Ptr<Texture> texture = Texture::create(decodeImage(*bytes, &error), path);
    if (!texture) {
        if (error.empty()) error = "not a readable picture";
        return nullptr;
    }
    textures_[path] = texture;
    sources_[path] = path;
    return texture;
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
    for (const auto& [key, path] : sources_) {
        auto it = textures_.find(key);
        if (it == textures_.end()) continue;
        auto bytes = files().readBytes(path);
        Image image = bytes ? decodeImage(*bytes) : Image{};
        if (image.empty()) {
            log("TextureCache: cannot reload picture \"%s\"; keeping the pixels in memory", path.c_str());
            continue;
        }
        // The pixels change inside the existing Texture, so its holders see the new picture
        // without another lookup.
        it->second->replaceImage(std::move(image));
    }
    // Moves on even if some pictures could not be reloaded.
    ++generation_;
    if (generation_ == 0) generation_ = 1;  // 0 marks a stale handle
}

void TextureCache::removeAll() {
    textures_.clear();
    sources_.clear();
    // Also cancels a purge that was requested but not yet run.
    purgeRequested_ = false;
}

std::vector<std::string> TextureCache::keys() const {
    std::vector<std::string> out;
    out.reserve(textures_.size());
    for (const auto& [key, texture] : textures_) out.push_back(key);
    return out;
}

}  // namespace eng
