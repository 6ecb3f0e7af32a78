// The one JSON text writer: key order as written, text as valid UTF-8, short numbers, and a
// pretty-printed form that reads back the same.
#include <gtest/gtest.h>
#include <json/json.h>

#include <limits>
#include <memory>
#include <string>

#include "engine/base/JsonWriter.hpp"

namespace {

// Reads the whole text back with an independent parser. With failIfExtra, anything after the first
// complete value is an error, so a stray bracket at the end is caught. A failure is only recorded,
// and the caller goes on with whatever was parsed.
Json::Value parse(const std::string& text) {
    Json::CharReaderBuilder builder;
    builder["failIfExtra"] = true;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value v;
    std::string errors;
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &v, &errors)) << errors << text;
    return v;
}

// One document for both layouts, so that their texts can be compared. It nests an empty object and
// an empty array, the cases where a pretty printer could easily leave a stray line break or comma.
void sample(eng::JsonWriter& w) {
    w.beginObject();
    w.field("t", 1.5).field("frame", int64_t(90)).field("ev", "tree");
    w.key("empty").beginObject().endObject();
    w.key("list").beginArray().value(1).value("two").null().value(false).beginArray().endArray().endArray();
    w.key("inner").beginObject().field("x", -0.25).endObject();
    w.endObject();
}

TEST(JsonWriter, WritesKeysInTheirOrderOnOneLineOrPrettyPrinted) {
    eng::JsonWriter line;
    sample(line);
    EXPECT_EQ(
        line.text(),
        R"({"t":1.5,"frame":90,"ev":"tree","empty":{},"list":[1,"two",null,false,[]],"inner":{"x":-0.25}})");

    eng::JsonWriter pretty(2);
    sample(pretty);
    EXPECT_EQ(pretty.text(),
              "{\n"
              "  \"t\": 1.5,\n"
              "  \"frame\": 90,\n"
              "  \"ev\": \"tree\",\n"
              "  \"empty\": {},\n"
              "  \"list\": [\n"
              "    1,\n"
              "    \"two\",\n"
              "    null,\n"
              "    false,\n"
              "    []\n"
              "  ],\n"
              "  \"inner\": {\n"
              "    \"x\": -0.25\n"
              "  }\n"
              "}");
    // Parsed objects compare by key whatever the order, so only the two exact texts above check
    // the key order.
    EXPECT_EQ(parse(pretty.text()), parse(line.text()));

    // The taken text is parsed only after the writer has been used again, which shows that the
    // second document does not disturb it.
    const std::string taken = line.take();
    EXPECT_EQ(line.text(), "");
    line.beginArray().value(7).endArray();
    EXPECT_EQ(line.text(), "[7]") << "a writer starts afresh after take()";
    EXPECT_EQ(parse(taken)["inner"]["x"].asDouble(), -0.25);
}

TEST(JsonWriter, TextIsValidUtf8AndReadsBack) {
    struct Case {
        const char* name;
        std::string text, readsBack;
    };
    // Each byte that belongs to no valid sequence becomes its own U+FFFD (EF BF BD): the two bytes
    // of the cut sequence give two, the three of the surrogate give three. The stray byte's
    // literal is split because "\xFFc" would be read as one hex escape.
    for (const Case& c : {
             Case{"plain", "Moon App", "Moon App"},
             Case{"quotes and backslashes", R"(Say "hi" \ there)", R"(Say "hi" \ there)"},
             Case{"control characters", "a\nb\tc\x01\x7f", "a\nb\tc\x01\x7f"},
             Case{"UTF-8", "月饼 app", "月饼 app"},
             Case{"a stray byte",
                  "ab\xFF"
                  "c",
                  "ab\xEF\xBF\xBD"
                  "c"},
             Case{"a cut sequence", "\xE6\xAD", "\xEF\xBF\xBD\xEF\xBF\xBD"},
             Case{"an overlong form", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
             Case{"a surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
         }) {
        eng::JsonWriter w;
        w.beginObject().field("s", c.text).endObject();
        EXPECT_EQ(parse(w.text())["s"].asString(), c.readsBack) << c.name << ": " << w.text();
        EXPECT_EQ(eng::toValidUtf8(c.text), c.readsBack) << c.name;
    }
}

TEST(JsonWriter, NumbersAreShortAndFinite) {
    struct Case {
        double x;
        const char* text;
    };
    // Six decimals at most, trailing zeros dropped: 1/60 gives 0.016667 and 2.0000004 gives 2.
    // What rounds to zero loses its minus sign too, large values are written out without an
    // exponent, and infinity and NaN become null, since JSON has no number for them.
    for (const Case& c :
         {Case{0, "0"}, Case{-0.0, "0"}, Case{1.0 / 60, "0.016667"}, Case{1280, "1280"}, Case{-12.5, "-12.5"},
          Case{1e-9, "0"}, Case{-1e-9, "0"}, Case{2.0000004, "2"}, Case{1e20, "100000000000000000000"},
          Case{-3e15, "-3000000000000000"}, Case{std::numeric_limits<double>::infinity(), "null"},
          Case{std::numeric_limits<double>::quiet_NaN(), "null"}})
        EXPECT_EQ(eng::formatNumber(c.x), c.text) << c.x;
}

}  // namespace
