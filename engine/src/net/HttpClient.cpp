// The HTTP client: one network thread drives a curl multi handle; send() queues a request
// under a lock and wakes the thread; finished transfers are posted to the main thread's task
// queue with the request's call-back and receiver.
#include "engine/net/HttpClient.hpp"

#include <curl/curl.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "base/SharedLibrary.hpp"
#include "engine/base/EventBus.hpp"
#include "engine/base/Log.hpp"
#include "engine/base/TaskQueue.hpp"

namespace eng {

const char* methodName(HttpRequest::Method method) {
    return method == HttpRequest::Method::Post ? "POST" : "GET";
}

namespace {

// libcurl's functions. A desktop build opens the library when the first client is made: libcurl
// and what it pulls in (TLS, HTTP/2, SSH, LDAP, Kerberos, IDN: some twenty shared libraries)
// are not mapped at every start of a process that sends nothing (the player without an ad
// server, the headless driver, most tests). A device build, and a cross build, link it.
// clang-format off
#define PB_CURL_FUNCTIONS(X)                                                                      \
    X(easy_cleanup) X(easy_getinfo) X(easy_init) X(easy_setopt) X(easy_strerror) X(global_init)   \
    X(multi_add_handle) X(multi_cleanup) X(multi_info_read) X(multi_init) X(multi_perform)        \
    X(multi_poll) X(multi_remove_handle) X(multi_wakeup) X(slist_append) X(slist_free_all)
// clang-format on
struct Curl {
#define PB_CURL_POINTER(name) decltype(&::curl_##name) name = nullptr;
    PB_CURL_FUNCTIONS(PB_CURL_POINTER)
#undef PB_CURL_POINTER
};

// The library's functions, once per process; null, with `error`, when it cannot be opened.
const Curl* loadCurl(std::string& error) {
    static const auto loaded = []() -> std::pair<std::unique_ptr<Curl>, std::string> {
        auto api = std::make_unique<Curl>();
#if PB_OPEN_AT_RUN_TIME
        std::string why;
        void* library = openSharedLibrary({"libcurl.so.4", "libcurl-gnutls.so.4", "libcurl.so"}, why);
        if (!library) return {nullptr, "cannot load libcurl (" + why + ")"};
        std::string lacking;
#define PB_CURL_LOOKUP(name) lookUpFunction(library, "curl_" #name, api->name, lacking);
        PB_CURL_FUNCTIONS(PB_CURL_LOOKUP)
#undef PB_CURL_LOOKUP
        if (!lacking.empty()) return {nullptr, "libcurl lacks " + lacking};
#else
#define PB_CURL_LINKED(name) api->name = &::curl_##name;
        PB_CURL_FUNCTIONS(PB_CURL_LINKED)
#undef PB_CURL_LINKED
#endif
        api->global_init(CURL_GLOBAL_DEFAULT);
        return {std::move(api), ""};
    }();
    error = loaded.second;
    return loaded.first.get();
}

long toMillis(Seconds s) {
    const double ms = s.count() * 1000.0;
    return ms < 1 ? 1 : long(ms);
}

struct Transfer {
    const Curl* curl = nullptr;
    HttpRequest request;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::vector<uint8_t> body;
    bool overCap = false;
    char error[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        if (easy) curl->easy_cleanup(easy);
        if (headers) curl->slist_free_all(headers);
    }
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t->body.size() + n > t->request.maxBodyBytes) {
        t->overCap = true;
        return 0;  // aborts the transfer with CURLE_WRITE_ERROR
    }
    t->body.insert(t->body.end(), data, data + n);
    return n;
}

}  // namespace

struct HttpClient::Impl {
    TaskQueue& tasks;
    EventBus& bus;
    std::string caPath;
    bool caFolder = false;  // caPath names a folder rather than a bundle file
    std::thread::id owner = std::this_thread::get_id();
    // Sent and not yet delivered; shared with the delivery tasks, which may outlive the client.
    std::shared_ptr<std::atomic<size_t>> inFlight = std::make_shared<std::atomic<size_t>>(0);

    std::mutex mutex;
    std::deque<HttpRequest> pending;  // guarded by mutex
    bool stopping = false;            // guarded by mutex
    // What the network thread had on its hands when it stopped; dropped by the destructor.
    std::deque<HttpRequest> leftovers;  // guarded by mutex

    // Set by the network thread once it has opened libcurl (guarded by mutex; the thread's own
    // after that). Without libcurl `multi` stays null and `unusable` says why; every request
    // fails with that.
    bool ready = false;
    const Curl* curl = nullptr;
    CURLM* multi = nullptr;
    std::string unusable;
    std::list<Transfer> active;  // network thread only
    std::thread thread;

    Impl(TaskQueue& t, EventBus& b, std::string ca) : tasks(t), bus(b), caPath(std::move(ca)) {
        std::error_code error;
        caFolder = !caPath.empty() && std::filesystem::is_directory(caPath, error);
    }
    // The network thread: opens libcurl (off the main thread), then runs the transfers.
    void work();
    void run();
    // The failed reply of a request sent without libcurl.
    void refuse(HttpRequest& request);
    void start(HttpRequest request);
    void finish(std::list<Transfer>::iterator it, CURLcode code);
    void deliver(HttpRequest& request, HttpResponse response);
};

void HttpClient::Impl::work() {
    std::string why;
    const Curl* loaded = loadCurl(why);
    CURLM* made = loaded ? loaded->multi_init() : nullptr;
    if (loaded && !made) why = "cannot create a transfer list";
    std::deque<HttpRequest> refused;
    {
        std::lock_guard lock(mutex);
        ready = true;
        curl = loaded;
        multi = made;
        unusable = why;
        if (!multi && !stopping) refused.swap(pending);  // when stopping, the destructor drops them
    }
    if (multi) return run();
    logWarning("HttpClient: %s; every request fails", why.c_str());
    for (auto& request : refused) refuse(request);
}

void HttpClient::Impl::refuse(HttpRequest& request) {
    HttpResponse response;
    response.error = unusable;
    response.tag = request.tag;
    deliver(request, std::move(response));
}

void HttpClient::Impl::run() {
    for (;;) {
        std::deque<HttpRequest> batch;
        {
            std::lock_guard lock(mutex);
            if (stopping) break;
            batch.swap(pending);
        }
        for (auto& request : batch) start(std::move(request));

        int running = 0;
        curl->multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl->multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            for (auto it = active.begin(); it != active.end(); ++it) {
                if (it->easy == msg->easy_handle) {
                    finish(it, msg->data.result);
                    break;
                }
            }
        }
        // Wakes on socket activity, on curl's own timers, or on send() / shutdown.
        curl->multi_poll(multi, nullptr, 0, 1000, nullptr);
    }

    std::lock_guard lock(mutex);
    for (auto& t : active) {
        curl->multi_remove_handle(multi, t.easy);
        leftovers.push_back(std::move(t.request));
    }
    active.clear();
}

void HttpClient::Impl::start(HttpRequest request) {
    Transfer& t = active.emplace_back();
    t.curl = curl;
    t.request = std::move(request);
    t.easy = curl->easy_init();
    if (!t.easy) {
        HttpResponse response;
        response.error = "cannot create a transfer";
        response.tag = t.request.tag;
        deliver(t.request, std::move(response));
        active.pop_back();
        return;
    }
    CURL* e = t.easy;
    const HttpRequest& r = t.request;
    curl->easy_setopt(e, CURLOPT_URL, r.url.c_str());
    curl->easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl->easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl->easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl->easy_setopt(e, CURLOPT_MAXREDIRS, long(kMaxRedirects));
    curl->easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, toMillis(r.connectTimeout));
    curl->easy_setopt(e, CURLOPT_TIMEOUT_MS, toMillis(r.totalTimeout));
    if (r.maxBodyBytes < size_t(INT64_MAX))
        curl->easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(r.maxBodyBytes));
    curl->easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl->easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (caFolder) {
        // Only the folder: a bundle path compiled into curl may not exist on this system.
        curl->easy_setopt(e, CURLOPT_CAINFO, nullptr);
        curl->easy_setopt(e, CURLOPT_CAPATH, caPath.c_str());
    } else if (!caPath.empty()) {
        curl->easy_setopt(e, CURLOPT_CAINFO, caPath.c_str());
    }
    curl->easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl->easy_setopt(e, CURLOPT_USERAGENT, "picturebook/1.0");
    curl->easy_setopt(e, CURLOPT_ERRORBUFFER, t.error);
    curl->easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
    curl->easy_setopt(e, CURLOPT_WRITEDATA, &t);
    if (r.method == HttpRequest::Method::Post) {
        static const char kEmpty[] = "";
        curl->easy_setopt(e, CURLOPT_POST, 1L);
        curl->easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(r.body.size()));
        curl->easy_setopt(e, CURLOPT_POSTFIELDS,
                          r.body.empty() ? kEmpty : reinterpret_cast<const char*>(r.body.data()));
    } else {
        curl->easy_setopt(e, CURLOPT_HTTPGET, 1L);
    }
    for (const auto& h : r.headers) t.headers = curl->slist_append(t.headers, h.c_str());
    if (t.headers) curl->easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
    curl->multi_add_handle(multi, e);
}

void HttpClient::Impl::finish(std::list<Transfer>::iterator it, CURLcode code) {
    Transfer& t = *it;
    HttpResponse response;
    response.tag = t.request.tag;
    curl->easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &response.status);
    if (code == CURLE_OK) {
        response.body = std::move(t.body);
        response.succeeded = response.status >= 200 && response.status < 300;
        if (!response.succeeded) response.error = "HTTP status " + std::to_string(response.status);
    } else if (t.overCap || code == CURLE_FILESIZE_EXCEEDED) {
        response.error = "response body larger than " + std::to_string(t.request.maxBodyBytes) + " bytes";
    } else {
        response.error = t.error[0] ? t.error : curl->easy_strerror(code);
    }
    curl->multi_remove_handle(multi, t.easy);
    deliver(t.request, std::move(response));
    active.erase(it);
}

void HttpClient::Impl::deliver(HttpRequest& request, HttpResponse response) {
    tasks.post([done = std::move(request.onComplete), keep = std::move(request.keepAlive),
                response = std::move(response), count = inFlight]() {
        if (done) done(response);
        --*count;
    });
}

HttpClient::HttpClient(TaskQueue& mainThreadTasks, EventBus& bus, std::string caPath)
    : impl_(new Impl(mainThreadTasks, bus, std::move(caPath))) {
    impl_->thread = std::thread([impl = impl_.get()] { impl->work(); });
}

HttpClient::~HttpClient() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
        if (impl_->multi) impl_->curl->multi_wakeup(impl_->multi);
    }
    impl_->thread.join();
    if (impl_->multi) impl_->curl->multi_cleanup(impl_->multi);
    // The cancelled requests' call-backs and receivers go here, on the owner's thread.
    impl_->pending.clear();
    impl_->leftovers.clear();
}

void HttpClient::send(HttpRequest request) {
    HttpEvent event{methodName(request.method), request.url, request.tag};
    if (std::this_thread::get_id() == impl_->owner)
        impl_->bus.publish(event);
    else
        impl_->tasks.post([bus = &impl_->bus, event] { bus->publish(event); });
    std::lock_guard lock(impl_->mutex);
    if (impl_->stopping) return;
    ++*impl_->inFlight;
    if (impl_->ready && !impl_->multi) return impl_->refuse(request);
    // Before the thread is ready it takes the request up as soon as it is.
    impl_->pending.push_back(std::move(request));
    if (impl_->multi) impl_->curl->multi_wakeup(impl_->multi);
}

size_t HttpClient::inFlight() const {
    return impl_->inFlight->load();
}

}  // namespace eng
