// TLS peers are verified: a server whose certificate no trusted authority signed is refused.
// Needs OpenSSL's headers for the test server (the certificate is made at run time).
#ifdef PB_TEST_TLS

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "engine/base/EventBus.hpp"
#include "engine/base/TaskQueue.hpp"
#include "engine/net/HttpClient.hpp"
#include "support/EngineFixture.hpp"

namespace {

// Answers TLS handshakes on the loopback with a self-signed certificate for 127.0.0.1.
class SelfSignedTlsServer {
  public:
    SelfSignedTlsServer() {
        key_ = EVP_EC_gen("P-256");
        cert_ = X509_new();
        ASN1_INTEGER_set(X509_get_serialNumber(cert_), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert_), -60);
        X509_gmtime_adj(X509_getm_notAfter(cert_), 3600);
        X509_set_pubkey(cert_, key_);
        X509_NAME* name = X509_get_subject_name(cert_);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        X509_set_issuer_name(cert_, name);
        // Host names are checked against the subject's alternative names.
        X509V3_CTX v3;
        X509V3_set_ctx_nodb(&v3);
        X509V3_set_ctx(&v3, cert_, cert_, nullptr, nullptr, 0);
        if (X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &v3, NID_subject_alt_name, "IP:127.0.0.1")) {
            X509_add_ext(cert_, san, -1);
            X509_EXTENSION_free(san);
        }
        X509_sign(cert_, key_, EVP_sha256());
        ctx_ = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate(ctx_, cert_);
        SSL_CTX_use_PrivateKey(ctx_, key_);

        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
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
        stopping_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        thread_.join();
        ::close(fd_);
        SSL_CTX_free(ctx_);
        X509_free(cert_);
        EVP_PKEY_free(key_);
    }
    std::string url() const { return "https://127.0.0.1:" + std::to_string(port_) + "/"; }
    // Writes the certificate as PEM; false when it cannot.
    bool writeCertificate(const std::string& path) const {
        FILE* out = std::fopen(path.c_str(), "w");
        if (!out) return false;
        const bool ok = PEM_write_X509(out, cert_) == 1;
        return std::fclose(out) == 0 && ok;
    }
    // The name OpenSSL looks a certificate up by in a folder of them ("<subject hash>.0").
    std::string hashedName() const {
        char name[16];
        std::snprintf(name, sizeof name, "%08lx.0", X509_subject_name_hash(cert_));
        return name;
    }
    int handshakes() const { return handshakes_; }

  private:
    void serve() {
        while (!stopping_) {
            int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            SSL* ssl = SSL_new(ctx_);
            SSL_set_fd(ssl, client);
            ++handshakes_;
            if (SSL_accept(ssl) == 1) {
                // The request first: closing with it unread would reset the connection.
                std::string request;
                char buf[1024];
                int n = 0;
                while (request.find("\r\n\r\n") == std::string::npos &&
                       (n = SSL_read(ssl, buf, sizeof buf)) > 0)
                    request.append(buf, size_t(n));
                static const char kReply[] =
                    "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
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

// One GET of the server's page through a client trusting `caPath` ("" the system's store).
std::optional<eng::HttpResponse> fetch(const SelfSignedTlsServer& server, const std::string& caPath) {
    eng::TaskQueue tasks;
    eng::EventBus bus;
    eng::HttpClient client(tasks, bus, caPath);
    std::optional<eng::HttpResponse> reply;
    eng::HttpRequest request;
    request.url = server.url();
    request.onComplete = [&](const eng::HttpResponse& r) { reply = r; };
    client.send(std::move(request));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!reply && std::chrono::steady_clock::now() < deadline) {
        tasks.runPending();
        std::this_thread::yield();
    }
    return reply;
}

TEST(HttpClientTls, RefusesAPeerWhoseCertificateIsNotTrusted) {
    SelfSignedTlsServer server;
    const std::optional<eng::HttpResponse> reply = fetch(server, "");
    ASSERT_TRUE(reply);
    EXPECT_GE(server.handshakes(), 1);  // it did speak TLS with the server
    EXPECT_FALSE(reply->succeeded);
    EXPECT_EQ(reply->status, 0);
    EXPECT_TRUE(reply->body.empty());
    EXPECT_NE(reply->error.find("certificate"), std::string::npos) << reply->error;
}

// A device's store is a folder of certificates under hashed names, or the host hands over a
// bundle of its own: either is trusted in place of the system's, and nothing else is.
TEST(HttpClientTls, TrustsTheCertificatesOfTheCaFolderOrBundleItIsGiven) {
    SelfSignedTlsServer server;
    pbtest::TempDir store;
    const std::string folder = store.path() + "/cacerts";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(server.writeCertificate(folder + "/" + server.hashedName()));
    const std::string bundle = store.path() + "/bundle.pem";
    ASSERT_TRUE(server.writeCertificate(bundle));
    for (const std::string& caPath : {folder, bundle}) {
        const std::optional<eng::HttpResponse> reply = fetch(server, caPath);
        ASSERT_TRUE(reply) << caPath;
        EXPECT_TRUE(reply->succeeded) << caPath << ": " << reply->error;
        EXPECT_EQ(std::string(reply->body.begin(), reply->body.end()), "ok") << caPath;
    }
    const std::string empty = store.path() + "/empty";
    std::filesystem::create_directories(empty);
    const std::optional<eng::HttpResponse> refused = fetch(server, empty);
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->succeeded) << "a folder without the certificate trusts nothing";
}

}  // namespace

#endif  // PB_TEST_TLS
