/*
 * A small HTTP/1.1 server on the loopback for tests, with one thread that accepts connections and
 * one more for each connection. A connection thread reads a request, records it, looks up the
 * handler for its path and writes the answer, and repeats this while the connection stays open.
 * `mutex_` guards the routes, the recorded requests, the open connections, the worker list and the
 * stop flag, but is not held while a handler runs. `stop()` wakes all blocked threads and joins
 * them, and the destructor calls it too.
 */
#include "support/HttpTestServer.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace pbtest {

namespace {

const char* reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 204:
            return "No Content";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

// `send` may take only part of the data, so the loop goes on from where it stopped. `MSG_NOSIGNAL`
// turns a connection closed by the client into an error here; without it the signal could end the
// whole test process.
bool sendAll(int fd, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += size_t(n);
    }
    return true;
}

std::string lower(std::string s) {
    // `tolower` is undefined for negative values, hence the cast.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    size_t e = s.find_last_not_of(" \t\r");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// Parses the head of a request ("METHOD target HTTP/1.1" and the header lines).
bool parseHead(const std::string& head, HttpTestRequest& out) {
    // For "GET /a?x=1 HTTP/1.1" the method is "GET", the target "/a?x=1" and the path "/a". The
    // target lies between the first and the last space, so a line with fewer than two spaces is
    // rejected.
    size_t lineEnd = head.find("\r\n");
    std::string first = head.substr(0, lineEnd);
    size_t sp1 = first.find(' ');
    size_t sp2 = first.rfind(' ');
    if (sp1 == std::string::npos || sp2 == sp1) return false;
    out.method = first.substr(0, sp1);
    out.target = first.substr(sp1 + 1, sp2 - sp1 - 1);
    out.path = out.target.substr(0, out.target.find('?'));
    size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
    while (pos < head.size()) {
        size_t end = head.find("\r\n", pos);
        if (end == std::string::npos) end = head.size();
        std::string line = head.substr(pos, end - pos);
        size_t colon = line.find(':');
        // Lines without a colon are skipped. Names are stored in lower case so that lookups don't
        // depend on the client's spelling, and a repeated header keeps its last value.
        if (colon != std::string::npos)
            out.headers[lower(trim(line.substr(0, colon)))] = trim(line.substr(colon + 1));
        pos = end + 2;
    }
    return true;
}

HttpTestResponse notFound() {
    HttpTestResponse r;
    r.status = 404;
    r.body = "not found";
    return r;
}

}  // namespace

HttpTestServer::HttpTestServer() {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) throw std::runtime_error("HttpTestServer: no socket");
    int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which `getsockname` then reads back, so servers
    // running side by side don't collide.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listenFd_, 64) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(listenFd_);
        throw std::runtime_error("HttpTestServer: cannot listen on the loopback");
    }
    port_ = ntohs(addr.sin_port);
    // Started last, so a constructor that throws leaves no thread behind.
    acceptor_ = std::thread([this] { acceptLoop(); });
}

HttpTestServer::~HttpTestServer() {
    stop();
}

void HttpTestServer::stop() {
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(mutex_);
        // Makes a second call harmless, such as the destructor's after a test has stopped the
        // server itself.
        if (stopping_) return;
        stopping_ = true;
        // The sockets are shut down but not closed: that wakes a worker blocked in `recv`, and the
        // worker then closes its own descriptor.
        for (int fd : connections_) ::shutdown(fd, SHUT_RDWR);
    }
    stopped_.notify_all();
    ::shutdown(listenFd_, SHUT_RDWR);  // wakes the blocked accept()
    // The accept thread must end before the worker list is taken, since it could still add to it.
    acceptor_.join();
    ::close(listenFd_);
    {
        std::lock_guard lock(mutex_);
        workers.swap(workers_);
    }
    // Joined without the lock, because each worker needs `mutex_` to remove its connection before
    // it can finish.
    for (auto& w : workers) w.join();
}

void HttpTestServer::acceptLoop() {
    for (;;) {
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        // Checking the flag and registering the connection happen under one lock. Either `stop()`
        // finds the connection in the list and shuts it down, or this loop sees the flag and
        // closes it.
        std::lock_guard lock(mutex_);
        if (stopping_) {
            if (fd >= 0) ::close(fd);
            return;
        }
        if (fd < 0) continue;
        connections_.push_back(fd);
        workers_.emplace_back([this, fd] { serveConnection(fd); });
    }
}

void HttpTestServer::serveConnection(int fd) {
    std::string buffer;
    while (serveOne(fd, buffer)) {
    }
    {
        std::lock_guard lock(mutex_);
        // Removed before the close. Once closed, the number can be given to a new connection, and
        // `stop()` could then shut down the wrong one.
        connections_.erase(std::remove(connections_.begin(), connections_.end(), fd), connections_.end());
    }
    ::close(fd);
}

// Handles one request and returns true if the connection can take another. `buffer` is kept
// between calls because one read may also bring the start of the next request.
bool HttpTestServer::serveOne(int fd, std::string& buffer) {
    char chunk[16384];
    auto fill = [&]() {
        ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) return false;
        buffer.append(chunk, size_t(n));
        return true;
    };
    size_t headEnd;
    while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos)
        if (!fill()) return false;
    HttpTestRequest request;
    if (!parseHead(buffer.substr(0, headEnd), request)) return false;
    size_t length = 0;
    if (auto it = request.headers.find("content-length"); it != request.headers.end())
        length = std::stoul(it->second);
    buffer.erase(0, headEnd + 4);
    while (buffer.size() < length)
        if (!fill()) return false;
    request.body = buffer.substr(0, length);
    buffer.erase(0, length);
    // Connections stay open unless the client asks to close. The lookup adds an empty "connection"
    // entry when the header is absent, and the recorded copy shows it.
    const bool keepOpen = lower(request.headers["connection"]) != "close";
    {
        // Recorded before the handler runs, so a client that has its answer will find its request
        // in the list, and hanging or unknown paths are listed too.
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
    }
    Handler handler = handlerFor(request.path);
    HttpTestResponse response = handler ? handler(request) : notFound();
    if (response.hang) {
        std::unique_lock lock(mutex_);
        // Waits until `stop()` sets the flag, then ends the connection without having sent a byte.
        // The condition also covers a stop that came before the wait.
        stopped_.wait(lock, [this] { return stopping_; });
        return false;
    }
    std::string out = "HTTP/1.1 " + std::to_string(response.status) + " " + reason(response.status) + "\r\n";
    for (const auto& [name, value] : response.headers) out += name + ": " + value + "\r\n";
    // A close-delimited answer has no Content-Length; the client learns where the body ends from
    // the close, so the connection cannot be reused.
    const bool close = !keepOpen || response.closeDelimited;
    if (!response.closeDelimited) out += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    if (close) out += "Connection: close\r\n";
    out += "\r\n";
    // A HEAD answer still announces the length of the body but leaves the body out.
    if (request.method != "HEAD") out += response.body;
    return sendAll(fd, out) && !close;
}

// Returns a copy, so a handler may run while its route is replaced, and may call `route()` itself
// without a deadlock. An unknown path gives an empty handler, which leads to the 404.
HttpTestServer::Handler HttpTestServer::handlerFor(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = routes_.find(path);
    return it == routes_.end() ? Handler{} : it->second;
}

void HttpTestServer::route(const std::string& path, Handler handler) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(handler);
}

void HttpTestServer::serve(const std::string& path, int status, std::string body, std::string contentType) {
    route(path,
          [status, body = std::move(body), contentType = std::move(contentType)](const HttpTestRequest&) {
              return HttpTestResponse{status, body, {{"Content-Type", contentType}}, false, false};
          });
}

// The 200 is never sent, since `serveOne` returns before writing anything.
void HttpTestServer::hang(const std::string& path) {
    route(path, [](const HttpTestRequest&) { return HttpTestResponse{200, "", {}, true, false}; });
}

void HttpTestServer::redirect(const std::string& path, std::string location) {
    route(path, [location = std::move(location)](const HttpTestRequest&) {
        return HttpTestResponse{302, "", {{"Location", location}}, false, false};
    });
}

std::string HttpTestServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

// Returns a copy made under the lock, because workers may be adding requests meanwhile.
std::vector<HttpTestRequest> HttpTestServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

size_t HttpTestServer::requestCount() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
}

// Compares the path without its query, so a request for "/a?x=1" is found under "/a".
std::vector<HttpTestRequest> HttpTestServer::requestsTo(const std::string& path) const {
    std::lock_guard lock(mutex_);
    std::vector<HttpTestRequest> out;
    for (const auto& r : requests_)
        if (r.path == path) out.push_back(r);
    return out;
}

std::string HttpTestServer::refusedUrl(const std::string& path) {
    // Bind a free port and close it again: nothing listens there afterwards.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    int port = ntohs(addr.sin_port);
    ::close(fd);
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

}  // namespace pbtest
