/*
 * Decodes pictures on worker threads fed from one queue, while a caller that needs a picture early
 * can run its job itself. The atomic started_ lets one thread through run(), which works on local
 * values and publishes them under the job's mutex together with done_, the flag take() waits for.
 * The loader's own mutex guards the queue and stopping_, and is released before a job runs, so
 * decoding never blocks submit().
 */
#include "resources/ImageLoader.hpp"

#include "engine/resources/FileUtils.hpp"

namespace eng {

bool ImageJob::run() {
    if (started_.exchange(true)) return false;
    std::string error;
    Image image;
    AtlasInfo atlas;
    std::string picture = path_;
    if (kind_ == Kind::Atlas) {
        auto plist = files_.readBytes(path_);
        if (!plist)
            error = "file not found";
        else if (!parseAtlas(*plist, atlas, error))
            error = "corrupt: " + error;
        else
            picture = atlasTextureName(path_, atlas);
        // With no picture name the decode below is skipped, so the atlas's error reaches the
        // result unchanged.
        if (!error.empty()) picture.clear();
    }
    if (kind_ == Kind::Bytes) {
        image = decodeImage(bytes_, &error, maxPixels_);
        if (image.empty() && error.empty()) error = "not a readable picture";
        // keep_ needs the encoded bytes, so they are released after it; its refusal drops the
        // decoded pixels.
        if (!image.empty() && keep_ && !keep_(bytes_, error)) image = Image{};
        bytes_ = {};
    } else if (!picture.empty()) {
        if (auto bytes = files_.readBytes(picture))
            image = decodeImage(*bytes, &error);
        else
            error = "file not found";
        if (image.empty() && error.empty()) error = "not a readable picture";
    }
    {
        std::lock_guard lock(mutex_);
        image_ = std::move(image);
        error_ = std::move(error);
        atlas_ = std::move(atlas);
        texturePath_ = std::move(picture);
        done_ = true;
    }
    finished_.notify_all();
    // Runs with mutex_ released and done_ set, because a take() inside the hook locks the same
    // mutex.
    if (finished_hook_) finished_hook_(*this);
    return true;
}

Image ImageJob::take(std::string& error) {
    run();  // does nothing when a loader thread has it
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [this] { return done_; });
    error = error_;
    return std::move(image_);
}

bool ImageJob::done() const {
    std::lock_guard lock(mutex_);
    return done_;
}

ImageLoader::ImageLoader(int threads) {
    // The decoders keep no state between pictures, so the threads decode side by side.
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

ImageLoader::~ImageLoader() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();  // a queued job a handle still waits for is run by take() itself
    }
    wake_.notify_all();
    // The threads use the queue and mutex, so they must end before those members are destroyed.
    for (auto& t : threads_) t.join();
}

void ImageLoader::submit(std::shared_ptr<ImageJob> job) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void ImageLoader::work() {
    for (;;) {
        std::shared_ptr<ImageJob> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        job->run();
    }
}

}  // namespace eng
