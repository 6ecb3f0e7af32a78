// The one number reader of atlases and particle descriptions: what it takes, what it refuses,
// and that it reads the same in any locale.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "base/Decimal.hpp"
#include "support/EngineFixture.hpp"

namespace {

TEST(Decimal, ReadsTheValuesAtlasesAndParticleFilesHold) {
    const std::vector<std::pair<std::string, double>> whole = {
        {"0", 0},
        {"12", 12},
        {"  12 ", 12},
        {"\t-0.5", -0.5},
        {"+3", 3},
        {"1e-3", 0.001},
        {"2E+4", 20000},
        {".5", 0.5},
        {"3.", 3},
        {"0.1", 0.1},
        {"-0", -0.0},
        {"1234567.875", 1234567.875},
        {"000123.4500", 123.45},
        {"7e0", 7},
        {"1.7976931348623157e308", 1.7976931348623157e308},
        {"0.000000000000000000000000000000000000000000000000001", 1e-51},
        {"123456789012345678901234567890123456789012345678901234567890", 1.2345678901234568e59},
    };
    for (const auto& [text, value] : whole) {
        const auto read = eng::parseDecimal(text);
        ASSERT_TRUE(read) << '"' << text << '"';
        EXPECT_EQ(*read, value) << '"' << text << '"';
        EXPECT_EQ(std::signbit(*read), std::signbit(value)) << '"' << text << '"';
    }
    for (const char* bad : {"", " ", "-", "+", ".", "e3", "1.2.3", "12px", "1e", "0x10", "inf", "nan", "--1",
                            "+-1", "1,5", "1e999", "- 1"})
        EXPECT_FALSE(eng::parseDecimal(std::string(bad))) << '"' << bad << '"';
}

// Inside a rectangle "{{1,2},{3,4}}" each number ends where the next character is no part of
// it, and the reader moves past exactly that.
TEST(Decimal, StopsAtTheFirstCharacterThatIsNoPartOfTheNumber) {
    const std::string rect = "{{1,-2.5},{3e1,4}}";
    const char* p = rect.data() + 2;
    const char* end = rect.data() + rect.size();
    EXPECT_EQ(eng::parseDecimal(p, end), 1.0);
    EXPECT_EQ(*p, ',');
    p += 1;
    EXPECT_EQ(eng::parseDecimal(p, end), -2.5);
    EXPECT_EQ(*p, '}');
    p += 3;
    EXPECT_EQ(eng::parseDecimal(p, end), 30.0);
    EXPECT_EQ(*p, ',');
    // "1e" is the number 1 followed by a letter; nothing is a number at '}'.
    const std::string tail = "1e}";
    const char* q = tail.data();
    EXPECT_EQ(eng::parseDecimal(q, tail.data() + tail.size()), 1.0);
    EXPECT_EQ(*q, 'e');
    const char* stay = rect.data();
    EXPECT_FALSE(eng::parseDecimal(stay, end));
    EXPECT_EQ(stay, rect.data()) << "nothing read, nothing moved";
    // The end is the end, whatever follows in memory.
    const std::string longer = "12345";
    const char* r = longer.data();
    EXPECT_EQ(eng::parseDecimal(r, longer.data() + 2), 12.0);
}

// A host that sets a locale with a decimal comma changes nothing. The locale is compiled into a
// folder of the test's own (localedef, from the C library's locale sources).
TEST(Decimal, ReadsTheSameUnderALocaleWithADecimalComma) {
    pbtest::TempDir dir;
    const std::string command = "localedef -i de_DE -f UTF-8 " + dir.path() + "de_DE.UTF-8 >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) GTEST_SKIP() << "localedef or the de_DE locale source is missing";
    const char* oldPath = std::getenv("LOCPATH");
    const std::string keptPath = oldPath ? oldPath : "";
    ::setenv("LOCPATH", dir.path().c_str(), 1);
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_TRUE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"));
    EXPECT_EQ(std::string(std::localeconv()->decimal_point), ",") << "the locale reads a decimal comma";
    EXPECT_EQ(eng::parseDecimal("0.25"), 0.25);
    EXPECT_EQ(eng::parseDecimal("-1.5e2"), -150.0);
    EXPECT_FALSE(eng::parseDecimal("0,25"));
    std::setlocale(LC_NUMERIC, previous.c_str());
    if (oldPath)
        ::setenv("LOCPATH", keptPath.c_str(), 1);
    else
        ::unsetenv("LOCPATH");
}

}  // namespace
