#pragma once
// Asynchronous HTTP on the client's own network thread. Replies come back on the main
// thread through the engine's task queue. Safe by default: only http and https (also across
// redirects, at most kMaxRedirects), connect and total timeouts, a body-size cap enforced
// while receiving, TLS peers verified.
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
    bool succeeded = false;  // transfer completed with a 2xx status
    long status = 0;         // 0 when no HTTP answer arrived
    std::vector<uint8_t> body;
    std::string error;       // empty on success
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
    std::function<void(const HttpResponse&)> onComplete;
    Ptr<Ref> keepAlive;
};

class HttpClient {
public:
    static constexpr int kMaxRedirects = 3;
    HttpClient(TaskQueue& mainThreadTasks, EventBus& bus);
    ~HttpClient();  // cancels requests in flight and joins the network thread
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Callable from any thread.
    void send(HttpRequest request);
    size_t inFlight() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
