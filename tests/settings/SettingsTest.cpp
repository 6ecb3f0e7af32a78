// Stored settings: values survive a new Settings object through the file, the file is
// replaced atomically, and a file that cannot be read gives the defaults with a log line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/Engine.hpp"
#include "engine/resources/Settings.hpp"
#include "support/EngineFixture.hpp"

namespace {

namespace fs = std::filesystem;

// The temporary stream closes at the end of the statement, so the text is on disk when this
// returns. Binary mode keeps the bytes as given.
void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Stream buffer iterators take every byte, white space included. A file that cannot be opened
// gives an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SettingsTest : public pbtest::EngineTest {
  protected:
    // The same file the engine's own settings use, as the first test checks, so a Settings object
    // made on it sees what the engine stored.
    std::string path() const { return writable_.path() + "UserDefault.xml"; }
};

TEST_F(SettingsTest, DefaultsUntilSetAndValuesSurviveThroughTheFile) {
    eng::Settings& s = engine().settings();
    EXPECT_EQ(s.path(), path());
    // The default belongs to the call and is not remembered: the same unset key answers true and
    // then false.
    EXPECT_TRUE(s.getBool("adsisshow", true));
    EXPECT_FALSE(s.getBool("adsisshow", false));
    EXPECT_FALSE(fs::exists(path()));  // nothing is written before a flush

    s.setBool("adsisshow", false);
    s.setBool("music", true);
    // Here and below a stored value is asked for with the opposite default, so a lost value cannot
    // pass for a stored one.
    EXPECT_FALSE(s.getBool("adsisshow", true));
    EXPECT_TRUE(s.flush());
    // A settings file that does not exist yet is the normal first start and logs nothing, unlike
    // the damaged files further down.
    EXPECT_TRUE(logLines().empty());

    // A second object shares no memory with the first, so its answers must come from the file.
    eng::Settings again(path());
    EXPECT_FALSE(again.getBool("adsisshow", true));
    EXPECT_TRUE(again.getBool("music", false));
    EXPECT_TRUE(again.getBool("never set", true));
}

TEST_F(SettingsTest, ASetWithoutFlushIsNotStored) {
    {
        // The scope ends the object's life before the file is read again: destroying a Settings
        // must not write the unflushed true, so the flushed false remains.
        eng::Settings s(path());
        s.setBool("a", false);
        ASSERT_TRUE(s.flush());
        s.setBool("a", true);
    }
    EXPECT_FALSE(eng::Settings(path()).getBool("a", true));
}

TEST_F(SettingsTest, FlushReplacesTheFileAndLeavesNoTemporaryFileBehind) {
    eng::Settings s(path());
    s.setBool("x", true);
    ASSERT_TRUE(s.flush());
    struct stat before;
    // The inode number identifies the file itself and not its name, so it tells a replaced file
    // from one rewritten in place.
    ASSERT_EQ(::stat(path().c_str(), &before), 0);
    s.setBool("x", false);
    ASSERT_TRUE(s.flush());
    struct stat after;
    ASSERT_EQ(::stat(path().c_str(), &after), 0);
    // A rename puts a new file in place: a reader holding the old one never sees it change.
    EXPECT_NE(before.st_ino, after.st_ino);
    std::vector<std::string> names;
    // The listing would also show a temporary file left beside the settings.
    for (const auto& e : fs::directory_iterator(writable_.path())) names.push_back(e.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"UserDefault.xml"});
}

TEST_F(SettingsTest, KeysWithMarkupCharactersRoundTrip) {
    // The key holds the characters XML reserves and even a closing tag, which would end the
    // element early if it were written unescaped.
    const std::string key = R"(a<b>&"c'd</bool>)";
    eng::Settings s(path());
    s.setBool(key, false);
    ASSERT_TRUE(s.flush());
    eng::Settings again(path());
    EXPECT_FALSE(again.getBool(key, true));
    // The key begins with "a" followed by markup. If it were cut there, this would find the stored
    // false.
    EXPECT_TRUE(again.getBool("a", true));
}

// A file that is not a complete settings file reads as the defaults, with one log line,
// and the next flush writes a good file again.
struct CorruptCase {
    // Becomes the suffix of the test's name, so it has to be letters and digits without spaces.
    const char* name;
    std::string text;
};

class CorruptSettingsTest : public SettingsTest, public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(CorruptSettingsTest, ReadsAsTheDefaultsWithALogLine) {
    writeFile(path(), GetParam().text);
    eng::Settings s(path());
    // Both defaults are the opposite of what kGood stores. If the reader kept the entries it met
    // before the damage, one of these two would fail.
    EXPECT_TRUE(s.getBool("adsisshow", true));
    EXPECT_FALSE(s.getBool("other", false));
    // An assertion that stops the test, because the next line indexes the first entry.
    ASSERT_EQ(logLines().size(), 1u);
    EXPECT_NE(logLines()[0].find("corrupt"), std::string::npos) << logLines()[0];

    s.setBool("adsisshow", false);
    ASSERT_TRUE(s.flush());
    EXPECT_FALSE(eng::Settings(path()).getBool("adsisshow", true));
}

// The well-formed text from which the cut and extended cases are made.
const std::string kGood = eng::Settings::serialize({{"adsisshow", false}, {"other", true}});

// NoClosingRoot still holds both entries complete, and TrailingJunk follows a complete document
// with one more element. Both must be refused as a whole. An existing but empty file counts as
// corrupt too, while a missing one does not.
INSTANTIATE_TEST_SUITE_P(
    Files, CorruptSettingsTest,
    ::testing::Values(CorruptCase{"Empty", ""}, CorruptCase{"Garbage", "\x01\x02not xml at all\xff"},
                      CorruptCase{"CutInTheMiddle", kGood.substr(0, kGood.size() / 2)},
                      CorruptCase{"NoClosingRoot", kGood.substr(0, kGood.find("</settings>"))},
                      CorruptCase{"ValueNotABoolean",
                                  "<settings><bool key=\"adsisshow\">maybe</bool></settings>"},
                      CorruptCase{"UnknownEntity", "<settings><bool key=\"a&bogus;\">true</bool></settings>"},
                      CorruptCase{"TrailingJunk", kGood + "<bool key=\"x\">true</bool>"}),
    [](const ::testing::TestParamInfo<CorruptCase>& p) { return std::string(p.param.name); });

TEST_F(SettingsTest, AnUnreadableFileReadsAsTheDefaultsWithALogLine) {
    fs::create_directory(path());  // a folder where the file should be
    eng::Settings s(path());
    EXPECT_TRUE(s.getBool("adsisshow", true));
    ASSERT_EQ(logLines().size(), 1u);
    // The wording differs from that for corrupt content, so the log tells a file that could not be
    // read from one that made no sense.
    EXPECT_NE(logLines()[0].find("cannot read"), std::string::npos);
}

TEST_F(SettingsTest, AFailedFlushKeepsTheOldFileAndTheValuesInMemory) {
    eng::Settings s(path());
    s.setBool("a", true);
    ASSERT_TRUE(s.flush());
    const std::string old = readFile(path());

    // The folder does not exist and flush does not create it, so the write has to fail.
    eng::Settings nowhere(writable_.path() + "missing-folder/UserDefault.xml");
    nowhere.setBool("a", false);
    EXPECT_FALSE(nowhere.flush());
    // The failed flush does not discard the value: it still wins over the default.
    EXPECT_FALSE(nowhere.getBool("a", true));
    EXPECT_TRUE(logged("cannot write"));
    EXPECT_EQ(readFile(path()), old);
}

}  // namespace
