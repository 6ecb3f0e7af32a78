// Fuzzes the reading of the ad server's list reply and the download message made from its
// entries: nothing may crash or throw, and every message must be one JSON object that gives
// back exactly the entry's texts (as valid UTF-8).
#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "AdList.hpp"
#include "engine/base/JsonWriter.hpp"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

void checkMessage(const adlist::Entry& e) {
    const std::string name = e.title.value_or(""), url = e.action.value_or(""),
                      package = e.subtitle.value_or("");
    const std::string message = adlist::downloadMessage(name, url, package);
    Json::CharReaderBuilder builder;
    builder["failIfExtra"] = true;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    check(reader->parse(message.data(), message.data() + message.size(), &root, &errors));
    check(root.isObject() && root.size() == 3);
    check(root["appname"].asString() == eng::toValidUtf8(name));
    check(root["downurl"].asString() == eng::toValidUtf8(url));
    check(root["apppackage"].asString() == eng::toValidUtf8(package));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (int order : {1, 0, -1, 2}) {
        for (const auto& entry : adlist::matchingEntries(text, order)) checkMessage(entry);
    }
    return 0;
}
