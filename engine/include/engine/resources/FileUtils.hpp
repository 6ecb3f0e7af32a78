#pragma once
// One asset root (read-only: the host package's assets, on the desktop a folder) and one
// writable directory (app data). Relative names resolve against the asset root; absolute
// paths are used as they are.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace eng {

class FileUtils {
  public:
    // A relative folder is made absolute from the working folder (empty: names as they are).
    void setAssetRoot(std::string dir);
    const std::string& assetRoot() const { return assetRoot_; }
    // Always absolute (a relative folder is taken from the working folder) and ends with '/'.
    void setWritablePath(std::string dir);
    const std::string& writablePath() const { return writablePath_; }

    // The full path of an asset name ("y1homg.png" -> "<root>/y1homg.png").
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& nameOrPath) const;
    std::optional<std::vector<uint8_t>> readBytes(const std::string& nameOrPath) const;
    // The file as text; empty when it cannot be read.
    std::string getStringFromFile(const std::string& nameOrPath) const;
    // Writes through a temporary file in the same folder and a rename, so a reader never
    // sees a half-written file. Answers false (and leaves the old file) on failure.
    static bool writeFileAtomically(const std::string& path, const void* data, size_t size);

  private:
    std::string assetRoot_ = ".";
    std::string writablePath_ = "./";  // until set
};

}  // namespace eng
