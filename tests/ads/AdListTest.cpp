// Reading list entries, the download message, the request body and the once-per-run gate.
#include <gtest/gtest.h>
#include <json/json.h>

#include "AdList.hpp"
#include "PublicADS.hpp"
#include "engine/Engine.hpp"
#include "engine/resources/Settings.hpp"
#include "support/EngineFixture.hpp"

namespace {

struct ListCase {
    const char* name;
    std::string text;
    std::vector<std::string> originals;  // of the entries matching display order 1, in order
    // Ok speaks of the JSON syntax alone: valid JSON of the wrong shape is still Ok, with no
    // entries.
    adlist::Parse parse = adlist::Parse::Ok;
};

class AdListEntriesTest : public ::testing::TestWithParam<ListCase> {};

// Only the "original" texts are compared, which is enough to show which entries were kept and in
// which order.
TEST_P(AdListEntriesTest, FindsTheUsableEntriesOfTheDisplayOrder) {
    adlist::Parse parse;
    std::vector<std::string> got;
    for (const auto& e : adlist::matchingEntries(GetParam().text, 1, &parse)) got.push_back(e.original);
    EXPECT_EQ(got, GetParam().originals);
    EXPECT_EQ(parse, GetParam().parse);
}

const std::string kA = R"({"displayOrder":1,"original":"http://a/1.jpg"})";
// The items are pasted in unchecked, so a case can put elements of any kind, or several separated
// by commas, into the array.
std::string list(const std::string& items) {
    return R"({"data":{"resourceList":[)" + items + "]}}";
}

// The order must be a JSON number equal to 1: 1.0 matches, while 1.5, the text "1" and
// 99999999999999, too big for a 32-bit int, do not. An unusable element is skipped without losing
// its neighbours, so kA is still found after five elements of other kinds. The 100000 open
// brackets must come back as NotJson instead of exhausting the stack.
INSTANTIATE_TEST_SUITE_P(
    Texts, AdListEntriesTest,
    ::testing::Values(
        ListCase{"OneMatch", list(kA + R"(,{"displayOrder":2,"original":"http://b"})"), {"http://a/1.jpg"}},
        ListCase{"TwoMatchesInOrder",
                 list(kA + R"(,{"displayOrder":1,"original":"http://c"})"),
                 {"http://a/1.jpg", "http://c"}},
        ListCase{"OrderAsWholeNumberReal", list(R"({"displayOrder":1.0,"original":"x"})"), {"x"}},
        ListCase{"WithComments", "// list\n" + list(kA), {"http://a/1.jpg"}},
        ListCase{"NotJson", "<html>", {}, adlist::Parse::NotJson},
        ListCase{"Empty", "", {}, adlist::Parse::NotJson},
        ListCase{"DeepNesting", std::string(100000, '['), {}, adlist::Parse::NotJson},
        ListCase{"RootIsArray", "[" + kA + "]", {}}, ListCase{"DataIsArray", R"({"data":[)" + kA + "]}", {}},
        ListCase{"ListIsObject", R"({"data":{"resourceList":{"a":1}}})", {}},
        ListCase{"ElementsOfOtherKinds", list(R"(1,"x",null,[],true,)" + kA), {"http://a/1.jpg"}},
        ListCase{"NoDisplayOrder", list(R"({"original":"x"})"), {}},
        ListCase{"OrderAsText", list(R"({"displayOrder":"1","original":"x"})"), {}},
        ListCase{"OrderFractional", list(R"({"displayOrder":1.5,"original":"x"})"), {}},
        ListCase{"OrderTooBig", list(R"({"displayOrder":99999999999999,"original":"x"})"), {}},
        ListCase{"NoOriginal", list(R"({"displayOrder":1})"), {}},
        ListCase{"OriginalNotText", list(R"({"displayOrder":1,"original":{"u":1}})"), {}}),
    [](const ::testing::TestParamInfo<ListCase>& p) { return std::string(p.param.name); });

// A wrong kind in an optional member blanks that member alone and the entry stays, unlike a wrong
// "original", which drops the whole entry.
TEST(AdListTexts, TextMembersOfOtherKindsAreAbsent) {
    auto entries = adlist::matchingEntries(
        list(R"({"displayOrder":1,"original":"o","action":3,"title":"T","subtitle":null})"), 1);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].action, std::nullopt);
    EXPECT_EQ(entries[0].title, "T");
    EXPECT_EQ(entries[0].subtitle, std::nullopt);
}

// The message must stay one JSON object with exactly the three values, whatever they hold.
void expectMessageOf(const std::string& message, const std::string& name, const std::string& url,
                     const std::string& package) {
    Json::Value root;
    Json::CharReaderBuilder builder;
    // Makes the reader refuse anything after the closing brace, so a value that ended the object
    // early fails the parse.
    builder["failIfExtra"] = true;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    ASSERT_TRUE(reader->parse(message.data(), message.data() + message.size(), &root, &errors)) << message;
    // JsonCpp returns member names sorted, hence "apppackage" before "downurl" here although the
    // message writes them the other way round.
    EXPECT_EQ(root.getMemberNames(), (std::vector<std::string>{"appname", "apppackage", "downurl"}));
    EXPECT_EQ(root["appname"].asString(), name);
    EXPECT_EQ(root["downurl"].asString(), url);
    EXPECT_EQ(root["apppackage"].asString(), package);
}

TEST(AdDownloadMessage, IsTheHostsFormatWithEveryValueEscaped) {
    EXPECT_EQ(
        adlist::downloadMessage("Moon App", "http://dl.example/app.apk", "com.example.moonapp"),
        R"({"appname":"Moon App","downurl":"http://dl.example/app.apk","apppackage":"com.example.moonapp"})");
    struct Case {
        std::string name, url, package;
    };
    // Each case breaks a message built by plain pasting: quotes and backslashes, control
    // characters, text outside ASCII, and a name that imitates a second "downurl". Pasted raw,
    // that last name would close "appname" at once and leave a stray quote behind the address.
    const std::vector<Case> cases = {
        {R"(Say "hi" \ there)", "http://x/?a=\"b\"&c=\\", "com.x"},
        {"line\nbreak\ttab\x01", "u", "p"},
        {"月饼 app", "http://例子.测试/下载", "com.例"},
        {"\",\"downurl\":\"http://evil\"", "http://good", "p"},
    };
    for (const auto& c : cases)
        expectMessageOf(adlist::downloadMessage(c.name, c.url, c.package), c.name, c.url, c.package);
}

// Bytes that are not UTF-8 (the list reply is read as it comes) reach the host as U+FFFD: the
// message stays valid JSON and valid UTF-8, which the host's string conversion needs.
TEST(AdDownloadMessage, BytesThatAreNotUtf8BecomeTheReplacementCharacter) {
    // Each bad byte is replaced on its own: \xFF gives one U+FFFD (EF BF BD), and the pair
    // \xC0\xAF gives two.
    EXPECT_EQ(adlist::downloadMessage("Moon\xFF", "http://x/\xC0\xAF", "com.x"),
              "{\"appname\":\"Moon\xEF\xBF\xBD\",\"downurl\":\"http://x/\xEF\xBF\xBD\xEF\xBF\xBD\","
              "\"apppackage\":\"com.x\"}");
}

// The host gets the whole message however long it is: cutting it would hand over broken JSON.
TEST(AdDownloadMessage, ALongMessageIsSentWholeNotCut) {
    const std::string name(300, 'n'), url = "http://dl.example/" + std::string(400, 'u'), package(200, 'p');
    const std::string message = adlist::downloadMessage(name, url, package);
    // The values alone make 300 + 418 + 200 = 918 bytes, so a message under 900 must have lost
    // some of them.
    EXPECT_GT(message.size(), 900u);
    expectMessageOf(message, name, url, package);
}

class PublicAdsTest : public pbtest::EngineTest {
  protected:
    // Runs before the base class destructor, so the service goes first. The release also gives
    // each test a fresh show count, address and request data.
    ~PublicAdsTest() override { PublicADS::releaseShared(); }
    PublicADS& ads() { return *PublicADS::sharedPublicADS(); }
    void storeShow(bool show) {
        engine().settings().setBool("adsisshow", show);
        engine().settings().flush();
    }
};

TEST_F(PublicAdsTest, RequestBodyHasTheKeysInTheirOwnOrderAndIsLogged) {
    // The body does not follow the argument order: the category is the second argument but comes
    // third, after fetchGroup.
    ads().setRequestData(383, "orvale", 1, 5, -1);
    EXPECT_EQ(ads().getRequestData(),
              "appId=383&fetchGroup=1&categoryName=orvale&resourceType=5&pageFetchId=-1");
    EXPECT_TRUE(
        logged("###ads _requestdata : "
               "appId=383&fetchGroup=1&categoryName=orvale&resourceType=5&pageFetchId=-1 ###"));
    EXPECT_EQ(ads().getDisplayOrder(), 1);
    EXPECT_EQ(&ads(), PublicADS::sharedPublicADS());
}

TEST_F(PublicAdsTest, TextsOverTheirCapacityAreRefusedNotCut) {
    ads().setAdsUrl("http://ads.example" + std::string(PublicADS::kListPath));
    // 19 + 300 = 319 characters, over the limit of 255, so the address set just before must
    // survive unchanged.
    ads().setAdsUrl("http://ads.example/" + std::string(300, 'x'));
    EXPECT_EQ(ads().getAdsURL(), "http://ads.example/api/app/resourcelist_ng.json?");
    EXPECT_TRUE(logged("longer than 255"));
    ads().setRequestData(383, "orvale", 1, 5, -1);
    ads().setRequestData(383, std::string(300, 'c'), 1, 5, -1);
    EXPECT_EQ(ads().getRequestData(),
              "appId=383&fetchGroup=1&categoryName=orvale&resourceType=5&pageFetchId=-1");
    // Exactly 255 characters still fit, which pins the limit as inclusive.
    const std::string longest(255, 'a');
    ads().setAdsUrl(longest);
    EXPECT_EQ(ads().getAdsURL(), longest);
}

// The chance is used up by the first call that answers true, not by the first call. Calls made
// while the setting is false cost nothing, and once it is used, storing false and then true again
// does not bring it back.
TEST_F(PublicAdsTest, TheGateOpensOnceWhileTheSettingIsTrue) {
    // (stored setting, expected answer), call after call within one run.
    const std::vector<std::pair<bool, bool>> calls = {
        {false, false}, {false, false},  // nothing used up while false
        {true, true},                    // the one chance
        {true, false},  {false, false}, {true, false},
    };
    for (size_t i = 0; i < calls.size(); ++i) {
        // Stored anew before each call, so the answer has to follow the current setting and not
        // one read earlier in the run.
        storeShow(calls[i].first);
        EXPECT_EQ(ads().isShowAds(), calls[i].second) << "call " << i;
        EXPECT_LE(ads().getShowCount(), 1);
    }
}

TEST_F(PublicAdsTest, TheGateDefaultsToOpenWhenNeverStored) {
    EXPECT_TRUE(ads().isShowAds());
}

TEST_F(PublicAdsTest, LocalEntryComesFromTheCachedListAndIsAbsentWithoutIt) {
    // Must come before the list is written: it shows that a missing cache gives an entry with
    // empty members, not a null pointer, and logs nothing about a file.
    auto none = ads().getLocalAds();
    EXPECT_FALSE(none->action || none->title || none->subtitle);
    EXPECT_EQ(ads().getAdsTitle(), std::nullopt);
    EXPECT_FALSE(logged("file is exit"));

    const std::string text =
        list(R"({"displayOrder":1,"original":"o","action":"A","title":"T","subtitle":"S"})");
    ASSERT_TRUE(
        eng::FileUtils::writeFileAtomically(writable_.path() + "recommendlist", text.data(), text.size()));
    // No request data was set here, yet the entry with displayOrder 1 is found, so the service has
    // to start out with display order 1. The file appeared after the first lookup, so that empty
    // result must not have been remembered.
    EXPECT_EQ(ads().getAdsAction(), "A");
    EXPECT_EQ(ads().getAdsTitle(), "T");
    EXPECT_EQ(ads().getAdsSubTitle(), "S");
    EXPECT_TRUE(logged("file is exit"));
    EXPECT_FALSE(PublicADS::isFileExist(""));
    EXPECT_EQ(ads().getAdsImgPath(), writable_.path() + "RecommendImg.jpg");
}

// A null reply must be harmless to both call-backs: no picture counted as ready and not even a log
// line.
TEST_F(PublicAdsTest, NoReplyChangesNothing) {
    ads().getRecommendFinish(&ads(), nullptr);
    ads().downLoadImgBack(&ads(), nullptr);
    EXPECT_FALSE(ads().isImageReady());
    EXPECT_TRUE(logLines().empty());
}

TEST_F(PublicAdsTest, AReplyForAReleasedServiceIsIgnored) {
    // This reference keeps the object alive past releaseShared(), as a request still under way
    // could, so the late reply reaches a valid object that is no longer the shared one.
    eng::Ptr<PublicADS> old(PublicADS::sharedPublicADS());
    PublicADS::releaseShared();
    eng::HttpResponse reply;
    reply.succeeded = true;
    reply.status = 200;
    reply.tag = "RecommendImg.jpg";
    reply.body = {'x'};
    old->downLoadImgBack(old.get(), &reply);
    EXPECT_FALSE(old->isImageReady());
    EXPECT_FALSE(PublicADS::isFileExist(writable_.path() + "RecommendImg.jpg"));
    // The old object is still held, so its address cannot be reused and different pointers prove
    // that a new service was made.
    EXPECT_NE(PublicADS::sharedPublicADS(), old.get());
}

}  // namespace
