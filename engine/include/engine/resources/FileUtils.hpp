#pragma once
// One asset source (read-only: the host package's assets, a folder on the desktop or a folder
// inside the APK on a device) and one writable directory (app data, always a real folder).
// Relative names resolve against the asset source; absolute paths inside its root are read
// through it too, other absolute paths (the writable folder, system fonts) as plain files.
// Copies share the source, so a copy may be handed to another thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/resources/AssetSource.hpp"

namespace eng {

class FileUtils {
  public:
    FileUtils();

    // The assets are the files of a folder. A relative folder is made absolute from the working
    // folder (empty: names as they are).
    void setAssetRoot(std::string dir);
    // The assets are the entries under `innerFolder` of the zip archive at `archivePath` (an APK
    // and "assets"). False, with one log line, when the archive cannot be opened: every asset is
    // then missing.
    bool setAssetArchive(const std::string& archivePath, const std::string& innerFolder);
    void setAssetSource(std::shared_ptr<const AssetSource> source);
    const AssetSource& assetSource() const { return *assets_; }
    // What full paths of assets begin with (see AssetSource::root).
    const std::string& assetRoot() const { return assets_->root(); }
    // Always absolute (a relative folder is taken from the working folder) and ends with '/'.
    void setWritablePath(std::string dir);
    const std::string& writablePath() const { return writablePath_; }

    // The full path of an asset name ("y1homg.png" -> "<root>/y1homg.png").
    std::string fullPathForFilename(const std::string& name) const;
    // The asset name a name or full path stands for ("<root>/a/b.png" -> "a/b.png"); empty for an
    // absolute path outside the asset root. What a host that plays sounds from its own package
    // by name is handed.
    std::string assetName(const std::string& nameOrPath) const;
    bool isFileExist(const std::string& nameOrPath) const;
    std::optional<std::vector<uint8_t>> readBytes(const std::string& nameOrPath) const;
    // The file as text; empty when it cannot be read.
    std::string getStringFromFile(const std::string& nameOrPath) const;
    // Writes through a temporary file in the same folder and a rename, so a reader never
    // sees a half-written file. Answers false (and leaves the old file) on failure.
    static bool writeFileAtomically(const std::string& path, const void* data, size_t size);

  private:
    std::shared_ptr<const AssetSource> assets_;
    std::string writablePath_ = "./";  // until set
};

}  // namespace eng
