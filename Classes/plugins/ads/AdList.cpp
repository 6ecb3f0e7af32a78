#include "AdList.hpp"

#include <json/json.h>

#include <memory>
#include <string_view>

#include "engine/base/JsonWriter.hpp"

namespace adlist {

namespace {

// Parses with comments collected; false for a text that is not JSON. jsoncpp throws when
// the nesting is deeper than its stack limit; that is a text we do not read either.
bool parseJson(const std::string& text, Json::Value& root) {
    Json::CharReaderBuilder builder;
    builder["collectComments"] = true;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    try {
        return reader->parse(text.data(), text.data() + text.size(), &root, &errors);
    } catch (const std::exception&) {
        return false;
    }
}

// The member `name` of an object, or null (without jsoncpp's assertion on other kinds).
const Json::Value* member(const Json::Value& object, std::string_view name) {
    // find() takes a begin and an end pointer, so the name needs no terminating zero.
    return object.isObject() ? object.find(name.data(), name.data() + name.size()) : nullptr;
}

// An empty text still counts as present; a missing member, a number or a null gives nullopt.
std::optional<std::string> textMember(const Json::Value& object, const char* name) {
    const Json::Value* v = member(object, name);
    if (!v || !v->isString()) return std::nullopt;
    return v->asString();
}

}  // namespace

std::vector<Entry> matchingEntries(const std::string& text, int displayOrder, Parse* result) {
    std::vector<Entry> out;
    Json::Value root;
    if (!parseJson(text, root)) {
        if (result) *result = Parse::NotJson;
        return out;
    }
    // Set before the shape is checked: a reply such as {} reports Ok with no entries, which
    // callers can tell apart from NotJson.
    if (result) *result = Parse::Ok;
    const Json::Value* data = member(root, "data");
    if (!data) return out;
    const Json::Value* list = member(*data, "resourceList");
    if (!list || !list->isArray()) return out;
    for (Json::ArrayIndex i = 0; i < list->size(); ++i) {
        const Json::Value& item = (*list)[i];
        const Json::Value* order = member(item, "displayOrder");
        // isInt() comes before asInt(), which throws for kinds it cannot convert. A displayOrder
        // of "1" in quotes is skipped, while 1.0 passes as 1.
        if (!order || !order->isInt() || order->asInt() != displayOrder) continue;
        std::optional<std::string> original = textMember(item, "original");
        if (!original) continue;
        out.push_back(
            {*original, textMember(item, "action"), textMember(item, "title"), textMember(item, "subtitle")});
    }
    return out;
}

std::string downloadMessage(const std::string& appName, const std::string& appUrl,
                            const std::string& appPackage) {
    eng::JsonWriter w;
    w.beginObject();
    w.field("appname", appName).field("downurl", appUrl).field("apppackage", appPackage);
    w.endObject();
    return w.take();
}

}  // namespace adlist
