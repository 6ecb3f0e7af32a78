#pragma once
// Asynchronous HTTP on the client's own network thread. Replies come back on the main
// thread through the engine's task queue. Safe by default: only http and https (also across
// redirects, at most kMaxRedirects), connect and total timeouts, a body-size cap enforced
// while receiving, TLS peers and host names verified.
//
// Every request is published on the event bus as an HttpEvent (method, url, tag): at once
// when sent from the main thread, at the start of the next frame when sent from another one,
// so subscribers always hear it on the main thread and before its reply.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.hpp"
#include "engine/base/Time.hpp"

namespace eng {

class TaskQueue;
class EventBus;

struct HttpResponse {
    bool succeeded = false;     // transfer completed with a 2xx status
    long status = 0;            // 0 when no HTTP answer arrived
    std::vector<uint8_t> body;  // what arrived, also for a non-2xx status; empty on a failed transfer
    std::string error;          // empty on success
    std::string tag;
};

struct HttpRequest {
    enum class Method { Get, Post };
    std::string url;
    Method method = Method::Get;
    std::vector<uint8_t> body;
    std::vector<std::string> headers;  // "Name: value"
    std::string tag;
    Seconds connectTimeout{10};
    Seconds totalTimeout{30};
    size_t maxBodyBytes = 8 * 1024 * 1024;
    // Runs on the main thread. `keepAlive` is held until then (the receiver of the reply).
    // Both are moved, never copied, on their way through the client, and destroyed on the
    // main thread; a sender on another thread can hand over a reference it took on the
    // main thread without touching the (non-atomic) count.
    std::function<void(const HttpResponse&)> onComplete;
    Ptr<Ref> keepAlive;
};

const char* methodName(HttpRequest::Method method);

class HttpClient {
  public:
    static constexpr int kMaxRedirects = 3;
    // Made on the main thread: that thread is the one that hears the replies (it runs
    // `mainThreadTasks`) and the HttpEvents. `caPath`: the trusted CA certificates, a folder
    // of them (hashed names, as the platform stores keep them) or a bundle file; "" leaves
    // curl's default (the system's store).
    HttpClient(TaskQueue& mainThreadTasks, EventBus& bus, std::string caPath = "");
    // Cancels the requests in flight (their call-backs never run; their receivers are
    // released on this thread) and joins the network thread. No send() may run meanwhile.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Callable from any thread.
    void send(HttpRequest request);
    // Requests sent whose call-back has not run yet.
    size_t inFlight() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
