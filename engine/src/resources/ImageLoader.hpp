#pragma once
// The loader threads behind TextureCache::prefetch: pictures are read and decoded off the main
// thread, and the main thread takes the pixels when it needs them. A job not started yet when
// the main thread asks is done there and then (no waiting behind the queue); a job under way
// is waited for.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/resources/FileUtils.hpp"
#include "engine/resources/SpriteFrameCache.hpp"
#include "engine/resources/Texture.hpp"

namespace eng {

// One picture's decode. Shared by the main thread and a loader thread; holds no engine object,
// so it may be destroyed on either.
class ImageJob {
  public:
    enum class Kind {
        Picture,  // path is the picture
        Atlas,    // path is an atlas's plist: it is read and parsed, then its texture decoded
        Bytes,    // the picture is in memory already (a download); path is where it is kept
    };
    // `files` is what the job reads through (a copy of the engine's: the same asset source).
    ImageJob(std::string path, FileUtils files, Kind kind = Kind::Picture)
        : path_(std::move(path)), files_(std::move(files)), kind_(kind) {}
    // A picture that arrived in memory, decoded with a bound of `maxPixels`. `keep` runs on the
    // decoding thread once the decode succeeded (it may store the file) and may refuse the
    // picture with an error; `finished` runs there at the very end, decoded or not (its take()
    // answers at once).
    ImageJob(std::string path, std::vector<uint8_t> bytes, uint64_t maxPixels,
             std::function<bool(const std::vector<uint8_t>& bytes, std::string& error)> keep,
             std::function<void(ImageJob&)> finished)
        : path_(std::move(path)),
          kind_(Kind::Bytes),
          bytes_(std::move(bytes)),
          maxPixels_(maxPixels),
          keep_(std::move(keep)),
          finished_hook_(std::move(finished)) {}
    const std::string& path() const { return path_; }
    Kind kind() const { return kind_; }
    // An atlas job's parsed plist and the full path of its texture, once take() answered.
    const AtlasInfo& atlas() const { return atlas_; }
    const std::string& texturePath() const { return texturePath_; }
    // Decodes unless another thread took the job first; answers whether this call did it.
    bool run();
    // The pixels (empty on failure, with `error`); runs the job here when no thread has
    // started it yet, waits when one has. Once only: the pixels are moved out.
    Image take(std::string& error);
    bool done() const;

  private:
    std::string path_;
    FileUtils files_;
    Kind kind_;
    std::vector<uint8_t> bytes_;
    uint64_t maxPixels_ = kMaxAssetPixels;
    std::function<bool(const std::vector<uint8_t>& bytes, std::string& error)> keep_;
    std::function<void(ImageJob&)> finished_hook_;
    AtlasInfo atlas_;
    std::string texturePath_;
    std::atomic<bool> started_{false};
    mutable std::mutex mutex_;
    std::condition_variable finished_;
    bool done_ = false;
    Image image_;
    std::string error_;
};

class ImageLoader {
  public:
    explicit ImageLoader(int threads);
    ~ImageLoader();  // finishes the job under way on each thread, drops the queued ones
    ImageLoader(const ImageLoader&) = delete;
    ImageLoader& operator=(const ImageLoader&) = delete;
    void submit(std::shared_ptr<ImageJob> job);

  private:
    void work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<ImageJob>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace eng
