#pragma once
// A small JSON writer for the trace: objects keep their keys in the order written (so every
// line starts with "t", "frame", "ev"), text is written as UTF-8 with invalid bytes replaced,
// and numbers are written short (376, 0.5, 0.016667).
#include <cstdint>
#include <string>
#include <string_view>

namespace desk {

class JsonWriter {
  public:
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

  private:
    void separate();
    std::string out_;
    bool needComma_ = false;
};

// Appends `text` as a JSON string literal.
void appendJsonString(std::string& out, std::string_view text);
// The short form of a number used in the trace (at most six decimals, no trailing zeros).
std::string formatNumber(double x);

}  // namespace desk
