#pragma once
// The one JSON text writer of the app, the engine and the hosts (the driver's trace, the ad
// service's download message): objects keep their keys in the order written (a trace line
// starts with "t", "frame", "ev"; the host reads "appname", "downurl", "apppackage"), text is
// written as UTF-8 with bytes that are not UTF-8 replaced by U+FFFD, and numbers are written
// short (376, 0.5, 0.016667). It appends to one string and allocates nothing else, which
// keeps a trace of large tree dumps cheap.
#include <cstdint>
#include <string>
#include <string_view>

namespace eng {

class JsonWriter {
  public:
    // `indent` > 0: pretty-printed, each member and element on a line of its own, indented
    // by that many spaces a level; 0: one line.
    explicit JsonWriter(int indent = 0) : indent_(indent) {}

    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    JsonWriter& key(std::string_view name);
    JsonWriter& value(std::string_view text);
    JsonWriter& value(const char* text) { return value(std::string_view(text)); }
    JsonWriter& value(bool b);
    JsonWriter& value(int64_t n);
    JsonWriter& value(int n) { return value(int64_t(n)); }
    JsonWriter& value(double x);  // non-finite values are written as null
    JsonWriter& null();
    template <class T>
    JsonWriter& field(std::string_view name, const T& v) {
        key(name);
        return value(v);
    }
    const std::string& text() const { return out_; }
    // Hands the text over and starts empty again.
    std::string take();

  private:
    void separate();
    void newline();
    void open(char bracket);
    void close(char bracket);
    std::string out_;
    int indent_ = 0, depth_ = 0;
    bool needComma_ = false, afterKey_ = false;
};

// Appends `text` as a JSON string literal.
void appendJsonString(std::string& out, std::string_view text);
// `text` with every byte that is not part of valid UTF-8 replaced by U+FFFD: what a JSON
// string written from it reads back as.
std::string toValidUtf8(std::string_view text);
// The short form of a number used in the trace (at most six decimals, no trailing zeros).
std::string formatNumber(double x);

}  // namespace eng
