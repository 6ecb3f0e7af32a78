/*
 * Keeps named booleans in memory and in a small XML file. The first read, write or flush loads the
 * file once; after that setBool() changes just the map, and flush() writes the whole map out.
 * serialize() and Reader are a matched pair: Reader accepts only the shape serialize() writes, so
 * a change to one needs the same change to the other. A missing, unreadable or corrupt file leaves
 * the map empty, and getBool() then answers with the caller's default.
 */
#include "engine/resources/Settings.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>

#include "engine/base/Log.hpp"
#include "engine/resources/FileUtils.hpp"

namespace eng {

namespace {

// One pass over the input, so the ampersands it adds are not escaped again. Reader::escapedUntil()
// undoes it with the same five pairs; the two lists must stay in step.
std::string escape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// A small reader for exactly the format serialize() writes (whitespace between elements
// is free). Any deviation makes the whole text invalid.
class Reader {
  public:
    explicit Reader(std::string_view text) : s_(text) {}

    // Fills `out` as it goes, so after false it may hold some entries; parse() passes a map of its
    // own for that reason. When a key appears twice, the last value wins.
    bool read(std::map<std::string, bool>& out) {
        skipSpace();
        // The declaration may be absent, and what it says is not checked.
        if (s_.substr(pos_, 5) == "<?xml") {
            size_t end = s_.find("?>", pos_);
            if (end == std::string_view::npos) return false;
            pos_ = end + 2;
        }
        skipSpace();
        if (!literal("<settings>")) return false;
        for (;;) {
            skipSpace();
            if (literal("</settings>")) break;
            std::string key;
            if (!literal("<bool key=\"") || !escapedUntil('"', key) || !literal(">")) return false;
            bool value;
            if (literal("true"))
                value = true;
            else if (literal("false"))
                value = false;
            else
                return false;
            if (!literal("</bool>")) return false;
            out[key] = value;
        }
        skipSpace();
        // Anything but whitespace after the closing tag makes the text invalid.
        return pos_ == s_.size();
    }

  private:
    void skipSpace() {
        while (pos_ < s_.size() &&
               (s_[pos_] == ' ' || s_[pos_] == '\n' || s_[pos_] == '\r' || s_[pos_] == '\t'))
            ++pos_;
    }
    // Moves on only after a full match, so a failed try leaves the position for the next
    // alternative, as with true and false.
    bool literal(std::string_view word) {
        if (s_.substr(pos_, word.size()) != word) return false;
        pos_ += word.size();
        return true;
    }
    // Reads up to (and over) `stop`, undoing the five XML escapes.
    bool escapedUntil(char stop, std::string& out) {
        static constexpr std::pair<std::string_view, char> kEntities[] = {
            {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
        while (pos_ < s_.size()) {
            char c = s_[pos_];
            if (c == stop) {
                ++pos_;
                return true;
            }
            // escape() never leaves this character bare in a key, so here it means a damaged text.
            if (c == '<') return false;
            if (c == '&') {
                bool known = false;
                for (auto [entity, ch] : kEntities) {
                    if (s_.substr(pos_, entity.size()) == entity) {
                        out += ch;
                        pos_ += entity.size();
                        known = true;
                        break;
                    }
                }
                // Numeric character references end here too: only the five named escapes are
                // known.
                if (!known) return false;
                continue;
            }
            out += c;
            ++pos_;
        }
        return false;
    }

    std::string_view s_;
    size_t pos_ = 0;
};

}  // namespace

Settings::Settings(std::string path) : path_(std::move(path)) {}

std::string Settings::serialize(const std::map<std::string, bool>& values) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings>\n";
    for (const auto& [key, value] : values)
        out += "  <bool key=\"" + escape(key) + "\">" + (value ? "true" : "false") + "</bool>\n";
    out += "</settings>\n";
    return out;
}

bool Settings::parse(const std::string& text, std::map<std::string, bool>& out) {
    std::map<std::string, bool> values;
    // All or nothing: `out` keeps its old content unless the whole text is valid.
    if (!Reader(text).read(values)) return false;
    out = std::move(values);
    return true;
}

void Settings::loadOnce() {
    if (loaded_) return;
    // Set before reading, so a failed load is not tried again and cannot later replace values set
    // in the meantime.
    loaded_ = true;
    struct stat st;
    if (::stat(path_.c_str(), &st) != 0) {
        if (errno != ENOENT)
            log("settings: cannot read %s (%s), using the defaults", path_.c_str(), std::strerror(errno));
        return;  // never written yet: the defaults, silently
    }
    std::ifstream in(path_, std::ios::binary);
    std::string text;
    if (S_ISREG(st.st_mode) && in)
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!S_ISREG(st.st_mode) || !in || in.bad()) {
        log("settings: cannot read %s, using the defaults", path_.c_str());
        return;
    }
    if (!parse(text, values_)) log("settings: %s is corrupt, using the defaults", path_.c_str());
}

bool Settings::getBool(const std::string& key, bool defaultValue) {
    loadOnce();
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

void Settings::setBool(const std::string& key, bool value) {
    // Load first: otherwise the load in a later getBool() or flush() would replace the map and
    // lose this value.
    loadOnce();
    values_[key] = value;
}

bool Settings::flush() {
    // A flush with no earlier access must load too, or it would write an empty map over the stored
    // settings.
    loadOnce();
    const std::string text = serialize(values_);
    if (FileUtils::writeFileAtomically(path_, text.data(), text.size())) return true;
    logWarning("settings: cannot write %s", path_.c_str());
    return false;
}

}  // namespace eng
