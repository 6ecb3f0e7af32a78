#pragma once
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/EngineKey.hpp"
#include "engine/base/Time.hpp"
#include "engine/resources/SpriteFrameCache.hpp"
#include "engine/resources/Texture.hpp"

namespace eng {

class FileUtils;
class Renderer;
class ImageLoader;

// The textures in memory, by key. A file texture's key is its full path, so a picture named
// relatively ("y1homg.png") and by its full path is one texture; look-ups take either form.
// Textures added with addTexture keep the key they were given. Main thread only.
class TextureCache {
  public:
    TextureCache();
    ~TextureCache();  // waits for the loader threads' pictures in progress
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // A picture decoded ahead of its use (prefetch). While a handle lives, the picture is
    // decoded at most once and its texture is not purged; dropping the last handle lets
    // both go as usual. Main thread only.
    struct Prefetched;
    using Prefetch = std::shared_ptr<Prefetched>;
    // Starts decoding the picture on a loader thread and answers its handle at once; the
    // main thread's addImage of it then takes the decoded pixels (waiting for a decode in
    // progress, or doing a queued one itself) instead of decoding again. A picture already
    // in the cache is only held. A missing or unreadable file is reported by addImage, as
    // without a prefetch.
    Prefetch prefetch(const std::string& nameOrPath);
    // The same for an atlas: its plist is read and parsed and its texture decoded on a loader
    // thread, and SpriteFrameCache's load of it takes both.
    Prefetch prefetchAtlas(const std::string& plist);
    // SpriteFrameCache's: the texture of a live atlas prefetch of the plist (full path), with
    // the parsed plist and the texture's path, waiting for the loader thread if need be. Null
    // with `error` empty when there is no such prefetch; null with `error` when the prefetch
    // failed (which is not remembered).
    Ptr<Texture> takeAtlas(const std::string& plistPath, AtlasInfo& info, std::string& textureName,
                           std::string& error);
    // Pictures handed to the loader threads and not decoded yet.
    size_t prefetchesInProgress() const;
    // Whether a prefetch handle of the picture (or of the atlas, by its plist) still lives,
    // decoded or not.
    bool isPrefetched(const std::string& nameOrPath) const;
    // The director's, after a frame's drawing: makes the textures of prefetched pictures the
    // loader threads have finished and has `renderer` upload them in strips of rows, one picture
    // at a time, until `budget` of this call's time is spent (a started strip is finished, and a
    // call with a budget uploads one strip at least; a picture half uploaded goes on first in the
    // next call). A screen change that waits (a pulse)
    // thus spreads the next screen's uploads over its frames, a big picture over several, and
    // each picture, once uploaded, is held by the renderer alone (its decoded rows given back
    // strip by strip). Answers how many it finished uploading.
    size_t uploadDecoded(Renderer& renderer, Seconds budget, EngineKey);

    // A picture that arrived in memory (a download) to be kept as the file `path`: checked by
    // the caller from its header, it is decoded once, on a loader thread, with a bound of
    // `maxPixels`. `keep` runs on that thread once the decode succeeded (it writes the file) and
    // may refuse the picture with an error. `done` runs later on the main thread, from the
    // engine's task queue: with the texture, now the cache's texture of `path` (a lost context
    // reloads it from that file), or with null and the cause. Needs a current engine.
    using Downloaded = std::function<void(const Ptr<Texture>& texture, const std::string& error)>;
    void decodeDownloaded(const std::string& path, std::vector<uint8_t> bytes, uint64_t maxPixels,
                          std::function<bool(const std::vector<uint8_t>& bytes, std::string& error)> keep,
                          Downloaded done);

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
    // After the graphics context was lost: bumps generation() so renderers upload every texture
    // again, each file texture from its source. Pixels let go after their upload are read from
    // the file when next uploaded; pixels still in memory are read again now (a texture whose
    // file cannot be read keeps them, with a log line).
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
    // Holds a texture read from the file `path`, which its pixels are read from again.
    void remember(const std::string& path, const Ptr<Texture>& texture);
    // The handle of a live prefetch of `path`, or null.
    Prefetch livePrefetch(const std::string& path);

    std::unordered_map<std::string, Ptr<Texture>> textures_;
    std::unordered_map<std::string, std::string> sources_;  // key -> full path of file textures
    std::unordered_map<std::string, std::weak_ptr<Prefetched>> prefetches_;  // by full path
    std::unique_ptr<ImageLoader> loader_;                                    // made on first use
    std::weak_ptr<Prefetched> inStrips_;  // the picture uploadDecoded left half uploaded
    bool purgeRequested_ = false;
    unsigned generation_ = 1;
};

}  // namespace eng
