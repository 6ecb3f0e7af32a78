#pragma once
// The whole app against an ad server on the loopback address: the launch's fetch, the cache
// files, the stored setting and the popup on the main menu.
#include <chrono>
#include <string>
#include <vector>

#include "AppConfig.hpp"
#include "PublicADS.hpp"
#include "TzCommendSprite.hpp"
#include "support/AppHarness.hpp"
#include "support/HttpTestServer.hpp"

namespace adtest {

inline constexpr const char* kListRoute = "/api/app/resourcelist_ng.json";
inline constexpr const char* kLaunchBody =
    "appId=383&fetchGroup=1&categoryName=orvale&resourceType=5&pageFetchId=-1";
inline constexpr const char* kPackage = "com.example.moonapp";
// Where the popup's picture (160 x 110, at the popup's centre) lies once it has slid in, and
// a point on the popup's background outside it that is the main menu's more button.
inline constexpr eng::Point kOnPicture{640, 384};
inline constexpr eng::Point kOnMoreButton{768, 89};

struct Entry {
    std::string order = "1";  // JSON text of "displayOrder"
    std::string original;     // JSON text of "original" (empty: the member is left out)
    std::string action = "\"http://dl.example/app.apk\"";
    std::string title = "\"Moon App\"";
    std::string subtitle = std::string("\"") + kPackage + "\"";
};
std::string listJson(const std::vector<Entry>& entries);
std::string quoted(const std::string& text);

class AdTest : public pbtest::AppTest {
  public:
    // Bytes of a small picture of the asset pack, served as the ad picture.
    static std::string picture();

  protected:
    AdTest();
    ~AdTest() override;

    // Serves `json` as the list and the picture at /img.png.
    void serveList(const std::string& json);
    // A list with one entry for display order 1 whose picture is /img.png.
    void serveGoodList();
    std::string pictureUrl() const { return server_.url("/img.png"); }

    // Launches with the server configured (or `base`), then runs frames until the list reply
    // and the picture reply (if one was asked for) were handled. No scene runs meanwhile.
    void launchAndFetch();
    void launchAndFetch(const std::string& base);
    // Runs frames while the network works, until `done` holds or `limit` of wall time passed.
    template <class Cond>
    bool pumpUntil(Cond done, std::chrono::seconds limit = std::chrono::seconds(10)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            if (engine().tasks().pending() > 0)
                frames(1);
            else
                std::this_thread::yield();
        }
        return true;
    }
    void waitForFetch();

    // The popup on the running menu, or null.
    TzCommendSprite* popup() const;
    std::string file(const std::string& name) const;
    bool fileExists(const std::string& name) const;
    void writeFile(const std::string& name, const std::string& content) const;
    // The stored "adsisshow" as the next run reads it (nullopt: never stored).
    std::optional<bool> storedShow() const;
    int logCount(const std::string& needle) const;

    pbtest::HttpTestServer server_;
};

}  // namespace adtest
