#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/EngineKey.hpp"
#include "engine/resources/Texture.hpp"

namespace eng {

class FileUtils;

// The textures in memory, by key. A file texture's key is its full path, so a picture named
// relatively ("y1homg.png") and by its full path is one texture; look-ups take either form.
// Textures added with addTexture keep the key they were given. Main thread only.
class TextureCache {
  public:
    // Loads (once) and answers the texture of a picture name or path; null with one log
    // line naming the file when it is missing or cannot be decoded (failures are not
    // remembered, so a file written later loads on the next call).
    Ptr<Texture> addImage(const std::string& nameOrPath);
    // The same without the log line; `error` says why it failed.
    Ptr<Texture> addImage(const std::string& nameOrPath, std::string& error);
    Ptr<Texture> textureForKey(const std::string& key) const;
    // Adds a texture made elsewhere (a label's glyphs, an embedded particle image).
    void addTexture(const std::string& key, const Ptr<Texture>& texture);
    void removeTextureForKey(const std::string& key);
    // Frees the textures no node uses any more. Requested from a screen's destructor it
    // takes effect once that screen's children are released: the purge runs at the end
    // of the frame (and right after a replaced scene is destroyed).
    void removeUnusedTextures();
    bool isPurgeRequested() const { return purgeRequested_; }
    // The director's: runs a requested purge now, dropping the textures only the cache
    // holds (sprites and atlas frames hold theirs).
    void purgeIfRequested(EngineKey);
    // Re-reads every file texture from its source after the graphics context was lost
    // (a texture whose file cannot be read keeps its pixels, with a log line), then bumps
    // generation() so renderers upload every texture again.
    void reloadAllTextures();
    unsigned generation() const { return generation_; }
    size_t count() const { return textures_.size(); }
    bool contains(const std::string& key) const { return findKey(key) != nullptr; }
    // The keys of every texture held now, in no particular order.
    std::vector<std::string> keys() const;
    void removeAll();

  private:
    const std::string* findKey(const std::string& key) const;
    static const FileUtils& files();

    std::unordered_map<std::string, Ptr<Texture>> textures_;
    std::unordered_map<std::string, std::string> sources_;  // key -> full path of file textures
    bool purgeRequested_ = false;
    unsigned generation_ = 1;
};

}  // namespace eng
