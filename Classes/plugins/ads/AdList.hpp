#pragma once
// Reading the ad server's list reply: a JSON object whose member "data" holds an array
// "resourceList" of entries with "displayOrder" (integer), "original" (picture address),
// "action" (download address), "title" (app name) and "subtitle" (package name).
// Pure functions of the text, shared by the service and its fuzz target; nothing here throws.
#include <optional>
#include <string>
#include <vector>

namespace adlist {

struct Entry {
    std::string original;
    // Absent when the entry lacks the member or it is not a text.
    std::optional<std::string> action, title, subtitle;
};

enum class Parse { Ok, NotJson };

// The usable entries whose "displayOrder" equals `displayOrder`, in list order. An entry is
// usable when it is an object with an integer "displayOrder" and a text "original"; others
// are skipped, as is a list of the wrong shape (no entries then). `result` says whether the
// text was JSON at all.
std::vector<Entry> matchingEntries(const std::string& text, int displayOrder, Parse* result = nullptr);

// The download message handed to the host: {"appname":..,"downurl":..,"apppackage":..} with
// each value written as a JSON string, so no value can break or change the message (bytes
// that are not UTF-8 become U+FFFD, which the host's string conversion needs anyway).
std::string downloadMessage(const std::string& appName, const std::string& appUrl,
                            const std::string& appPackage);

}  // namespace adlist
