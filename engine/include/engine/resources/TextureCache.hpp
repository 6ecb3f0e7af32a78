#pragma once
#include <string>
#include <unordered_map>

#include "engine/resources/Texture.hpp"

namespace eng {

class TextureCache {
public:
    // Loads (once) and answers the texture of a picture name or path; null with one log
    // line when it is missing or cannot be decoded.
    Ptr<Texture> addImage(const std::string& nameOrPath);
    Ptr<Texture> textureForKey(const std::string& key) const;
    // Adds a texture made elsewhere (a label's glyphs, an embedded particle image).
    void addTexture(const std::string& key, const Ptr<Texture>& texture);
    void removeTextureForKey(const std::string& key);
    // Frees the textures no node uses any more. Requested from a screen's destructor it
    // takes effect once that screen's children are released: the purge runs at the end
    // of the frame (and right after a replaced scene is destroyed).
    void removeUnusedTextures();
    // Engine-internal: runs a requested purge now.
    void purgeIfRequested();
    // Re-reads every file texture from its source after the graphics context was lost.
    void reloadAllTextures();
    // Bumped by reloadAllTextures(); renderers upload a texture again when it changes.
    unsigned generation() const { return generation_; }
    size_t count() const { return textures_.size(); }
    bool contains(const std::string& key) const { return textures_.count(key) != 0; }

private:
    std::unordered_map<std::string, Ptr<Texture>> textures_;
    std::unordered_map<std::string, std::string> sources_;  // key -> full path of file textures
    bool purgeRequested_ = false;
    unsigned generation_ = 1;
};

}  // namespace eng
