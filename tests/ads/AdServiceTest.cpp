// The ad service and the popup in the running app, against an ad server on the loopback.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <mutex>
#include <thread>

#include "AdFixture.hpp"
#include "ScreenRegistry.hpp"
#include "engine/Engine.hpp"
#include "engine/net/HttpClient.hpp"
#include "engine/resources/FileUtils.hpp"
#include "engine/resources/PngWriter.hpp"
#include "engine/resources/Settings.hpp"

using namespace adtest;
using namespace std::chrono_literals;

namespace {

const std::string kDownloadJson =
    R"({"appname":"Moon App","downurl":"http://dl.example/app.apk","apppackage":"com.example.moonapp"})";

class AdServiceTest : public AdTest {
  protected:
    // The movie ends and frames run until the popup appears (at most 3 s); the frames it took.
    int menuUntilPopup() {
        finishMovie();
        for (int n = 1; n <= 180; ++n) {
            frames(1);
            if (popup()) return n + 1;
        }
        return -1;
    }
    // Back to the main menu as a returning screen would, and the frames of its first second.
    void revisitMenu() {
        ASSERT_TRUE(ScreenRegistry::replaceScene("TzMainMenuScene"));
        frames(1);
        run(1.2s);
    }
};

TEST_F(AdServiceTest, GoodListIsFetchedCachedAndShownOnTheMenuWithItsCountdown) {
    serveGoodList();
    launchAndFetch();

    // The list request: a POST of the launch's form body to the list address.
    auto lists = server_.requestsTo(kListRoute);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].method, "POST");
    EXPECT_EQ(lists[0].target, "/api/app/resourcelist_ng.json?");
    EXPECT_EQ(lists[0].body, kLaunchBody);
    EXPECT_EQ(lists[0].headers["content-type"], "application/x-www-form-urlencoded");
    auto pictures = server_.requestsTo("/img.png");
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].method, "GET");

    auto http = events().all<eng::HttpEvent>();
    ASSERT_EQ(http.size(), 2u);
    EXPECT_EQ(http[0].method, "POST");
    EXPECT_EQ(http[0].url, server_.url("/api/app/resourcelist_ng.json?"));
    EXPECT_EQ(http[0].tag, "recommendlist");
    EXPECT_EQ(http[1].method, "GET");
    EXPECT_EQ(http[1].url, pictureUrl());
    EXPECT_EQ(http[1].tag, "RecommendImg.jpg");

    // Both replies cached byte for byte, the decision stored.
    Entry e;
    e.original = quoted(pictureUrl());
    EXPECT_EQ(file("recommendlist"), listJson({e}));
    EXPECT_EQ(file("RecommendImg.jpg"), picture());
    EXPECT_EQ(storedShow(), true);
    ASSERT_EQ(host().callsOf("isAppInstalled").size(), 1u);
    EXPECT_EQ(host().callsOf("isAppInstalled")[0].text(), kPackage);

    for (const char* line :
         {"###ads _requestdata : appId=383&fetchGroup=1&categoryName=orvale&resourceType=5&pageFetchId=-1 "
          "###",
          "getRequestData = appId=383&fetchGroup=1&categoryName=orvale&resourceType=5&pageFetchId=-1",
          "recommendlist completed", "------------------------->json reader get serverArray",
          "################setShowAds  isshow:1", "RecommendImg.jpg completed"})
        EXPECT_TRUE(logged(line)) << line;
    // The source location names the file alone, never the build machine's folders.
    EXPECT_EQ(logCount("PublicADS.cpp(118)-getAds_thread_start:\n"), 1);
    EXPECT_FALSE(logged("/PublicADS.cpp"));

    // The popup: 1 s after the menu entered the stage, sliding in from below.
    const int took = menuUntilPopup();
    EXPECT_NEAR(took, 60, 1);
    TzCommendSprite* p = popup();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->zOrder(), 1000);
    EXPECT_TRUE(logged("show net file"));
    EXPECT_TRUE(logged("path: " + writable_.path() + "RecommendImg.jpg"));
    EXPECT_EQ(p->position(), eng::Point(640, -600));
    ASSERT_TRUE(p->countLabel);
    EXPECT_EQ(p->countLabel->getString(), "[ 5s ]");
    run(0.3s);
    EXPECT_EQ(p->position(), eng::Point(640, 384));

    // 5, 4, ... 0, one step a second, then gone after 6 s.
    run(0.2s);
    for (int shown = 5; shown >= 0; --shown) {
        ASSERT_TRUE(popup()) << "gone while showing " << shown;
        EXPECT_EQ(popup()->countLabel->getString(), "[ " + std::to_string(shown) + "s ]");
        run(1s);
    }
    EXPECT_FALSE(popup());
    EXPECT_EQ(host().count("sendMSG_downApp"), 0);
    EXPECT_EQ(screen(), "TzMainMenuScene");
}

TEST_F(AdServiceTest, APictureTouchSlidesThePopupOutAndSendsTheDownloadOnceAlsoForASecondTouch) {
    serveGoodList();
    launchAndFetch();
    ASSERT_GT(menuUntilPopup(), 0);
    run(0.3s);
    tap(kOnPicture);
    run(0.1s);
    ASSERT_TRUE(popup());
    EXPECT_GT(popup()->positionY(), 384);
    // The second touch lands on the picture where it is now, on its way up.
    ASSERT_TRUE(popup()->adSprite);
    tapNode(*popup()->adSprite);
    run(0.2s);
    EXPECT_FALSE(popup());
    run(1s);
    auto sent = host().callsOf("sendMSG_downApp");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].text(), kDownloadJson);
    EXPECT_EQ(screen(), "TzMainMenuScene");
}

TEST_F(AdServiceTest, ATouchOutsideThePictureReachesTheMenuAndLeavesThePopup) {
    serveGoodList();
    launchAndFetch();
    ASSERT_GT(menuUntilPopup(), 0);
    run(0.3s);
    tap(kOnMoreButton);
    run(0.5s);
    EXPECT_EQ(host().count("sendMSG_toNetRuzador"), 1);
    ASSERT_TRUE(popup());
    EXPECT_EQ(popup()->position(), eng::Point(640, 384));
    EXPECT_EQ(host().count("sendMSG_downApp"), 0);
}

TEST_F(AdServiceTest, APictureTouchJustBeforeTheCountdownEndsSendsNothing) {
    serveGoodList();
    launchAndFetch();
    ASSERT_GT(menuUntilPopup(), 0);
    run(5.85s);
    ASSERT_TRUE(popup());
    // The finger stays down while the countdown removes the popup; lifting it afterwards
    // must reach nothing of the popup.
    touchDown(kOnPicture);
    run(1s);
    EXPECT_FALSE(popup());
    touchUp(kOnPicture);
    frames(1);
    EXPECT_EQ(host().count("sendMSG_downApp"), 0);
}

struct MissingText {
    const char* name;
    std::string action, title;
};

class AdMissingTextTest : public AdServiceTest, public ::testing::WithParamInterface<MissingText> {};

TEST_P(AdMissingTextTest, APictureTouchRemovesThePopupAndSendsNothing) {
    Entry e;
    e.original = quoted(pictureUrl());
    e.action = GetParam().action;
    e.title = GetParam().title;
    serveList(listJson({e}));
    launchAndFetch();
    ASSERT_GT(menuUntilPopup(), 0);
    run(0.3s);
    tap(kOnPicture);
    run(0.5s);
    EXPECT_FALSE(popup());
    EXPECT_EQ(host().count("sendMSG_downApp"), 0);
}

INSTANTIATE_TEST_SUITE_P(Texts, AdMissingTextTest,
                         ::testing::Values(MissingText{"EmptyName", "\"http://dl.example/a.apk\"", "\"\""},
                                           MissingText{"NoName", "\"http://dl.example/a.apk\"", ""},
                                           MissingText{"EmptyAddress", "\"\"", "\"Moon App\""},
                                           MissingText{"NoAddress", "", "\"Moon App\""}),
                         [](const ::testing::TestParamInfo<MissingText>& p) {
                             return std::string(p.param.name);
                         });

TEST_F(AdServiceTest, WithTheAppInstalledTheSettingIsStoredFalseAndNoPopupShows) {
    host().installedPackages = {kPackage};
    serveGoodList();
    launchAndFetch();
    EXPECT_EQ(storedShow(), false);
    EXPECT_TRUE(logged("################setShowAds  isshow:0"));
    EXPECT_EQ(menuUntilPopup(), -1);
    revisitMenu();
    EXPECT_FALSE(popup());
}

struct Subtitle {
    const char* name;
    std::string json;  // "" leaves the member out
};

class AdSubtitleTest : public AdServiceTest, public ::testing::WithParamInterface<Subtitle> {};

TEST_P(AdSubtitleTest, AShortPackageNameStoresFalse) {
    Entry e;
    e.original = quoted(pictureUrl());
    e.subtitle = GetParam().json;
    serveList(listJson({e}));
    launchAndFetch();
    EXPECT_EQ(storedShow(), false);
    EXPECT_EQ(menuUntilPopup(), -1);
}

INSTANTIATE_TEST_SUITE_P(Packages, AdSubtitleTest,
                         ::testing::Values(Subtitle{"Empty", "\"\""}, Subtitle{"OneCharacter", "\"a\""},
                                           Subtitle{"Missing", ""}, Subtitle{"NotText", "7"}),
                         [](const ::testing::TestParamInfo<Subtitle>& p) {
                             return std::string(p.param.name);
                         });

TEST_F(AdServiceTest, APictureArrivingAfterTheFirstCheckShowsNoPopupInTheWholeRun) {
    std::promise<void> letGo;
    std::shared_future<void> gate = letGo.get_future().share();
    Entry e;
    e.original = quoted(pictureUrl());
    serveList(listJson({e}));
    server_.route("/img.png", [gate, pic = picture()](const pbtest::HttpTestRequest&) {
        gate.wait();
        pbtest::HttpTestResponse r;
        r.body = pic;
        return r;
    });
    setAppConfig(AppConfig{server_.url()});
    launch();
    ASSERT_TRUE(pumpUntil([&] { return logged("recommendlist completed"); }));
    ASSERT_TRUE(pumpUntil([&] { return engine().http().inFlight() == 1; })) << "no picture request";
    EXPECT_EQ(menuUntilPopup(), -1);

    letGo.set_value();
    ASSERT_TRUE(pumpUntil([&] { return engine().http().inFlight() == 0; }));
    ASSERT_TRUE(pumpUntil([&] { return !PublicADS::sharedPublicADS()->isPictureDecoding(); }));
    EXPECT_EQ(file("RecommendImg.jpg"), picture());
    revisitMenu();
    EXPECT_FALSE(popup());
}

TEST_F(AdServiceTest, WithTheNetworkDownAtTheFirstCheckALaterVisitStillShowsThePopup) {
    serveGoodList();
    host().networkUp = false;
    launchAndFetch();
    EXPECT_EQ(menuUntilPopup(), -1);
    host().networkUp = true;
    revisitMenu();
    EXPECT_TRUE(popup());
}

// Several entries for this app's display order: the last one's texts are the ones used, so
// its picture is the one fetched, once; the list and the setting are stored once.
TEST_F(AdServiceTest, AMatchingEntryTwiceFetchesTheLastOnesPictureOnceAndItsTextsWin) {
    Entry first, second;
    first.original = quoted(server_.url("/first.png"));
    second.original = quoted(pictureUrl());
    second.title = "\"Second App\"";
    Entry other;
    other.order = "2";
    other.original = quoted(server_.url("/other.png"));
    serveList(listJson({first, other, second}));
    launchAndFetch();
    EXPECT_EQ(server_.requestsTo("/img.png").size(), 1u);
    EXPECT_EQ(server_.requestsTo("/first.png").size(), 0u);
    EXPECT_EQ(server_.requestsTo("/other.png").size(), 0u);
    EXPECT_EQ(logCount("################setShowAds  isshow:1"), 1);
    EXPECT_EQ(host().count("isAppInstalled"), 1);
    ASSERT_GT(menuUntilPopup(), 0);
    run(0.3s);
    tap(kOnPicture);
    run(0.5s);
    auto sent = host().callsOf("sendMSG_downApp");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(
        sent[0].text(),
        R"({"appname":"Second App","downurl":"http://dl.example/app.apk","apppackage":"com.example.moonapp"})");
}

// A list of thousands of entries for this app's order costs one reply's work, not one per
// entry (which froze the app for seconds inside a frame).
TEST_F(AdServiceTest, AListOfThousandsOfMatchingEntriesIsHandledAsOne) {
    std::vector<Entry> entries(3000);
    for (Entry& e : entries) e.original = quoted(pictureUrl());
    serveList(listJson(entries));
    launchAndFetch();
    EXPECT_EQ(server_.requestsTo("/img.png").size(), 1u);
    EXPECT_EQ(events().all<eng::HttpEvent>().size(), 2u);
    EXPECT_EQ(logCount("################setShowAds  isshow:1"), 1);
    EXPECT_EQ(host().count("isAppInstalled"), 1);
    EXPECT_EQ(file("recommendlist"), listJson(entries));
    EXPECT_EQ(file("RecommendImg.jpg"), picture());
    EXPECT_GT(menuUntilPopup(), 0);
    // The reply is echoed in one line of bounded length that says how long the reply was.
    int echoed = 0;
    for (const auto& line : logLines()) {
        if (line.rfind("receiveData = ", 0) != 0) continue;
        ++echoed;
        EXPECT_LE(line.size(), PublicADS::kLoggedReplyBytes + 64);
        EXPECT_NE(line.find(" ... (" + std::to_string(listJson(entries).size()) + " bytes)"),
                  std::string::npos);
        EXPECT_EQ(line.substr(14, 40), listJson(entries).substr(0, 40));
    }
    EXPECT_EQ(echoed, 1);
}

// Decodes of the served picture, and whether any ran on the main thread.
struct DecodeCount {
    static inline std::mutex mutex;
    static inline std::string watched;
    static inline std::thread::id mainThread;
    static inline int decodes = 0, onMain = 0;
    static void observe(const std::vector<uint8_t>& bytes) {
        std::lock_guard lock(mutex);
        if (std::string(bytes.begin(), bytes.end()) != watched) return;
        ++decodes;
        if (std::this_thread::get_id() == mainThread) ++onMain;
    }
    static int count() {
        std::lock_guard lock(mutex);
        return decodes;
    }
};

// The arrived picture is checked from its header on the main thread, decoded once on a loader
// thread, and that decode is the texture the popup shows: showing it decodes nothing more.
TEST_F(AdServiceTest, TheArrivedPictureIsDecodedOnceOffTheMainThreadAndThePopupShowsThatDecode) {
    DecodeCount::watched = picture();
    DecodeCount::mainThread = std::this_thread::get_id();
    eng::setDecodeObserver(&DecodeCount::observe);
    serveGoodList();
    launchAndFetch();
    EXPECT_EQ(DecodeCount::count(), 1);
    EXPECT_EQ(file("RecommendImg.jpg"), picture());
    ASSERT_GT(menuUntilPopup(), 0);
    run(0.5s);
    eng::setDecodeObserver(nullptr);
    EXPECT_EQ(DecodeCount::decodes, 1);
    EXPECT_EQ(DecodeCount::onMain, 0);
    ASSERT_TRUE(popup() && popup()->adSprite);
    const eng::Texture* shown = popup()->adSprite->texture().get();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown, engine().textures().textureForKey(writable_.path() + "RecommendImg.jpg").get());
    EXPECT_EQ(shown->width(), 160);
    EXPECT_EQ(shown->height(), 110);
}

TEST_F(AdServiceTest, WithNoServerConfiguredTheFetchIsSkippedWithOneLogLine) {
    setAppConfig({});
    launch();
    frames(5);
    EXPECT_EQ(logCount("the ad list is not fetched"), 1);
    EXPECT_TRUE(events().all<eng::HttpEvent>().empty());
    EXPECT_EQ(menuUntilPopup(), -1);
}

TEST_F(AdServiceTest, AServerThatNeverAnswersIsEndedByTheTimeoutWhileTheMenuRuns) {
    server_.hang(kListRoute);
    PublicADS::NetworkLimits limits;
    // Long enough that a launch slowed by a sanitizer on a busy machine ends well inside it.
    limits.totalTimeout = 2s;
    PublicADS::sharedPublicADS()->setNetworkLimits(limits);
    setAppConfig(AppConfig{server_.url()});
    launch();
    finishMovie();
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    const int before = frameCount();
    while (!logged("recommendlist completed") && std::chrono::steady_clock::now() < deadline) frames(1);
    EXPECT_TRUE(logged("response failed"));
    // Frames kept running while the request waited (how many depends on the build's speed).
    EXPECT_GT(frameCount() - before, 2);
    EXPECT_EQ(screen(), "TzMainMenuScene");
    EXPECT_FALSE(fileExists("recommendlist"));
    EXPECT_EQ(storedShow(), std::nullopt);
}

// Picture replies the popup cannot use: the cached picture of an earlier run stays as it was,
// one log line says why, the picture does not count as arrived and no popup shows. A local
// file is never read: the picture address may only be http or https, also after a redirect.
struct PictureCase {
    const char* name;
    // Sets the server up and answers the "original" address of the list's entry.
    std::function<std::string(AdTest&, pbtest::HttpTestServer&)> setUp;
    size_t maxImageBytes = PublicADS::NetworkLimits{}.maxImageBytes;
    const char* cause = "";  // what the log line names
};

class AdPictureTest : public AdServiceTest, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(AdPictureTest, KeepsTheCachedPictureAndShowsNoPopup) {
    writeFile("RecommendImg.jpg", "earlier picture");
    const std::string original = GetParam().setUp(*this, server_);
    Entry e;
    e.original = quoted(original);
    server_.serve(kListRoute, 200, listJson({e}), "application/json");
    PublicADS::NetworkLimits limits;
    limits.maxImageBytes = GetParam().maxImageBytes;
    limits.totalTimeout = 1s;
    PublicADS::sharedPublicADS()->setNetworkLimits(limits);
    launchAndFetch();
    EXPECT_TRUE(logged("RecommendImg.jpg completed"));
    EXPECT_EQ(file("RecommendImg.jpg"), "earlier picture");
    EXPECT_EQ(logCount("ads: the picture download failed ("), 1);
    EXPECT_EQ(logCount(std::string("ads: the picture download failed (") + GetParam().cause), 1);
    EXPECT_EQ(logCount("the cached picture is kept"), 1);
    EXPECT_EQ(storedShow(), true);
    EXPECT_FALSE(PublicADS::sharedPublicADS()->isImageReady());
    EXPECT_EQ(menuUntilPopup(), -1);
    EXPECT_EQ(screen(), "TzMainMenuScene");
}

std::string localPicture() {
    return "file://" + pbtest::assetDir() + "/gamehandbb.png";
}

std::function<std::string(AdTest&, pbtest::HttpTestServer&)> pictureAnswer(int status, std::string body) {
    return [status, body](AdTest&, pbtest::HttpTestServer& s) {
        s.serve("/img.png", status, body, "image/png");
        return s.url("/img.png");
    };
}

// A PNG of 2000 x 2000 (four million pixels, above the popup's limit) that compresses to a
// few kilobytes.
std::string hugeOnceDecoded() {
    eng::Image blank{2000, 2000, eng::PixelBuffer(size_t(2000) * 2000 * 4, 0)};
    const std::vector<uint8_t> png = eng::encodePng(blank);
    return {png.begin(), png.end()};
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, AdPictureTest,
    ::testing::Values(PictureCase{"NotAnImage", pictureAnswer(200, "<html>not a picture</html>")},
                      PictureCase{"EmptyBody", pictureAnswer(200, "")},
                      PictureCase{"Http500", pictureAnswer(500, "<html>server error</html>"),
                                  PictureCase{}.maxImageBytes, "HTTP status 500"},
                      PictureCase{"Http404WithAPictureBody",
                                  [](AdTest& test, pbtest::HttpTestServer& s) {
                                      return pictureAnswer(404, AdTest::picture())(test, s);
                                  }},
                      PictureCase{"DroppedConnection",
                                  [](AdTest& test, pbtest::HttpTestServer& s) {
                                      s.route("/img.png", [half = AdTest::picture().substr(0, 100)](
                                                              const pbtest::HttpTestRequest&) {
                                          pbtest::HttpTestResponse r;
                                          r.body = half;
                                          r.headers = {{"Content-Length", "100000"}};
                                          r.closeDelimited = true;
                                          return r;
                                      });
                                      return s.url("/img.png");
                                  }},
                      PictureCase{"NeverAnswers",
                                  [](AdTest&, pbtest::HttpTestServer& s) {
                                      s.hang("/img.png");
                                      return s.url("/img.png");
                                  },
                                  PictureCase{}.maxImageBytes, "Operation timed out"},
                      PictureCase{"RefusedAddress",
                                  [](AdTest&, pbtest::HttpTestServer&) {
                                      return pbtest::HttpTestServer::refusedUrl("/img.png");
                                  }},
                      PictureCase{"LargerThanTheCap", pictureAnswer(200, std::string(4096, 'x')), 1024,
                                  "response body larger than 1024 bytes"},
                      PictureCase{"HugeOnceDecoded",
                                  [](AdTest& test, pbtest::HttpTestServer& s) {
                                      return pictureAnswer(200, hugeOnceDecoded())(test, s);
                                  }},
                      PictureCase{"LocalFileAddress",
                                  [](AdTest&, pbtest::HttpTestServer&) { return localPicture(); }},
                      PictureCase{"RedirectToALocalFile",
                                  [](AdTest&, pbtest::HttpTestServer& s) {
                                      s.redirect("/img.png", localPicture());
                                      return s.url("/img.png");
                                  }}),
    [](const ::testing::TestParamInfo<PictureCase>& p) { return std::string(p.param.name); });

// Pictures in other formats, cut short, or announcing more pixels than the popup may show:
// refused before any decoder runs (or by the decoder, for a damaged PNG or JPEG), with the
// cause in the log line, and the cached picture kept. A picture that crashed the decoder
// would crash every launch after, since the list that names it is cached.
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(char(v));
    return out;
}

std::string assetBytes(const std::string& name) {
    std::ifstream in(pbtest::assetDir() + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A baseline JPEG of the pack whose frame header is made to announce `width` x `height`.
std::string jpegAnnouncing(int width, int height) {
    std::string jpeg = assetBytes("y1p2bg.jpg");
    for (size_t i = 2; i + 9 < jpeg.size();) {
        const auto marker = uint8_t(jpeg[i + 1]);
        const size_t length = size_t(uint8_t(jpeg[i + 2])) << 8 | uint8_t(jpeg[i + 3]);
        if (marker == 0xC0 || marker == 0xC2) {
            jpeg[i + 5] = char(height >> 8), jpeg[i + 6] = char(height);
            jpeg[i + 7] = char(width >> 8), jpeg[i + 8] = char(width);
            break;
        }
        i += 2 + length;
    }
    return jpeg;
}

PictureCase hostile(const char* name, std::string body, const char* cause) {
    return PictureCase{name, pictureAnswer(200, std::move(body)), PictureCase{}.maxImageBytes, cause};
}

INSTANTIATE_TEST_SUITE_P(
    Hostile, AdPictureTest,
    ::testing::Values(
        hostile("Svg",
                R"(<svg xmlns="http://www.w3.org/2000/svg" width="60000" height="60000"><rect width="60000" )"
                R"(height="60000"/></svg>)",
                "not a readable picture: neither PNG nor JPEG (SVG or XML)"),
        hostile("Qoi", "qoif" + bytes({0, 0, 0x3E, 0x80, 0, 0, 0x3E, 0x80, 4, 0}),
                "not a readable picture: neither PNG nor JPEG (QOI)"),
        hostile("Ppm", "P6\n30000 30000\n255\n" + std::string(64, '\x7f'),
                "not a readable picture: neither PNG nor JPEG (PPM)"),
        hostile("Pgm", "P5\n30000 30000\n255\n" + std::string(64, '\x7f'),
                "not a readable picture: neither PNG nor JPEG (PGM)"),
        hostile("Tga",
                bytes({0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x30, 0x75, 0x30, 0x75, 32, 8}) +
                    std::string(64, 0),
                "not a readable picture: neither PNG nor JPEG"),
        hostile("Tiff", "II*" + bytes({0, 8, 0, 0, 0}) + std::string(64, 0),
                "not a readable picture: neither PNG nor JPEG (TIFF)"),
        hostile("WebP", "RIFF" + bytes({0x40, 0, 0, 0}) + "WEBPVP8 " + std::string(56, 0),
                "not a readable picture: neither PNG nor JPEG (WebP)"),
        hostile("Gif", "GIF89a" + bytes({0x40, 0x1F, 0x40, 0x1F, 0, 0, 0}) + std::string(64, 0),
                "picture too large"),
        hostile("SmallGif", "GIF89a" + bytes({1, 0, 1, 0, 0, 0, 0}) + std::string(16, 0),
                "not a readable picture: neither PNG nor JPEG (GIF)"),
        hostile("Bmp",
                "BM" + std::string(12, 0) + bytes({40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}) + std::string(64, 0),
                "not a readable picture: neither PNG nor JPEG (BMP)"),
        hostile("TruncatedPng", AdTest::picture().substr(0, AdTest::picture().size() / 2),
                "not a readable picture: corrupt PNG"),
        hostile("TruncatedJpeg", assetBytes("y1p2bg.jpg").substr(0, assetBytes("y1p2bg.jpg").size() / 2),
                "not a readable picture: corrupt JPEG"),
        hostile("PngOverTheCap", hugeOnceDecoded(), "picture too large"),
        hostile("JpegOverTheCap", jpegAnnouncing(4000, 4000), "picture too large")),
    [](const ::testing::TestParamInfo<PictureCase>& p) { return std::string(p.param.name); });

// A small JPEG is as good as a PNG: it replaces the cached picture and the popup shows it.
TEST_F(AdServiceTest, ASmallJpegReplacesTheCachedPicture) {
    writeFile("RecommendImg.jpg", "earlier picture");
    const std::string jpeg = assetBytes("y1p2bg.jpg");
    Entry e;
    e.original = quoted(server_.url("/img.jpg"));
    server_.serve(kListRoute, 200, listJson({e}), "application/json");
    server_.serve("/img.jpg", 200, jpeg, "image/jpeg");
    launchAndFetch();
    EXPECT_EQ(file("RecommendImg.jpg"), jpeg);
    EXPECT_TRUE(PublicADS::sharedPublicADS()->isImageReady());
    EXPECT_FALSE(logged("the cached picture is kept"));
    EXPECT_GT(menuUntilPopup(), 0);
}

// A reader that opened the cache before a fetch (a later run starting up, say) still reads
// the whole earlier file: the new one is written aside and renamed over it, never rewritten
// in place, and nothing written aside is left behind.
TEST_F(AdServiceTest, TheCacheFilesAreReplacedWholeNotRewrittenInPlace) {
    writeFile("recommendlist", "earlier list");
    writeFile("RecommendImg.jpg", "earlier picture");
    std::ifstream earlierList(writable_.path() + "recommendlist", std::ios::binary);
    std::ifstream earlierPicture(writable_.path() + "RecommendImg.jpg", std::ios::binary);
    serveGoodList();
    launchAndFetch();
    auto all = [](std::ifstream& in) {
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    EXPECT_EQ(all(earlierList), "earlier list");
    EXPECT_EQ(all(earlierPicture), "earlier picture");
    EXPECT_EQ(file("RecommendImg.jpg"), picture());
    EXPECT_NE(file("recommendlist"), "earlier list");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(writable_.path()))
        names.push_back(entry.path().filename().string());
    for (const auto& name : names)
        EXPECT_TRUE(name == "recommendlist" || name == "RecommendImg.jpg" || name == "UserDefault.xml")
            << name;
}

// A writable folder named relative to the working folder (as a player's --writable may give
// it): the cache is written and read back in that same folder, so the popup shows with its texts.
TEST_F(AdServiceTest, AWritableFolderRelativeToTheWorkingFolderStillShowsThePopup) {
    const std::filesystem::path folder = std::filesystem::path(writable_.path()).parent_path();
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder.parent_path());
    struct Restore {
        std::filesystem::path dir;
        ~Restore() { std::filesystem::current_path(dir); }
    } restore{before};
    serveGoodList();
    setAppConfig(AppConfig{server_.url()});
    launch();
    engine().files().setWritablePath(folder.filename().string());
    waitForFetch();
    EXPECT_EQ(file("recommendlist").empty(), false);
    ASSERT_GT(menuUntilPopup(), 0);
    run(0.3s);
    tap(kOnPicture);
    run(0.5s);
    auto sent = host().callsOf("sendMSG_downApp");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].text(), kDownloadJson);
}

// The application object goes while the list request is still being handed over or is on
// its way: the worker is waited for, the request is dropped with the engine, and no reply
// call-back ever runs for the released service.
TEST_F(AdServiceTest, ShuttingDownWithTheListRequestUnderwayIsClean) {
    server_.hang(kListRoute);
    setAppConfig(AppConfig{server_.url()});
    launch();
    shutdownApp();
    EXPECT_EQ(PublicADS::sharedOrNull(), nullptr);
    EXPECT_FALSE(logged("recommendlist completed"));
}

// The list reply has arrived and waits in the main thread's queue when the app goes: it is
// dropped unrun, and nothing is stored.
TEST_F(AdServiceTest, AListReplyStillQueuedAtShutdownIsDropped) {
    serveGoodList();
    setAppConfig(AppConfig{server_.url()});
    launch();
    // Without running a frame: the worker's request event and then the reply itself queue up.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (engine().tasks().pending() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_EQ(engine().tasks().pending(), 2u);
    shutdownApp();
    EXPECT_FALSE(logged("recommendlist completed"));
    EXPECT_FALSE(fileExists("recommendlist"));
    EXPECT_EQ(storedShow(), std::nullopt);
}

TEST_F(AdServiceTest, ReleaseDropsTheSingletonSoTheNextAppGetsAFreshOne) {
    serveGoodList();
    launchAndFetch();
    PublicADS* first = PublicADS::sharedOrNull();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isImageReady());
    shutdownApp();
    EXPECT_EQ(PublicADS::sharedOrNull(), nullptr);
}

// Failures of the list download: nothing is stored, nothing is fetched, the cache of an
// earlier run stays as it was, no popup shows.
struct ListFailure {
    const char* name;
    std::function<std::string(AdTest&, pbtest::HttpTestServer&)> setUp;  // answers the base address
    const char* logLine;
};

class AdListFailureTest : public AdServiceTest, public ::testing::WithParamInterface<ListFailure> {};

TEST_P(AdListFailureTest, StoresNothingAndKeepsThePreviousCache) {
    const std::string oldList = R"({"data":{"resourceList":[]}})";
    writeFile("recommendlist", oldList);
    writeFile("RecommendImg.jpg", "old picture");
    {
        eng::Settings before(writable_.path() + "UserDefault.xml");
        before.setBool("adsisshow", false);
        ASSERT_TRUE(before.flush());
    }
    server_.serve("/img.png", 200, picture(), "image/png");
    PublicADS::NetworkLimits limits;
    limits.totalTimeout = 0.5s;
    PublicADS::sharedPublicADS()->setNetworkLimits(limits);
    launchAndFetch(GetParam().setUp(*this, server_));

    EXPECT_TRUE(logged(GetParam().logLine)) << GetParam().logLine;
    EXPECT_EQ(server_.requestsTo("/img.png").size(), 0u);
    EXPECT_EQ(file("recommendlist"), oldList);
    EXPECT_EQ(file("RecommendImg.jpg"), "old picture");
    EXPECT_EQ(storedShow(), false);
    EXPECT_FALSE(PublicADS::sharedPublicADS()->isImageReady());
    EXPECT_EQ(menuUntilPopup(), -1);
}

std::function<std::string(AdTest&, pbtest::HttpTestServer&)> answering(int status, std::string body) {
    return [status, body](AdTest&, pbtest::HttpTestServer& s) {
        s.serve(kListRoute, status, body, "application/json");
        return s.url();
    };
}

const std::string kPictureEntry = R"("original":"http://127.0.0.1:1/img.png")";

INSTANTIATE_TEST_SUITE_P(
    Failures, AdListFailureTest,
    ::testing::Values(
        ListFailure{"ServerDown",
                    [](AdTest&, pbtest::HttpTestServer&) { return pbtest::HttpTestServer::refusedUrl(); },
                    "response failed"},
        ListFailure{"Http500", answering(500, "{}"), "response failed"},
        ListFailure{"EmptyBody", answering(200, ""), "ResponseData is null"},
        ListFailure{"NotJson", answering(200, "<html>busy</html>"), "receiveData = <html>busy</html>"},
        ListFailure{"WrongShape", answering(200, R"({"data":[{"displayOrder":1}]})"),
                    "json reader get serverArray"},
        ListFailure{"EntryWithoutOriginal",
                    answering(200, R"({"data":{"resourceList":[{"displayOrder":1}]}})"),
                    "json reader get serverArray"},
        ListFailure{
            "OrderAsText",
            answering(200, R"({"data":{"resourceList":[{"displayOrder":"1",)" + kPictureEntry + "}]}}"),
            "json reader get serverArray"},
        ListFailure{"TwentyMegabytes", answering(200, std::string(20 * 1024 * 1024, ' ')), "response failed"},
        ListFailure{"NeverAnswers",
                    [](AdTest&, pbtest::HttpTestServer& s) {
                        s.hang(kListRoute);
                        return s.url();
                    },
                    "response failed"}),
    [](const ::testing::TestParamInfo<ListFailure>& p) { return std::string(p.param.name); });

}  // namespace

namespace {

struct PictureReceiver : eng::Ref {
    std::vector<std::string> tags;
};

TEST_F(AdServiceTest, AReplacedPictureReceiverGetsTheReplyAndIsKeptAliveUntilThen) {
    serveGoodList();
    eng::Ptr<PictureReceiver> receiver = eng::make<PictureReceiver>();
    PublicADS::sharedPublicADS()->setdownLoadImgCallback(
        receiver.get(), [](eng::Ref* target, const eng::HttpResponse* reply) {
            static_cast<PictureReceiver*>(target)->tags.push_back(reply ? reply->tag : "none");
        });
    launchAndFetch();
    EXPECT_EQ(receiver->tags, std::vector<std::string>{"RecommendImg.jpg"});
    EXPECT_EQ(receiver->refCount(), 1);  // the request let go of it with the reply
    // The service's own receiver did not run: no picture, no popup.
    EXPECT_FALSE(fileExists("RecommendImg.jpg"));
    EXPECT_FALSE(PublicADS::sharedPublicADS()->isImageReady());
    EXPECT_EQ(menuUntilPopup(), -1);
}

}  // namespace
