#pragma once
// Stored boolean settings: one file in the writable directory, replaced atomically on
// flush. A corrupt or unreadable file reads as the defaults, with one log line.
#include <map>
#include <string>

namespace eng {

class Settings {
public:
    // `path` is the settings file (usually <writable>/settings.xml or similar).
    explicit Settings(std::string path);
    bool getBool(const std::string& key, bool defaultValue);
    void setBool(const std::string& key, bool value);
    // Writes the file now; answers false when it could not be written (the old file stays).
    bool flush();
    const std::string& path() const { return path_; }

private:
    void loadOnce();
    std::string path_;
    std::map<std::string, bool> values_;
    bool loaded_ = false;
};

}  // namespace eng
