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
#include <mutex>
#include <thread>

#include "engine/base/EventBus.hpp"
#include "engine/base/Log.hpp"
#include "engine/base/TaskQueue.hpp"

namespace eng {

const char* methodName(HttpRequest::Method method) {
    return method == HttpRequest::Method::Post ? "POST" : "GET";
}

namespace {

std::once_flag g_curlInit;

long toMillis(Seconds s) {
    const double ms = s.count() * 1000.0;
    return ms < 1 ? 1 : long(ms);
}

struct Transfer {
    HttpRequest request;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::vector<uint8_t> body;
    bool overCap = false;
    char error[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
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

    CURLM* multi = nullptr;
    std::list<Transfer> active;  // network thread only
    std::thread thread;

    Impl(TaskQueue& t, EventBus& b, std::string ca) : tasks(t), bus(b), caPath(std::move(ca)) {
        std::error_code error;
        caFolder = !caPath.empty() && std::filesystem::is_directory(caPath, error);
    }
    void run();
    void start(HttpRequest request);
    void finish(std::list<Transfer>::iterator it, CURLcode code);
    void deliver(HttpRequest& request, HttpResponse response);
};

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
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            for (auto it = active.begin(); it != active.end(); ++it) {
                if (it->easy == msg->easy_handle) {
                    finish(it, msg->data.result);
                    break;
                }
            }
        }
        // Wakes on socket activity, on curl's own timers, or on send() / shutdown.
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }

    std::lock_guard lock(mutex);
    for (auto& t : active) {
        curl_multi_remove_handle(multi, t.easy);
        leftovers.push_back(std::move(t.request));
    }
    active.clear();
}

void HttpClient::Impl::start(HttpRequest request) {
    Transfer& t = active.emplace_back();
    t.request = std::move(request);
    t.easy = curl_easy_init();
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
    curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, long(kMaxRedirects));
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, toMillis(r.connectTimeout));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, toMillis(r.totalTimeout));
    if (r.maxBodyBytes < size_t(INT64_MAX))
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(r.maxBodyBytes));
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (caFolder) {
        // Only the folder: a bundle path compiled into curl may not exist on this system.
        curl_easy_setopt(e, CURLOPT_CAINFO, nullptr);
        curl_easy_setopt(e, CURLOPT_CAPATH, caPath.c_str());
    } else if (!caPath.empty()) {
        curl_easy_setopt(e, CURLOPT_CAINFO, caPath.c_str());
    }
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_USERAGENT, "picturebook/1.0");
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.error);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    if (r.method == HttpRequest::Method::Post) {
        static const char kEmpty[] = "";
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(r.body.size()));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS,
                         r.body.empty() ? kEmpty : reinterpret_cast<const char*>(r.body.data()));
    } else {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    }
    for (const auto& h : r.headers) t.headers = curl_slist_append(t.headers, h.c_str());
    if (t.headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
    curl_multi_add_handle(multi, e);
}

void HttpClient::Impl::finish(std::list<Transfer>::iterator it, CURLcode code) {
    Transfer& t = *it;
    HttpResponse response;
    response.tag = t.request.tag;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &response.status);
    if (code == CURLE_OK) {
        response.body = std::move(t.body);
        response.succeeded = response.status >= 200 && response.status < 300;
        if (!response.succeeded) response.error = "HTTP status " + std::to_string(response.status);
    } else if (t.overCap || code == CURLE_FILESIZE_EXCEEDED) {
        response.error = "response body larger than " + std::to_string(t.request.maxBodyBytes) + " bytes";
    } else {
        response.error = t.error[0] ? t.error : curl_easy_strerror(code);
    }
    curl_multi_remove_handle(multi, t.easy);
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
    std::call_once(g_curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    impl_->multi = curl_multi_init();
    impl_->thread = std::thread([impl = impl_.get()] { impl->run(); });
}

HttpClient::~HttpClient() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    curl_multi_wakeup(impl_->multi);
    impl_->thread.join();
    curl_multi_cleanup(impl_->multi);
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
    {
        std::lock_guard lock(impl_->mutex);
        if (impl_->stopping) return;
        ++*impl_->inFlight;
        impl_->pending.push_back(std::move(request));
    }
    curl_multi_wakeup(impl_->multi);
}

size_t HttpClient::inFlight() const {
    return impl_->inFlight->load();
}

}  // namespace eng
