#pragma once
// Stored boolean settings: one file in the writable directory, replaced atomically on
// flush (a temporary file in the same folder, then a rename), so a crash never leaves a
// half-written file. The file is read once, at the first get or set; a missing file reads
// as the defaults, a corrupt or unreadable one too, with one log line. Values set are kept
// in memory until flush(). Main thread only.
//
// File format (XML, one element per key; keys and values are escaped):
//     <?xml version="1.0" encoding="UTF-8"?>
//     <settings>
//       <bool key="adsisshow">true</bool>
//     </settings>
#include <map>
#include <string>

namespace eng {

class Settings {
  public:
    // `path` is the settings file (the engine uses <writable>/UserDefault.xml).
    explicit Settings(std::string path);
    bool getBool(const std::string& key, bool defaultValue);
    void setBool(const std::string& key, bool value);
    // Writes the file now; answers false when it could not be written (the old file stays,
    // the values stay in memory, one log line).
    bool flush();
    const std::string& path() const { return path_; }

    // The file's text for these values (what flush() writes), and its reading. parse()
    // answers false for a text that is not a settings file; `out` is then unchanged.
    static std::string serialize(const std::map<std::string, bool>& values);
    static bool parse(const std::string& text, std::map<std::string, bool>& out);

  private:
    void loadOnce();
    std::string path_;
    std::map<std::string, bool> values_;
    bool loaded_ = false;
};

}  // namespace eng
