#pragma once
// A small HTTP/1.1 server on the loopback address for the tests: it listens on a free port of
// 127.0.0.1, answers each request from a handler chosen by the request's path, and records
// every request it got. One thread accepts, one thread serves each connection (keep-alive,
// Content-Length bodies). A handler may ask to hold the connection without ever answering;
// such connections are closed when the server stops.
//
//     pbtest::HttpTestServer server;
//     server.serve("/list", 200, R"({"data":{}})");
//     client.send({.url = server.url("/list"), ...});
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace pbtest {

struct HttpTestRequest {
    std::string method;
    std::string target;                          // as sent: path and query ("/api/x.json?")
    std::string path;                            // the target up to '?'
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
};

struct HttpTestResponse {
    int status = 200;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;  // Content-Length is added
    bool hang = false;  // never answer; the connection stays open until the server stops
    // No Content-Length: the body ends when the server closes the connection, so a client
    // learns its size only while receiving it.
    bool closeDelimited = false;
};

class HttpTestServer {
  public:
    using Handler = std::function<HttpTestResponse(const HttpTestRequest&)>;

    HttpTestServer();  // listening when constructed; unknown paths answer 404
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    // Handlers by exact path (without the query). Handlers run on the server's threads.
    void route(const std::string& path, Handler handler);
    void serve(const std::string& path, int status, std::string body, std::string contentType = "text/plain");
    // A path that never answers.
    void hang(const std::string& path);
    // A path that redirects (302) to `location`.
    void redirect(const std::string& path, std::string location);

    int port() const { return port_; }
    // "http://127.0.0.1:<port>" followed by `path`.
    std::string url(const std::string& path = "") const;
    std::vector<HttpTestRequest> requests() const;
    size_t requestCount() const;
    std::vector<HttpTestRequest> requestsTo(const std::string& path) const;

    // An address on the loopback on which nothing listens (connections are refused).
    static std::string refusedUrl(const std::string& path = "");

    // Stops accepting, closes every connection and joins the threads (the destructor does it).
    void stop();

  private:
    void acceptLoop();
    void serveConnection(int fd);
    bool serveOne(int fd, std::string& buffer);  // false: close the connection
    Handler handlerFor(const std::string& path) const;

    int listenFd_ = -1;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;                  // guarded by mutex_
    std::map<std::string, Handler> routes_;  // guarded by mutex_
    std::vector<HttpTestRequest> requests_;  // guarded by mutex_
    std::vector<int> connections_;           // open client sockets, guarded by mutex_
    std::vector<std::thread> workers_;       // guarded by mutex_
    std::thread acceptor_;
};

}  // namespace pbtest
