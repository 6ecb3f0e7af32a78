#pragma once
// The ad and recommendation service. Once per run it fetches the list of recommended apps
// from the ad server (a POST of a form body), keeps the reply as "recommendlist" and the
// picture of this app's entry as "RecommendImg.jpg" in the writable directory, and decides
// (stored setting "adsisshow") whether the recommended-app popup may be offered. The main menu
// asks setADsShow() to show the popup.
//
// Threads: getAds() starts a detached worker that only builds the list request and hands it to
// the engine's HTTP client; everything else, the reply call-backs included, runs on the main
// thread, but the picture's decode: checked from its header when it arrives, it is decoded once
// by the engine's loader threads, which also write its cache file; the popup shows that decode.
// The worker takes its inputs as copies made on the main thread, so it reads nothing
// the main thread may change, and releaseShared() waits for a worker still handing its request
// over, so the client it talks to outlives it.
#include <pthread.h>

#include <functional>
#include <optional>
#include <string>

#include "AdList.hpp"
#include "engine/base/Ref.hpp"
#include "engine/base/Time.hpp"
#include "engine/net/HttpClient.hpp"

namespace eng {
class Node;
class Texture;
}  // namespace eng

// One entry of the ad list. A field is absent until an entry filled it.
class ADS : public eng::Ref {
  public:
    static eng::Ptr<ADS> create();
    std::optional<std::string> action;    // "action": download address of the recommended app
    std::optional<std::string> title;     // "title": its name
    std::optional<std::string> subtitle;  // "subtitle": its Android package name
};

class PublicADS : public eng::Ref {
  public:
    // Receiver of a reply: the sender is the service, the reply null when there is none.
    using ReplyCallback = std::function<void(eng::Ref* sender, const eng::HttpResponse* reply)>;

    static constexpr size_t kTextCapacity = 256;  // adsUrl and requestData hold at most 255 characters
    static constexpr const char* kListPath = "/api/app/resourcelist_ng.json?";
    static constexpr const char* kListTag = "recommendlist";
    static constexpr const char* kImageTag = "RecommendImg.jpg";
    static constexpr const char* kShowSetting = "adsisshow";

    // Limits of the two downloads. The list is a small JSON text, the picture one image shown
    // in the popup: at most four design spaces (1280 x 768) of pixels, read from its header.
    struct NetworkLimits {
        eng::Seconds connectTimeout{10};
        eng::Seconds totalTimeout{30};
        size_t maxListBytes = 1024 * 1024;
        size_t maxImageBytes = 4 * 1024 * 1024;
        uint64_t maxImagePixels = 4 * 1280 * 768;
    };

    // The singleton, made (constructed, then set up) on first use. Main thread.
    static PublicADS* sharedPublicADS();
    // The singleton if it exists, without making it.
    static PublicADS* sharedOrNull();
    // Drops the singleton: the next sharedPublicADS() makes a fresh one. Waits for a worker
    // still handing over its request. A reply that still arrives for the dropped instance is
    // ignored. Called when the application object is destroyed.
    static void releaseShared();

    ~PublicADS() override;

    // Virtual operations, in this order.
    virtual bool init();
    virtual std::string getAdsURL() const;
    virtual std::string getRequestData() const;
    virtual void setRequestData(const std::string& text);
    virtual int getDisplayOrder() const;
    virtual void setDisplayOrder(int order);

    // The list address. A text longer than 255 characters is refused with a log line (the
    // address stays as it was): a cut address would fetch from somewhere else.
    void setAdsUrl(const std::string& text);
    // Formats "appId=%d&fetchGroup=%d&categoryName=%s&resourceType=%d&pageFetchId=%d" (note
    // the order of the keys) and logs it. A body over 255 characters is refused likewise.
    void setRequestData(int appId, const std::string& categoryName, int fetchGroup, int resourceType,
                        int pageFetchId);

    // Starts the fetch (getAds_thread_start); the caller does not wait.
    void getAds();
    int getAds_thread_start();

    bool setADsShow(eng::Node* parent);
    bool isShowAds();

    eng::Ptr<ADS> getLocalAds() const;
    eng::Ptr<ADS> getCurrentAds(const std::string& text) const;
    std::optional<std::string> getAdsAction() const;
    std::optional<std::string> getAdsTitle() const;
    std::optional<std::string> getAdsSubTitle() const;

    bool setShowAds(const std::string& text, bool flag);
    // Writes the reply's body to the writable directory under the reply's tag, replacing the
    // file atomically. Answers false when it could not be written (the old file stays).
    bool saveImageList(const eng::HttpResponse& reply) const;
    std::string getAdsImgPath() const;
    static bool isFileExist(const std::string& path);

    // Replaces the receiver of the picture reply (by default the service's downLoadImgBack).
    // The request keeps `target` alive until the reply.
    void setdownLoadImgCallback(eng::Ref* target, ReplyCallback method);

    void getRecommendFinish(eng::Ref* sender, const eng::HttpResponse* reply);
    // Replaces "RecommendImg.jpg" only with a successful reply whose body decodes as a picture
    // within the limits, and only then counts the picture as arrived; any other reply leaves
    // the cached file as it was, with one log line. The header is checked here; the decode and
    // the file's write are done on a loader thread, and the picture counts as arrived in the
    // frame that takes the decoded texture (which the popup then shows as it is).
    void downLoadImgBack(eng::Ref* sender, const eng::HttpResponse* reply);
    // A list reply is being parsed and stored on a worker, or a picture decoded and stored on a
    // loader thread.
    bool isPictureDecoding() const { return decoding_ > 0; }
    // The longest part of a list reply the log line "receiveData = ..." echoes.
    static constexpr size_t kLoggedReplyBytes = 512;

    void setNetworkLimits(const NetworkLimits& limits) { limits_ = limits; }
    const NetworkLimits& networkLimits() const { return limits_; }
    bool isImageReady() const { return imageReady; }
    int getShowCount() const { return showCount; }

  protected:
    PublicADS();

  private:
    static void* getAds_thread_run(void* job);
    // Back on the main thread with the list reply's matching entries: the picture request, the
    // cached entry and the offer decision.
    void listParsed(const std::vector<adlist::Entry>& entries, bool parsed, bool usable, bool written,
                    const std::string& path);
    std::string writablePath() const;
    // The offer decision for the entry's package (nullopt: no entry, the answer is false),
    // logged and stored as "adsisshow" with one flush.
    bool storeShowDecision(const std::optional<std::string>& package);

    std::string adsUrl;       // at most kTextCapacity - 1 characters
    std::string requestData;  // at most kTextCapacity - 1 characters
    int displayOrder = 1;
    eng::Ref* imageTarget = nullptr;
    ReplyCallback imageCallback;
    pthread_t workerThread{};  // the last worker (detached)
    int showCount = 0;
    bool imageReady = false;
    bool released_ = false;
    int decoding_ = 0;                // pictures handed to the loader threads, not back yet
    eng::Ptr<eng::Texture> picture_;  // the arrived picture, held until the popup shows it
    eng::Ptr<ADS> stored_;            // the entry of the list this run wrote to the cache
    NetworkLimits limits_;
};
