/*
 * Builds the JSON an ad server would answer, serves it with a picture from a local test server,
 * and drives the app through its launch fetch. A test serves a list first, then launches, then
 * waits until list, parse, picture and decode have all come back. After that it looks at the
 * results through the cache files, the stored setting, the log and the popup.
 */
#include "AdFixture.hpp"

#include <fstream>
#include <iterator>
#include <thread>

#include "engine/net/HttpClient.hpp"
#include "engine/resources/Settings.hpp"
#include "support/EngineFixture.hpp"

namespace adtest {

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// Values go in as raw JSON text, so a test can pass a number where text belongs; text needs
// quoted(), which escapes nothing. An empty order has no such meaning and would break the JSON.
std::string listJson(const std::vector<Entry>& entries) {
    std::string out = R"({"status":0,"data":{"resourceList":[)";
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        if (i) out += ",";
        out += "{\"displayOrder\":" + e.order;
        if (!e.original.empty()) out += ",\"original\":" + e.original;
        if (!e.action.empty()) out += ",\"action\":" + e.action;
        if (!e.title.empty()) out += ",\"title\":" + e.title;
        if (!e.subtitle.empty()) out += ",\"subtitle\":" + e.subtitle;
        out += "}";
    }
    return out + "]}}";
}

AdTest::AdTest() = default;

// The configured address outlives the test object, so it is reset for the next test. The explicit
// release also covers a test that used the service without launching the app.
AdTest::~AdTest() {
    shutdownApp();
    PublicADS::releaseShared();
    setAppConfig({});
}

std::string AdTest::picture() {
    std::ifstream in(pbtest::assetDir() + "/gamehandbb.png", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void AdTest::serveList(const std::string& json) {
    server_.serve(kListRoute, 200, json, "application/json");
    server_.serve("/img.png", 200, picture(), "image/png");
}

void AdTest::serveGoodList() {
    Entry e;
    e.original = quoted(pictureUrl());
    serveList(listJson({e}));
}

void AdTest::launchAndFetch() {
    launchAndFetch(server_.url());
}

void AdTest::launchAndFetch(const std::string& base) {
    setAppConfig(AppConfig{base});
    launch();
    waitForFetch();
}

void AdTest::waitForFetch() {
    ASSERT_TRUE(pumpUntil([&] { return logged("recommendlist completed"); })) << "no list reply";
    // The picture is requested only after the list's parse is back. Without this wait inFlight()
    // could be 0 too early and the picture would be missed.
    ASSERT_TRUE(pumpUntil([&] { return !PublicADS::sharedPublicADS()->isPictureDecoding(); }))
        << "the list's parse did not come back";
    ASSERT_TRUE(pumpUntil([&] { return engine().http().inFlight() == 0; })) << "no picture reply";
    ASSERT_TRUE(pumpUntil([&] { return !PublicADS::sharedPublicADS()->isPictureDecoding(); }))
        << "the picture's decode did not come back";
}

TzCommendSprite* AdTest::popup() const {
    eng::Node* layer = screenLayer();
    return layer ? layer->getChildByTag<TzCommendSprite>(252) : nullptr;
}

// A missing file reads as "", just like an empty one; fileExists() tells them apart.
std::string AdTest::file(const std::string& name) const {
    std::ifstream in(writable_.path() + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool AdTest::fileExists(const std::string& name) const {
    return PublicADS::isFileExist(writable_.path() + name);
}

void AdTest::writeFile(const std::string& name, const std::string& content) const {
    std::ofstream(writable_.path() + name, std::ios::binary) << content;
}

std::optional<bool> AdTest::storedShow() const {
    eng::Settings settings(writable_.path() + "UserDefault.xml");
    // Opposite defaults expose a missing key: never stored gives true and false, which differ,
    // while a stored false gives false twice.
    const bool a = settings.getBool("adsisshow", true), b = settings.getBool("adsisshow", false);
    if (a != b) return std::nullopt;
    return a;
}

// Counts lines, not occurrences: a line holding the needle twice adds one.
int AdTest::logCount(const std::string& needle) const {
    int n = 0;
    for (const auto& line : logLines())
        if (line.find(needle) != std::string::npos) ++n;
    return n;
}

}  // namespace adtest
