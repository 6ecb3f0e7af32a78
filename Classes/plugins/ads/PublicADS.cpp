#include "PublicADS.hpp"

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "AdList.hpp"
#include "JNItools.hpp"
#include "TzCommendSprite.hpp"
#include "engine/Engine.hpp"
#include "engine/base/Log.hpp"
#include "engine/resources/FileUtils.hpp"
#include "engine/resources/Settings.hpp"
#include "engine/resources/Texture.hpp"
#include "engine/scene/Node.hpp"

namespace {

PublicADS* g_shared = nullptr;

// This file's own name, without the folders of the machine it was built on: log lines reach
// the host's log and the driver's trace.
constexpr const char* sourceFileName(const char* path) {
    // Moves past each separator of either kind, so "ads/PublicADS.cpp" gives "PublicADS.cpp" and a
    // path without one is returned whole.
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\') name = p + 1;
    return name;
}

// Workers that have not yet handed their request to the client. releaseShared() waits for
// them: the client (and the engine that owns it) must outlive every send(). Never destroyed,
// so a worker finishing while the process exits touches nothing that is gone.
struct Workers {
    std::mutex mutex;
    std::condition_variable done;
    int running = 0;  // guarded by mutex
};
Workers& workers() {
    static Workers* w = new Workers;
    return *w;
}

// What a worker needs, copied on the main thread before it starts. The receiver's reference
// was taken on the main thread too; the worker only moves it into the request.
struct WorkerJob {
    eng::HttpClient* http;
    std::string url;
    std::string body;
    eng::Ptr<eng::Ref> receiver;
    std::function<void(const eng::HttpResponse&)> onComplete;
    PublicADS::NetworkLimits limits;
};

std::string text(const std::vector<uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

}  // namespace

eng::Ptr<ADS> ADS::create() {
    return eng::make<ADS>();
}

// By default the picture reply comes back to this object; setdownLoadImgCallback() replaces both
// the target and the callback.
PublicADS::PublicADS() : imageTarget(this) {
    imageCallback = [this](eng::Ref* sender, const eng::HttpResponse* reply) {
        downLoadImgBack(sender, reply);
    };
}

PublicADS::~PublicADS() {
    // releaseShared() has already cleared the pointer on the usual path; this covers the last
    // reference being dropped elsewhere, which would leave g_shared dangling.
    if (g_shared == this) g_shared = nullptr;
}

PublicADS* PublicADS::sharedPublicADS() {
    if (!g_shared) {
        auto* ads = new PublicADS();
        ads->retain();  // the singleton's own reference, dropped by releaseShared()
        g_shared = ads;
        ads->init();
    }
    return g_shared;
}

PublicADS* PublicADS::sharedOrNull() {
    return g_shared;
}

// Waiting for zero workers means that the requests are handed over, not that they are answered. A
// pending request may still hold a reference, so the object can outlive this call; released_ is
// set before the reference is dropped so that a late reply returns at once.
void PublicADS::releaseShared() {
    {
        Workers& w = workers();
        std::unique_lock lock(w.mutex);
        w.done.wait(lock, [&w] { return w.running == 0; });
    }
    PublicADS* ads = std::exchange(g_shared, nullptr);
    if (!ads) return;
    ads->released_ = true;
    ads->release();
}

bool PublicADS::init() {
    return true;
}

std::string PublicADS::getAdsURL() const {
    return adsUrl;
}
std::string PublicADS::getRequestData() const {
    return requestData;
}

void PublicADS::setRequestData(const std::string& text) {
    // The longest text accepted is kTextCapacity - 1 characters; a longer one leaves the earlier
    // value in place.
    if (text.size() >= kTextCapacity) {
        eng::log("ads: request data longer than %zu characters, not used", kTextCapacity - 1);
        return;
    }
    requestData = text;
}

int PublicADS::getDisplayOrder() const {
    return displayOrder;
}
void PublicADS::setDisplayOrder(int order) {
    displayOrder = order;
}

void PublicADS::setAdsUrl(const std::string& text) {
    if (text.size() >= kTextCapacity) {
        eng::log("ads: ad list address longer than %zu characters, not used", kTextCapacity - 1);
        return;
    }
    adsUrl = text;
}

void PublicADS::setRequestData(int appId, const std::string& categoryName, int fetchGroup, int resourceType,
                               int pageFetchId) {
    // The first call writes nothing and returns the length; the second fills a string of that
    // size, with the extra byte for the terminator. The body's order differs from the parameters':
    // (383, "orvale", 1, 5, -1) gives
    // appId=383&fetchGroup=1&categoryName=orvale&resourceType=5&pageFetchId=-1. A negative length
    // leaves an empty body.
    const int n =
        std::snprintf(nullptr, 0, "appId=%d&fetchGroup=%d&categoryName=%s&resourceType=%d&pageFetchId=%d",
                      appId, fetchGroup, categoryName.c_str(), resourceType, pageFetchId);
    std::string body(size_t(n > 0 ? n : 0), '\0');
    std::snprintf(body.data(), body.size() + 1,
                  "appId=%d&fetchGroup=%d&categoryName=%s&resourceType=%d&pageFetchId=%d", appId, fetchGroup,
                  categoryName.c_str(), resourceType, pageFetchId);
    if (body.size() >= kTextCapacity) {
        eng::log("ads: request data longer than %zu characters, not used", kTextCapacity - 1);
        return;
    }
    requestData = body;
    eng::log("###ads _requestdata : %s ###", requestData.c_str());
}

void PublicADS::getAds() {
    getAds_thread_start();
}

int PublicADS::getAds_thread_start() {
    // The callback captures a bare this, which stays valid because the receiver reference travels
    // with the job and then with the request as keepAlive.
    auto* job = new WorkerJob{&eng::Engine::current().http(),
                              adsUrl,
                              requestData,
                              eng::Ptr<eng::Ref>(this),
                              [this](const eng::HttpResponse& r) { getRecommendFinish(this, &r); },
                              limits_};
    {
        // Counted before the thread exists: if the worker did this itself, releaseShared() could
        // see zero between the thread's creation and its first step.
        std::lock_guard lock(workers().mutex);
        ++workers().running;
    }
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // Detached, so the thread is not joined; releaseShared() relies on the running count instead.
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    const int error = pthread_create(&workerThread, &attr, &PublicADS::getAds_thread_run, job);
    pthread_attr_destroy(&attr);
    eng::log("%s(%d)-%s:\n", sourceFileName(__FILE__), 118, "getAds_thread_start");
    // With no thread started, nobody else will free the job or lower the count, and a count left
    // too high would make releaseShared() wait forever.
    if (error != 0) {
        delete job;
        std::lock_guard lock(workers().mutex);
        --workers().running;
    }
    return error;
}

// Runs on the worker thread and owns the job passed as arg. The callback and the receiver are
// moved into the request, while address and body are copied, so the body can still be logged after
// send(). The count is lowered last, once the client is no longer used here.
void* PublicADS::getAds_thread_run(void* arg) {
    auto* job = static_cast<WorkerJob*>(arg);
    eng::HttpRequest request;
    request.method = eng::HttpRequest::Method::Post;
    request.url = job->url;
    request.body.assign(job->body.begin(), job->body.end());
    // The tag is also a file name: saveImageList() writes a reply under its tag, and getLocalAds()
    // reads the list back under kListTag.
    request.tag = kListTag;
    request.connectTimeout = job->limits.connectTimeout;
    request.totalTimeout = job->limits.totalTimeout;
    request.maxBodyBytes = job->limits.maxListBytes;
    request.onComplete = std::move(job->onComplete);
    request.keepAlive = std::move(job->receiver);
    job->http->send(std::move(request));
    eng::log("getRequestData = %s", job->body.c_str());
    delete job;
    Workers& w = workers();
    std::lock_guard lock(w.mutex);
    --w.running;
    w.done.notify_all();  // under the lock: the waiter cannot return before we are done with it
    return nullptr;
}

void PublicADS::getRecommendFinish(eng::Ref*, const eng::HttpResponse* reply) {
    if (!reply || released_) return;
    if (!reply->tag.empty()) eng::log("%s completed", reply->tag.c_str());
    if (!reply->succeeded) {
        eng::log("response failed");
        eng::log("error buffer: %s", reply->error.c_str());
        return;
    }
    if (reply->body.empty()) {
        eng::log("ResponseData is null");
        return;
    }
    const std::string body = text(reply->body);
    // The reply may be a long list: the line echoes its start and says how long it was.
    if (body.size() <= kLoggedReplyBytes)
        eng::log("receiveData = %s", body.c_str());
    else
        eng::log("receiveData = %.*s ... (%zu bytes)", int(kLoggedReplyBytes), body.c_str(), body.size());
    // The parse and the cache file's write happen on a worker (a long list costs milliseconds);
    // what follows from them is done back here, in a later frame.
    struct ListJob {
        std::string body, path;
        int displayOrder;
        eng::TaskQueue* tasks;
        eng::Ptr<PublicADS> self;
    };
    auto* job = new ListJob{body, writablePath() + reply->tag, displayOrder, &eng::Engine::current().tasks(),
                            eng::Ptr<PublicADS>(this)};
    {
        std::lock_guard lock(workers().mutex);
        ++workers().running;
    }
    ++decoding_;
    std::thread([job] {
        adlist::Parse parsed;
        auto entries = std::make_shared<std::vector<adlist::Entry>>(
            adlist::matchingEntries(job->body, job->displayOrder, &parsed));
        // One parse and one write of the list per reply, however many entries match.
        const bool usable = parsed == adlist::Parse::Ok && !entries->empty();
        const bool written =
            usable && eng::FileUtils::writeFileAtomically(job->path, job->body.data(), job->body.size());
        // The service's reference moves into the task: a copy would count on this thread while
        // the main thread counts too (reference counts are the main thread's alone).
        job->tasks->post([self = std::move(job->self), entries, parsed, usable, written, path = job->path] {
            --self->decoding_;
            if (!self->released_)
                self->listParsed(*entries, parsed == adlist::Parse::Ok, usable, written, path);
        });
        delete job;
        Workers& w = workers();
        std::lock_guard lock(w.mutex);
        --w.running;
        w.done.notify_all();
    }).detach();
}

void PublicADS::listParsed(const std::vector<adlist::Entry>& entries, bool parsed, bool usable, bool written,
                           const std::string& path) {
    if (!parsed) return;
    eng::log("------------------------->json reader get serverArray");
    if (!usable) return;
    // The last matching entry is the one whose texts are used, so it is the one whose picture
    // is fetched.
    const adlist::Entry& entry = entries.back();
    imageReady = false;
    eng::HttpRequest request;
    request.url = entry.original;
    request.tag = kImageTag;
    request.connectTimeout = limits_.connectTimeout;
    request.totalTimeout = limits_.totalTimeout;
    request.maxBodyBytes = limits_.maxImageBytes;
    request.keepAlive = eng::Ptr<eng::Ref>(imageTarget);
    request.onComplete = [target = imageTarget, callback = imageCallback](const eng::HttpResponse& r) {
        if (callback) callback(target, &r);
    };
    eng::Engine::current().http().send(std::move(request));
    if (written) {
        // What the cache file now says, so showing the popup does not parse the list again.
        stored_ = ADS::create();
        stored_->action = entry.action;
        stored_->title = entry.title;
        stored_->subtitle = entry.subtitle;
    } else {
        eng::log("ads: cannot write %s", path.c_str());
    }
    storeShowDecision(entry.subtitle.value_or(""));
}

void PublicADS::downLoadImgBack(eng::Ref*, const eng::HttpResponse* reply) {
    if (!reply || released_) return;
    if (!reply->tag.empty()) eng::log("%s completed", reply->tag.c_str());
    std::string fault;
    if (!reply->succeeded) {
        // The transfer's own cause (a timeout, the size cap, the HTTP status) first: a reply cut
        // short after its headers still carries the status 200 it began with.
        fault = !reply->error.empty() ? reply->error
                : reply->status != 0  ? "HTTP status " + std::to_string(reply->status)
                                      : std::string();
        if (fault.empty()) fault = "transfer failed";
    } else {
        fault = eng::checkImageHeader(reply->body, limits_.maxImagePixels);
    }
    if (!fault.empty()) {
        eng::log("ads: the picture download failed (%s); the cached picture is kept", fault.c_str());
        return;
    }
    // Decoded once, off the main thread; the file is replaced only by a picture that decoded
    // whole. The texture that comes back is the one the popup shows.
    const std::string path = writablePath() + reply->tag;
    auto unwritten = std::make_shared<bool>(false);
    auto store = [path, unwritten](const std::vector<uint8_t>& bytes, std::string& error) {
        if (eng::FileUtils::writeFileAtomically(path, bytes.data(), bytes.size())) return true;
        *unwritten = true;
        error = "cannot write";
        return false;
    };
    ++decoding_;
    eng::Engine::current().textures().decodeDownloaded(
        path, reply->body, limits_.maxImagePixels, std::move(store),
        [self = eng::Ptr<PublicADS>(this), path, unwritten](const eng::Ptr<eng::Texture>& texture,
                                                            const std::string& error) {
            --self->decoding_;
            if (self->released_) return;
            if (*unwritten) {
                eng::log("ads: cannot write %s", path.c_str());
            } else if (!texture) {
                eng::log("ads: the picture download failed (%s); the cached picture is kept", error.c_str());
            } else {
                self->picture_ = texture;
                self->imageReady = true;
            }
        });
}

bool PublicADS::saveImageList(const eng::HttpResponse& reply) const {
    const std::string path = writablePath() + reply.tag;
    if (eng::FileUtils::writeFileAtomically(path, reply.body.data(), reply.body.size())) return true;
    eng::log("ads: cannot write %s", path.c_str());
    return false;
}

bool PublicADS::setShowAds(const std::string& text, bool flag) {
    if (!flag) return storeShowDecision(std::nullopt);
    // getCurrentAds() returns an object even when nothing matches; its subtitle is then absent and
    // the stored decision is false.
    return storeShowDecision(getCurrentAds(text)->subtitle.value_or(""));
}

// nullopt stores false without asking the Java side. Otherwise the ad is shown when the package is
// not installed and its name has at least two characters: "com.a" not installed gives true, "" or
// "x" gives false.
bool PublicADS::storeShowDecision(const std::optional<std::string>& package) {
    bool show = false;
    if (package) {
        const bool installed =
            JNItools::callJavaStaticStringMathodgetbool("isAppInstalled", package->c_str());
        show = !installed && package->size() > 1;
    }
    eng::log("################setShowAds  isshow:%d", show ? 1 : 0);
    eng::Settings& settings = eng::Engine::current().settings();
    settings.setBool(kShowSetting, show);
    settings.flush();
    return show;
}

eng::Ptr<ADS> PublicADS::getCurrentAds(const std::string& text) const {
    eng::Ptr<ADS> ads = ADS::create();
    // Each match overwrites all three texts, so the last one wins, as with entries.back() in
    // getRecommendFinish(). A last entry without a title leaves the title absent even if an
    // earlier one had it.
    for (const auto& entry : adlist::matchingEntries(text, displayOrder)) {
        ads->action = entry.action;
        ads->title = entry.title;
        ads->subtitle = entry.subtitle;
    }
    return ads;
}

eng::Ptr<ADS> PublicADS::getLocalAds() const {
    const std::string path = writablePath() + kListTag;
    if (!isFileExist(path)) return ADS::create();
    eng::log("file is exit");
    if (stored_) {
        eng::Ptr<ADS> copy = ADS::create();
        copy->action = stored_->action;
        copy->title = stored_->title;
        copy->subtitle = stored_->subtitle;
        return copy;
    }
    return getCurrentAds(eng::Engine::current().files().getStringFromFile(path));
}

std::optional<std::string> PublicADS::getAdsAction() const {
    return getLocalAds()->action;
}
std::optional<std::string> PublicADS::getAdsTitle() const {
    return getLocalAds()->title;
}
std::optional<std::string> PublicADS::getAdsSubTitle() const {
    return getLocalAds()->subtitle;
}

std::string PublicADS::getAdsImgPath() const {
    return writablePath() + kImageTag;
}

// Tests by opening for reading, so a file that exists but cannot be opened counts as absent.
bool PublicADS::isFileExist(const std::string& path) {
    if (path.empty()) return false;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

void PublicADS::setdownLoadImgCallback(eng::Ref* target, ReplyCallback method) {
    imageTarget = target;
    imageCallback = std::move(method);
}

// Asking changes the count, so call it once per attempt. From a count of 0 with showing allowed,
// the first call makes it 1 and returns true; the second makes it 2, sets it back to 1 and returns
// false, as do later ones. The setting counts as true until a decision has been stored.
bool PublicADS::isShowAds() {
    const bool allowed = eng::Engine::current().settings().getBool(kShowSetting, true);
    if (allowed) ++showCount;
    if (showCount <= 1) return allowed;
    showCount = 1;
    return false;
}

bool PublicADS::setADsShow(eng::Node* parent) {
    if (!parent) return false;
    if (!JNItools::callJavaStaticVoidMathodgetbool("isNetWork")) return false;
    if (!isShowAds()) return false;
    if (!imageReady) return false;
    const std::string path = getAdsImgPath();
    eng::log("path: %s", path.c_str());
    if (!isFileExist(path)) return false;
    // The arrived picture as it was decoded; read from the file again only if it was let go.
    eng::Ptr<eng::Texture> texture = std::exchange(picture_, nullptr);
    if (!texture) texture = eng::Engine::current().textures().addImage(path);
    if (!texture) return false;
    eng::Ptr<TzCommendSprite> popup = TzCommendSprite::CreateSpriteWithTexture(texture);
    if (!popup) return false;
    parent->addChild(popup, 1000, 252);
    eng::log("show net file");
    return true;
}

// The cache files are named by full paths in the writable folder (which the engine keeps absolute).
std::string PublicADS::writablePath() const {
    return eng::Engine::current().files().writablePath();
}
