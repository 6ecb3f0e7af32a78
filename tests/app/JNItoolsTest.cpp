// The bridge to the host: the seven call shapes with their answers and log lines, over the
// in-process backend, with the method present, missing or failing; the analytics call; and
// the UTF-8 / UTF-16 conversion the JNI backend hands Java.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "JNItools.hpp"
#include "TzUmeng.hpp"
#include "Utf16.hpp"
#include "support/EngineFixture.hpp"
#include "support/RecordingHost.hpp"

namespace {

const std::string kActivity = hostclass::kActivity;

// Fixture that installs an in-process host before each test body and takes it out afterwards. The
// JNItools calls are never given this host; they find it through the global set by
// setHostBridge(), so a test only has to register methods on `host` and then read `seen` and the
// log.
class Bridge : public pbtest::EngineTest {
  protected:
    // `host` is declared further down but is already built here, since member initialisers run
    // before the constructor body.
    Bridge() { setHostBridge(host); }
    // Handlers made by add() hold a raw `this`. Clearing the global bridge first keeps later calls
    // from reaching a handler whose fixture is gone.
    ~Bridge() override { setHostBridge(nullptr); }
    std::shared_ptr<InProcessHostBridge> host = std::make_shared<InProcessHostBridge>();
    std::vector<std::string> seen;  // "name(args)" of every call that reached the host

    // Registers a host method that records its call and then gives the fixed `answer`. Name and
    // answer are captured by value because the handler outlives this function. Arguments are
    // joined with no separator, so the text "e" followed by the integer 0 is recorded as
    // "name(e0)".
    void add(const std::string& name, const std::string& signature, HostResult answer) {
        host->registerMethod(kActivity, name, signature,
                             [this, name, answer](const std::vector<eng::HostArg>& args) {
                                 std::string line = name + "(";
                                 // Only int and string arguments are expected; std::get throws on
                                 // another kind.
                                 for (const auto& a : args)
                                     line += std::holds_alternative<int>(a) ? std::to_string(std::get<int>(a))
                                                                            : std::get<std::string>(a);
                                 seen.push_back(line + ")");
                                 return answer;
                             });
    }
};

struct ShapeCase {
    const char* name;
    const char* signature;
    HostResult answer;                     // what the host method gives back
    std::function<std::string()> call;     // the operation, its result as text
    const char* expectedFound;             // result text when the method exists
    const char* reachedAs;                 // how the host saw the call
    std::vector<const char*> logsFound;    // log lines when it exists
    std::vector<const char*> logsMissing;  // log lines when it is missing
    const char* expectedMissing;           // result text when it is missing
};

std::string text(bool b) {
    return b ? "true" : "false";
}

// One row for each call shape. The rows all call a method named "m", the name the parameterised
// test registers, and turn their result into text so that void, bool and string answers can share
// one comparison.
std::vector<ShapeCase> shapes() {
    return {
        {"Void",
         "()V",
         std::monostate{},
         [] {
             JNItools::callJavaStaticVoidMathod("m");
             return std::string();
         },
         "",
         "m()",
         {},
         {"jni:此方法不存在"},
         ""},
        {"Integer",
         "(I)V",
         std::monostate{},
         [] {
             // The "done" line is logged whether or not the method exists, so it stands in both
             // log lists; a missing method only adds a line before it.
             JNItools::callJavaStaticIntegerMathod("m", 42);
             return std::string();
         },
         "",
         "m(42)",
         {"jni:callJavaStaticIntegerMathod m(42) done"},
         {"jni:没有执行", "jni:callJavaStaticIntegerMathod m(42) done"},
         ""},
        {"String",
         "(Ljava/lang/String;)V",
         std::monostate{},
         [] {
             JNItools::callJavaStaticStringMathod("m", "月饼");
             return std::string();
         },
         "",
         "m(月饼)",
         {},
         {"jni:此方法不存在"},
         ""},
        {"BoolQuery",
         "()Z",
         true,
         [] { return text(JNItools::callJavaStaticVoidMathodgetbool("m")); },
         "true",
         "m()",
         {},
         {"jni:此方法不存在"},
         "false"},
        {"StringBoolQuery",
         "(Ljava/lang/String;)Z",
         true,
         [] { return text(JNItools::callJavaStaticStringMathodgetbool("m", "com.x")); },
         "true",
         "m(com.x)",
         {},
         {"jni:此方法不存在"},
         "false"},
        {"StringQuery",
         "()Ljava/lang/String;",
         std::string("hello"),
         [] { return JNItools::callJavaStaticStringMathodgetstring("m"); },
         "hello",
         "m()",
         {"jni:此方法存在"},
         {"jni:此方法不存在"},
         ""},
    };
}

// Takes the parameter through WithParamInterface because Bridge already brings in the gtest Test
// base; TestWithParam would add a second one.
class BridgeShape : public Bridge, public ::testing::WithParamInterface<ShapeCase> {};

// Runs one shape through three stages in a fixed order: nothing registered, only a method with
// another signature, then the right one. The missing stages must come first, as the registrations
// stay in place until the test ends.
TEST_P(BridgeShape, AnswersAndLogsWhenPresentAndWhenMissing) {
    const ShapeCase& c = GetParam();
    EXPECT_EQ(c.call(), c.expectedMissing);
    std::vector<std::string> expectMissing(c.logsMissing.begin(), c.logsMissing.end());
    // The whole list is compared, so an extra log line fails as well as an absent one.
    EXPECT_EQ(logLines(), expectMissing);
    EXPECT_TRUE(seen.empty());

    // A method of the same name with another signature does not count.
    add("m", c.signature == std::string("()V") ? "()Z" : "()V", std::monostate{});
    // Drops the lines of the first call, otherwise the second would be compared against both.
    recorder().clear();
    c.call();
    EXPECT_EQ(logLines(), expectMissing);

    add("m", c.signature, c.answer);
    recorder().clear();
    EXPECT_EQ(c.call(), c.expectedFound);
    // `seen` is not cleared between stages, so exactly one entry also proves that the method with
    // the other signature was never run.
    EXPECT_EQ(seen, std::vector<std::string>{c.reachedAs});
    std::vector<std::string> expectFound(c.logsFound.begin(), c.logsFound.end());
    EXPECT_EQ(logLines(), expectFound);
}

// gtest needs row names that are unique and made of letters and digits, which `name` supplies.
INSTANTIATE_TEST_SUITE_P(Shapes, BridgeShape, ::testing::ValuesIn(shapes()),
                         [](const auto& param) { return std::string(param.param.name); });

// Registering and then unregistering between identical calls flips the answer each way, which a
// cached lookup result would not follow.
TEST_F(Bridge, TheMethodIsLookedUpAtEveryCall) {
    EXPECT_FALSE(JNItools::callJavaStaticVoidMathodgetbool("isNetWork"));
    add("isNetWork", "()Z", true);
    EXPECT_TRUE(JNItools::callJavaStaticVoidMathodgetbool("isNetWork"));
    host->unregisterMethod(kActivity, "isNetWork", "()Z");
    EXPECT_FALSE(JNItools::callJavaStaticVoidMathodgetbool("isNetWork"));
}

TEST_F(Bridge, AFailingHostMethodCountsAsFoundAndAnswersItsDefault) {
    // Registered directly because add() can only return a fixed answer, not throw.
    host->registerMethod(
        kActivity, "isAppInstalled", "(Ljava/lang/String;)Z",
        [](const std::vector<eng::HostArg>&) -> HostResult { throw std::runtime_error("boom"); });
    EXPECT_FALSE(JNItools::callJavaStaticStringMathodgetbool("isAppInstalled", "com.x"));
    EXPECT_TRUE(logged("host method isAppInstalled threw: boom"));
    EXPECT_FALSE(logged("jni:此方法不存在"));
    // An answer of the wrong kind is the declared type's default too.
    host->registerMethod(kActivity, "name", "()Ljava/lang/String;",
                         [](const std::vector<eng::HostArg>&) -> HostResult { return true; });
    EXPECT_EQ(JNItools::callJavaStaticStringMathodgetstring("name"), "");
}

TEST_F(Bridge, TheBackKeyCallAsksForTheQuitDialog) {
    add("sendMSG_ColoseAPPDialog", "()V", std::monostate{});
    JNItools::callJavaPaseKeyBack();
    EXPECT_EQ(seen, std::vector<std::string>{"sendMSG_ColoseAPPDialog()"});
}

TEST_F(Bridge, AnalyticsCarryTextAndTypeAndAreDroppedSilentlyWithoutTheMethod) {
    sendUmengMsg("dropped", kUMengEvent);
    EXPECT_TRUE(logLines().empty());

    add("sendMSG_UmengAnalytics", "(Ljava/lang/String;I)V", std::monostate{});
    // An empty text is still sent: "(0)" is no text followed by the type 0. Events carry 0, page
    // begins 1 and page ends 2.
    sendUmengMsg("", kUMengEvent);
    TzUmeng::event("e");
    TzUmeng::beginLogPageView("TzMainMenuScene");
    TzUmeng::endLogPageView("TzMainMenuScene");
    EXPECT_EQ(seen, (std::vector<std::string>{"sendMSG_UmengAnalytics(0)", "sendMSG_UmengAnalytics(e0)",
                                              "sendMSG_UmengAnalytics(TzMainMenuScene1)",
                                              "sendMSG_UmengAnalytics(TzMainMenuScene2)"}));
    // The bus sees every message, the dropped one too.
    EXPECT_EQ(recorder().all<eng::AnalyticsEvent>().size(), 5u);
}

// The first call has no registered method and is still published, so two events are expected, in
// call order.
TEST_F(Bridge, HostCallsArePublishedOnTheBus) {
    add("isNetWork", "()Z", true);
    JNItools::callJavaStaticVoidMathod("sendMSG_PlayVedio");
    JNItools::callJavaStaticVoidMathodgetbool("isNetWork");
    const auto calls = recorder().all<eng::HostEvent>();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].method, "sendMSG_PlayVedio");
    EXPECT_EQ(calls[1].method, "isNetWork");
    EXPECT_EQ(calls[1].result, true);
}

// --- text at the JNI boundary -----------------------------------------------------------

struct TextCase {
    const char* name;
    std::string utf8;
    std::u16string utf16;
};

// The embedded NUL row passes its length, 3, since building from the bare literal would stop at
// "a". The last row is one code point held in four UTF-8 bytes and two UTF-16 units, D83C DF15.
const TextCase kTexts[] = {
    {"Empty", "", u""},
    {"Ascii", "mainPage-ClickGameMenu", u"mainPage-ClickGameMenu"},
    {"EmbeddedNul", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    {"Chinese", "jni:此方法不存在", u"jni:此方法不存在"},
    {"OutsideTheBmp", "moon \xF0\x9F\x8C\x95", u"moon \U0001F315"},
};

class Utf16Text : public ::testing::TestWithParam<TextCase> {};

// Each direction is checked against a written-out value, so two conversions with matching errors
// cannot cancel out.
TEST_P(Utf16Text, RoundTripsExactly) {
    EXPECT_EQ(glue::utf8ToUtf16(GetParam().utf8), GetParam().utf16);
    EXPECT_EQ(glue::utf16ToUtf8(GetParam().utf16), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(Texts, Utf16Text, ::testing::ValuesIn(kTexts),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(Utf16Malformed, BadBytesAndLoneSurrogatesBecomeReplacementCharacters) {
    // The literal is split because "b" is a hex digit and would otherwise be read as part of the
    // \xFF escape.
    EXPECT_EQ(glue::utf8ToUtf16("a\xFF"
                                "b"),
              u"a\uFFFDb");
    // Each of the two bytes gets its own replacement character, not one for the whole broken
    // sequence.
    EXPECT_EQ(glue::utf8ToUtf16("\xE6\xAD"), u"\uFFFD\uFFFD");  // cut short
    // Decoded loosely, these bytes would give 0x2F, a slash.
    EXPECT_EQ(glue::utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");  // overlong
    // EF BF BD is U+FFFD in UTF-8.
    EXPECT_EQ(glue::utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

}  // namespace
