// Placeholder until the HTTP client lands: every request fails at once on the main thread.
#include "engine/net/HttpClient.hpp"

#include "engine/base/TaskQueue.hpp"

namespace eng {

struct HttpClient::Impl {
    TaskQueue& tasks;
};

HttpClient::HttpClient(TaskQueue& tasks, EventBus&) : impl_(new Impl{tasks}) {}
HttpClient::~HttpClient() = default;
void HttpClient::send(HttpRequest request) {
    impl_->tasks.post([r = std::move(request)] {
        HttpResponse resp;
        resp.error = "not available";
        resp.tag = r.tag;
        if (r.onComplete) r.onComplete(resp);
    });
}
size_t HttpClient::inFlight() const { return 0; }

}  // namespace eng
