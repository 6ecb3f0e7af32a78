// TLS peers are verified: a server whose certificate no trusted authority signed is refused.
// Needs OpenSSL's headers for the test server (the certificate is made at run time).
#ifdef PB_TEST_TLS

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "engine/base/EventBus.hpp"
#include "engine/base/TaskQueue.hpp"
#include "engine/net/HttpClient.hpp"

namespace {

// Answers TLS handshakes on the loopback with a self-signed certificate for 127.0.0.1.
class SelfSignedTlsServer {
  public:
    // Makes the key and certificate first, then the socket, and starts the thread last, because
    // serve() uses both ctx_ and fd_ from its first round.
    SelfSignedTlsServer() {
        key_ = EVP_EC_gen("P-256");
        cert_ = X509_new();
        ASN1_INTEGER_set(X509_get_serialNumber(cert_), 1);
        // Valid from a minute ago for an hour from now, so the dates give the client no ground for
        // refusal.
        X509_gmtime_adj(X509_getm_notBefore(cert_), -60);
        X509_gmtime_adj(X509_getm_notAfter(cert_), 3600);
        X509_set_pubkey(cert_, key_);
        X509_NAME* name = X509_get_subject_name(cert_);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        // Issuer and subject are the same name and the signature is made with the certificate's
        // own key, which makes it self-signed.
        X509_set_issuer_name(cert_, name);
        X509_sign(cert_, key_, EVP_sha256());
        ctx_ = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate(ctx_, cert_);
        SSL_CTX_use_PrivateKey(ctx_, key_);

        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The port is left at 0, so the system picks a free one at bind(); getsockname() then
        // reads it back for url().
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd_, 8);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~SelfSignedTlsServer() {
        // Set before shutdown(), which wakes a blocked accept4(): the thread then finds the flag
        // when it tests the loop condition. The descriptor and the context are released only after
        // join(), as serve() uses them until it returns.
        stopping_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        thread_.join();
        ::close(fd_);
        SSL_CTX_free(ctx_);
        X509_free(cert_);
        EVP_PKEY_free(key_);
    }
    std::string url() const { return "https://127.0.0.1:" + std::to_string(port_) + "/"; }
    int handshakes() const { return handshakes_; }

  private:
    void serve() {
        while (!stopping_) {
            int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            SSL* ssl = SSL_new(ctx_);
            SSL_set_fd(ssl, client);
            // Counted before the handshake is tried, so one that the client breaks off counts too.
            ++handshakes_;
            if (SSL_accept(ssl) == 1) {
                static const char kReply[] =
                    "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
                // The size leaves out the literal's closing NUL, which is not part of the HTTP
                // reply.
                SSL_write(ssl, kReply, int(sizeof kReply - 1));
                SSL_shutdown(ssl);
            }
            SSL_free(ssl);
            ::close(client);
        }
    }

    EVP_PKEY* key_ = nullptr;
    X509* cert_ = nullptr;
    SSL_CTX* ctx_ = nullptr;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> handshakes_{0};
    std::thread thread_;
};

TEST(HttpClientTls, RefusesAPeerWhoseCertificateIsNotTrusted) {
    SelfSignedTlsServer server;
    eng::TaskQueue tasks;
    eng::EventBus bus;
    eng::HttpClient client(tasks, bus);
    std::optional<eng::HttpResponse> reply;
    eng::HttpRequest request;
    request.url = server.url();
    request.onComplete = [&](const eng::HttpResponse& r) { reply = r; };
    client.send(std::move(request));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // There is no engine here to run frames, so the test empties the task queue itself; the reply
    // callback runs from runPending().
    while (!reply && std::chrono::steady_clock::now() < deadline) {
        tasks.runPending();
        std::this_thread::yield();
    }
    ASSERT_TRUE(reply);
    // Rules out a failure for some other reason, such as a connection that was never made.
    EXPECT_GE(server.handshakes(), 1);  // it did speak TLS with the server
    EXPECT_FALSE(reply->succeeded);
    // The refusal comes during the handshake, before any HTTP answer could be read.
    EXPECT_EQ(reply->status, 0);
    EXPECT_TRUE(reply->body.empty());
    EXPECT_NE(reply->error.find("certificate"), std::string::npos) << reply->error;
}

}  // namespace

#endif  // PB_TEST_TLS
