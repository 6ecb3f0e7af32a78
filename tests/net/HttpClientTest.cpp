// The HTTP client against a real server on the loopback address: bodies round-trip, failures
// come back as failed replies on the main thread, and shutdown with requests in flight is clean.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "engine/actions/Action.hpp"
#include "engine/net/HttpClient.hpp"
#include "engine/scene/Scene.hpp"
#include "support/EngineFixture.hpp"
#include "support/HttpTestServer.hpp"

using namespace std::chrono_literals;
using eng::HttpRequest;
using eng::HttpResponse;
using pbtest::HttpTestRequest;
using pbtest::HttpTestResponse;
using pbtest::HttpTestServer;

namespace {

// Copies by iterator range, so a NUL inside the string is carried over like any other byte; text()
// does the same in the other direction.
std::vector<uint8_t> bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

// Builds a request from the fields these tests vary and leaves the rest, such as the timeout and
// the body cap, at their defaults. Where a local variable is itself called request, the call must
// be written ::request, because the new variable already hides the function inside its own
// initialiser.
HttpRequest request(std::string url, std::string tag = "",
                    HttpRequest::Method method = HttpRequest::Method::Get) {
    HttpRequest r;
    r.url = std::move(url);
    r.tag = std::move(tag);
    r.method = method;
    return r;
}
std::string text(const std::vector<uint8_t>& b) {
    return {b.begin(), b.end()};
}

// Every byte value, twice, with a NUL at the start.
std::string allBytes() {
    // The second round places byte 255 directly before a 0, so the 512 bytes hold a NUL in the
    // middle as well as at the start. Code that treats a body as a C string would cut it short.
    std::string s;
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 256; ++i) s.push_back(char(i));
    return s;
}

// Counts its destructions, to see when the client lets go of a request's receiver.
struct Receiver : eng::Ref {
    // Keeps a reference, not a copy: the counter has to outlive every holder of the receiver. It
    // is atomic so that the last holder may let go on any thread.
    explicit Receiver(std::atomic<int>& d) : destroyed(d) {}
    ~Receiver() override { ++destroyed; }
    std::atomic<int>& destroyed;
};

class HttpClientTest : public pbtest::EngineTest {
  protected:
    eng::HttpClient& http() { return engine().http(); }

    // Sends and runs frames until the reply arrived (or `limit` of wall time passed).
    std::optional<HttpResponse> fetch(HttpRequest request, std::chrono::seconds limit = 10s) {
        // Stays empty when the limit passes without an answer, which is why callers assert on the
        // result before reading it.
        std::optional<HttpResponse> reply;
        request.onComplete = [&reply](const HttpResponse& r) { reply = r; };
        http().send(std::move(request));
        pumpUntil([&] { return reply.has_value(); }, limit);
        return reply;
    }

    // Runs frames while waiting for the network thread; no frame is run without a reason to.
    template <class Cond>
    void pumpUntil(Cond done, std::chrono::seconds limit = 10s) {
        // The steady clock is used so that a change of the system time can neither stretch nor
        // shorten the wait.
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            // A reply reaches the test as a task in the engine's queue, so a frame is worth
            // running only when something is pending. Otherwise the thread yields and looks again;
            // done() is tested anew after each round, and the loop also ends at the deadline.
            if (engine().tasks().pending() > 0)
                frames(1);
            else
                std::this_thread::yield();
        }
    }

    // As a member of the derived fixture it is built after the EngineTest base and destroyed
    // before it. Each test gets its own server, so routes and recorded requests don't carry over
    // from one test to the next.
    HttpTestServer server_;
};

TEST_F(HttpClientTest, GetBodyArrivesByteForByteOnTheMainThreadDuringAFrame) {
    const std::string payload = allBytes();
    server_.serve("/blob", 200, payload, "application/octet-stream");

    // Both variables are written only by the callback, so they show whether, and on which thread,
    // it has run.
    std::optional<HttpResponse> reply;
    std::thread::id calledOn;
    HttpRequest request = ::request(server_.url("/blob"), "blob");
    request.onComplete = [&](const HttpResponse& r) {
        reply = r;
        calledOn = std::this_thread::get_id();
    };
    http().send(std::move(request));
    // Nothing is delivered outside a frame, however long the network takes.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // Waits for the reply to be queued but runs no frame, unlike pumpUntil(). That separates
    // arrival of the reply from its delivery, which the next checks depend on.
    while (engine().tasks().pending() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_FALSE(reply);
    // A request counts as in flight until its reply is delivered, not merely received: the count
    // is still 1 here and drops to 0 after the frame.
    EXPECT_EQ(http().inFlight(), 1u);
    frames(1);

    ASSERT_TRUE(reply);
    EXPECT_EQ(calledOn, std::this_thread::get_id());
    EXPECT_TRUE(reply->succeeded);
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->tag, "blob");
    EXPECT_TRUE(reply->error.empty());
    EXPECT_EQ(text(reply->body), payload);
    EXPECT_EQ(http().inFlight(), 0u);
    ASSERT_EQ(server_.requestCount(), 1u);
    EXPECT_EQ(server_.requests()[0].method, "GET");

    auto events = recorder().all<eng::HttpEvent>();
    // Exactly one event for the one request; the assertion also guards the indexing below.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].method, "GET");
    EXPECT_EQ(events[0].url, server_.url("/blob"));
    EXPECT_EQ(events[0].tag, "blob");
}

TEST_F(HttpClientTest, PostBodyAndHeadersReachTheServerUnchanged) {
    // The route is registered by path alone. The request for /echo?a=1 still lands here, and the
    // query shows up in the recorded target.
    server_.route("/echo", [](const HttpTestRequest& r) {
        HttpTestResponse out;
        out.body = r.body;
        return out;
    });
    // 512 raw bytes followed by 22 characters of form text, 534 in all. The leading NUL means that
    // a length measured as for a C string would come out as 0.
    const std::string payload = allBytes() + "appId=383&fetchGroup=1";
    HttpRequest request = ::request(server_.url("/echo?a=1"), "", HttpRequest::Method::Post);
    request.body = bytes(payload);
    request.headers = {"X-Token: abc"};
    auto reply = fetch(std::move(request));

    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->succeeded);
    EXPECT_EQ(text(reply->body), payload);
    auto got = server_.requests();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].method, "POST");
    EXPECT_EQ(got[0].target, "/echo?a=1");
    EXPECT_EQ(got[0].body, payload);
    // The test server files headers under lower-case names, so X-Token is looked up as x-token.
    EXPECT_EQ(got[0].headers["x-token"], "abc");
    EXPECT_EQ(recorder().all<eng::HttpEvent>().at(0).method, "POST");
}

TEST_F(HttpClientTest, EmptyPostIsSentAsAnEmptyBody) {
    server_.serve("/p", 200, "ok");
    auto reply = fetch(request(server_.url("/p"), "", HttpRequest::Method::Post));
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->succeeded);
    EXPECT_EQ(server_.requests().at(0).body, "");
    // The explicit zero length matters: it tells the server that the body is complete, where a
    // POST without any length would leave that open.
    EXPECT_EQ(server_.requests().at(0).headers["content-length"], "0");
}

TEST_F(HttpClientTest, FollowsAnHttpRedirect) {
    server_.serve("/final", 200, "landed");
    // The target is a full URL with host and port, as a Location header may carry, not just a
    // path.
    server_.redirect("/start", server_.url("/final"));
    auto reply = fetch(request(server_.url("/start")));
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->succeeded);
    EXPECT_EQ(text(reply->body), "landed");
}

// Failures: each gives one failed reply on the main thread, and no crash.
struct FailureCase {
    // Becomes part of the generated test's name, so it must be unique in the table and use only
    // characters that googletest accepts there.
    const char* name;
    // A function rather than a fixed URL, since the server's address is known only once the test's
    // own server exists. It also registers whatever routes the case needs.
    std::function<std::string(HttpTestServer&)> setUp;  // answers the URL to fetch
    long status;                                        // expected status (0: no HTTP answer)
    // Looked up as a substring, so a case depends on the telling words and not on the whole
    // message.
    const char* errorHas;                               // a piece of the error text
    std::string body;                                   // expected body
};

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second
// ::testing::Test base next to the one that the fixture already has.
class HttpFailureTest : public HttpClientTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(HttpFailureTest, GivesAFailedReply) {
    const FailureCase& c = GetParam();
    HttpRequest request = ::request(c.setUp(server_), "t");
    // One small cap serves all cases: the 6 bytes of "broken" fit, while the bodies of 4096 and
    // 65536 bytes go over it.
    request.maxBodyBytes = 1024;
    auto reply = fetch(std::move(request));
    ASSERT_TRUE(reply);
    EXPECT_FALSE(reply->succeeded);
    EXPECT_EQ(reply->status, c.status);
    EXPECT_NE(reply->error.find(c.errorHas), std::string::npos) << reply->error;
    EXPECT_EQ(text(reply->body), c.body);
    EXPECT_EQ(reply->tag, "t");
    EXPECT_EQ(http().inFlight(), 0u);
}

// The expected status is that of the last HTTP answer received, even when the client then gives
// up: 200 for a body over the cap, 302 for a redirect it won't follow further. It is 0 when no
// HTTP exchange took place.
const FailureCase kFailures[] = {
    {"ServerError",
     [](HttpTestServer& s) {
         // An error status does not discard the body: the reply is marked failed, yet the server's
         // text is still handed over.
         s.serve("/e", 500, "broken");
         return s.url("/e");
     },
     500, "HTTP status 500", "broken"},
    {"ConnectionRefused", [](HttpTestServer&) { return HttpTestServer::refusedUrl("/x"); }, 0, "connect", ""},
    {"BodyOverTheCapWithLength",
     [](HttpTestServer& s) {
         s.serve("/big", 200, std::string(4096, 'x'));
         return s.url("/big");
     },
     200, "larger than 1024 bytes", ""},
    {"BodyOverTheCapWhileReceiving",
     [](HttpTestServer& s) {
         // No Content-Length up front: the cap is only seen while the body arrives.
         s.route("/stream", [](const HttpTestRequest&) {
             // With closeDelimited the end of the body is marked by closing the connection. The
             // client can't know the size beforehand and has to count as data comes in; 64 KiB is
             // 64 times the cap.
             HttpTestResponse r;
             r.body = std::string(64 * 1024, 'y');
             r.closeDelimited = true;
             return r;
         });
         return s.url("/stream");
     },
     200, "larger than 1024 bytes", ""},
    {"RedirectToAFileUrl",
     [](HttpTestServer& s) {
         // Following this would turn a web request into a read of a local file. The status stays
         // 302 because the redirect itself is the last HTTP answer.
         s.redirect("/r", "file:///etc/passwd");
         return s.url("/r");
     },
     302, "", ""},
    {"RedirectToAnotherScheme",
     [](HttpTestServer& s) {
         // The address is the loopback, so even a client that did follow the redirect would not
         // leave the machine.
         s.redirect("/r", "ftp://127.0.0.1/x");
         return s.url("/r");
     },
     302, "", ""},
    {"RedirectLoop",
     [](HttpTestServer& s) {
         // The page points to itself, so only the redirect limit can end the request.
         s.redirect("/loop", s.url("/loop"));
         return s.url("/loop");
     },
     302, "", ""},
    {"FileUrlAsked", [](HttpTestServer&) { return std::string("file:///etc/passwd"); }, 0, "", ""},
    {"NotAUrl", [](HttpTestServer&) { return std::string("::not a url::"); }, 0, "", ""},
};

INSTANTIATE_TEST_SUITE_P(Failures, HttpFailureTest, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<FailureCase>& p) {
                             return std::string(p.param.name);
                         });

TEST_F(HttpClientTest, RedirectsStopAfterTheLimit) {
    // A chain of `hops` redirects from /<name>0 to /<name><hops>, which answers.
    auto chain = [this](const std::string& name, int hops) {
        // With hops = 2 and the name "ok", this sets up /ok0 to /ok1 and /ok1 to /ok2, and /ok2
        // then gives the answer. The name keeps the paths of the two chains apart on the one
        // server.
        for (int i = 0; i < hops; ++i)
            server_.redirect("/" + name + std::to_string(i), server_.url("/" + name + std::to_string(i + 1)));
        server_.serve("/" + name + std::to_string(hops), 200, "end");
        return server_.url("/" + name + "0");
    };
    constexpr int kMax = eng::HttpClient::kMaxRedirects;
    // Exactly the limit is still allowed: the request after the last permitted redirect returns
    // the final page.
    auto ok = fetch(request(chain("ok", kMax)));
    ASSERT_TRUE(ok);
    EXPECT_TRUE(ok->succeeded);
    EXPECT_EQ(text(ok->body), "end");

    auto far = fetch(request(chain("far", kMax + 1)));
    ASSERT_TRUE(far);
    EXPECT_FALSE(far->succeeded);
    EXPECT_TRUE(far->body.empty());
    // One redirect more and the client stops at /far<kMax>, which is itself a redirect. The page
    // behind it must never be asked for, so the limit is checked before the next request goes out.
    EXPECT_EQ(server_.requestsTo("/far" + std::to_string(kMax + 1)).size(), 0u);
}

TEST_F(HttpClientTest, AServerThatNeverAnswersTimesOutWhileFramesKeepRunning) {
    server_.hang("/silent");
    // A node moving 1 unit per frame shows that the frames really run meanwhile.
    auto node = eng::Node::create();
    // The scene must be running before a node is added to it through runningScene(), hence the
    // frame in between.
    engine().director().runWithScene(eng::Scene::create());
    frames(1);
    engine().director().runningScene()->addChild(node);
    // 6e7 units in 1e6 seconds is 60 units a second. The duration is so long that the action can't
    // finish during the test, which keeps the speed constant.
    node->runAction(eng::moveBy(eng::Seconds{1e6}, {6e7f, 0}));

    std::optional<HttpResponse> reply;
    HttpRequest request = ::request(server_.url("/silent"));
    request.totalTimeout = eng::Seconds{0.3};
    request.onComplete = [&](const HttpResponse& r) { reply = r; };
    // Taken before send(), so the time measured includes the whole of the client's own timeout.
    const auto started = std::chrono::steady_clock::now();
    http().send(std::move(request));
    // The loop below runs frames whether or not a task is pending, unlike pumpUntil(): the point
    // is that the game goes on while the request waits.
    const int before = frameCount();
    const auto deadline = started + 10s;
    while (!reply && std::chrono::steady_clock::now() < deadline) frames(1);

    ASSERT_TRUE(reply);
    // curl measures from its own start, with a timer granularity of a few milliseconds.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 250ms);
    EXPECT_FALSE(reply->succeeded);
    // Leaves out the first letter so that both "Timed out" and "timed out" match.
    EXPECT_NE(reply->error.find("imed out"), std::string::npos) << reply->error;
    const int ran = frameCount() - before;
    EXPECT_GT(ran, 2);  // how many depends on the build's speed
    // The fixed 1.5 leaves room for a frame counted or missed at the ends, and the second part for
    // float rounding that grows with the distance: after 200 frames the tolerance is 1.52.
    EXPECT_NEAR(node->positionX(), float(ran), 1.5f + float(ran) * 1e-4f);
}

TEST_F(HttpClientTest, SendWorksFromOtherThreadsAndEverythingIsHeardOnTheMainThread) {
    server_.route("/n", [](const HttpTestRequest& r) {
        HttpTestResponse out;
        out.body = r.target;
        return out;
    });
    const auto mainThread = std::this_thread::get_id();
    http();  // the engine makes its client on first use: on the main thread, as it must be
    // Atomic because a wrongly delivered event would be counted on another thread, perhaps on
    // several at once.
    std::atomic<int> offMainEvents{0};
    int id = engine().events().subscribe([&](const eng::Event& e) {
        if (std::holds_alternative<eng::HttpEvent>(e) && std::this_thread::get_id() != mainThread)
            ++offMainEvents;
    });

    constexpr int kThreads = 4, kEach = 5;
    std::vector<std::string> bodies;
    int wrongThread = 0;
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value, since the loop changes it while the threads already run.
        // Everything else is shared by reference and lives until the end of the test.
        senders.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                // Gives each request its own target: t = 2 and i = 3 ask for /n?203, and the route
                // sends that text back as the body.
                HttpRequest r = request(server_.url("/n?" + std::to_string(t * 100 + i)));
                r.onComplete = [&](const HttpResponse& resp) {
                    bodies.push_back(text(resp.body));
                    if (std::this_thread::get_id() != mainThread) ++wrongThread;
                };
                http().send(std::move(r));
            }
        });
    }
    // No frame runs until all the senders are done, so replies that arrive early wait in the
    // queue. From here on only the main thread takes part in delivering them.
    for (auto& s : senders) s.join();
    pumpUntil([&] { return bodies.size() == size_t(kThreads * kEach); });
    // The handler refers to local variables, so it has to be removed before they go out of scope.
    engine().events().unsubscribe(id);

    EXPECT_EQ(bodies.size(), size_t(kThreads * kEach));
    EXPECT_EQ(wrongThread, 0);
    EXPECT_EQ(offMainEvents, 0);
    EXPECT_EQ(recorder().all<eng::HttpEvent>().size(), size_t(kThreads * kEach));
}

TEST(HttpClientShutdown, CancelsRequestsInFlightAndReleasesTheirReceiversOnTheClosingThread) {
    HttpTestServer server;
    server.hang("/silent");
    // The queue and the bus are declared outside the client's block because the client works with
    // both until its destructor is done.
    eng::TaskQueue tasks;
    eng::EventBus bus;
    std::atomic<int> destroyed{0};
    bool called = false;
    {
        eng::HttpClient client(tasks, bus);
        for (int i = 0; i < 3; ++i) {
            HttpRequest r = request(server.url("/silent"));
            // Once the request is moved into send(), the test holds no reference of its own. The
            // counter therefore rises exactly when the client's side lets go.
            r.keepAlive = eng::make<Receiver>(destroyed);
            r.onComplete = [&called](const HttpResponse&) { called = true; };
            client.send(std::move(r));
        }
        // Let at least one reach the server, so a transfer is really in flight.
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        // Goes on until all three requests have reached the server, or the deadline passes.
        while (server.requestCount() < 3 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        EXPECT_EQ(client.inFlight(), 3u);
        EXPECT_EQ(destroyed, 0);
    }
    // The client's destructor has already run at the closing brace, and it released the receivers
    // before returning: no task has been run yet.
    EXPECT_EQ(destroyed, 3);
    // Runs whatever is still queued, to show that a cancelled request leaves no callback behind to
    // fire later.
    tasks.runPending();
    EXPECT_FALSE(called);
}

TEST(HttpClientShutdown, RepliesStillQueuedAtShutdownAreDroppedWithTheirQueue) {
    HttpTestServer server;
    server.serve("/ok", 200, "fine");
    std::atomic<int> destroyed{0};
    // Held by pointer so that the test can destroy the queue at a chosen moment, after the client
    // is gone.
    auto tasks = std::make_unique<eng::TaskQueue>();
    eng::EventBus bus;
    {
        eng::HttpClient client(*tasks, bus);
        HttpRequest r = request(server.url("/ok"));
        r.keepAlive = eng::make<Receiver>(destroyed);
        client.send(std::move(r));
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        // Stops as soon as the reply is queued. Nothing runs the queue, so the reply is left there
        // when the client is destroyed.
        while (client.inFlight() && tasks->pending() == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
    }
    EXPECT_EQ(destroyed, 0);  // the reply waits in the queue with its receiver
    // Destroying the queue drops the task without running it, and with the task goes the last
    // reference to the receiver.
    tasks.reset();
    EXPECT_EQ(destroyed, 1);
}

}  // namespace
