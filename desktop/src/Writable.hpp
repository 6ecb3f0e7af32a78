#pragma once
// The app's writable folder for one run: the one given, the user's data folder, or a fresh
// temporary folder that is removed (with everything in it) when the run ends.
#include <optional>
#include <string>

namespace desk {

class WritableDir {
  public:
    // `given` when set (created when missing); otherwise a temporary folder when `temporary`,
    // else the user's data folder for the picture book.
    WritableDir(const std::optional<std::string>& given, bool temporary);
    ~WritableDir();
    WritableDir(const WritableDir&) = delete;
    WritableDir& operator=(const WritableDir&) = delete;

    bool ok() const { return !path_.empty(); }
    const std::string& error() const { return error_; }
    const std::string& path() const { return path_; }  // ends with '/'

  private:
    std::string path_, error_;
    bool remove_ = false;
};

}  // namespace desk
