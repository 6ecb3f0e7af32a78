#pragma once
// Where the app's read-only assets come from: a folder (desktop, tests) or a folder inside a zip
// archive (on a device the APK and its "assets/"), read in place, never copied out. Names are
// relative to the source ("pages/y1homg.png"). Reads may come from any thread (the loader
// threads read pictures through the same source as the main thread).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace eng {

// What an archive entry may declare before a byte of it is read: a damaged or hostile archive
// must not make the engine allocate or inflate without bound.
struct ArchiveLimits {
    uint64_t maxEntryBytes = uint64_t(64) << 20;  // no asset comes near it
    uint32_t maxRatio = 200;                      // inflated size : compressed size
    uint64_t ratioFreeBytes = uint64_t(1) << 20;  // entries up to this size are not ratio-checked
};

class AssetSource {
  public:
    virtual ~AssetSource() = default;

    // What the full paths of its assets begin with: the folder, or "<archive path>/<inner
    // folder>" (an archive is a file, so no real file lies under that path). Empty for a folder
    // source that takes names as they are.
    virtual const std::string& root() const = 0;
    virtual bool exists(const std::string& name) const = 0;
    // The whole file; nothing when it is missing or cannot be read (an archive entry that is
    // damaged says why in one log line, once).
    virtual std::optional<std::vector<uint8_t>> read(const std::string& name) const = 0;

    // The files under `dir` (empty: names as they are, from the working folder).
    static std::shared_ptr<const AssetSource> folder(std::string dir);
    // The entries under `innerFolder` ("assets" for an APK; empty for the whole archive) of the
    // zip archive at `archivePath`, stored or deflated. When the archive cannot be opened,
    // `error` says why and the source serves nothing (every asset is missing). Entry names with
    // a ".." part or a leading '/' are never served.
    static std::shared_ptr<const AssetSource> archive(const std::string& archivePath,
                                                      const std::string& innerFolder, std::string& error,
                                                      ArchiveLimits limits = {});
};

}  // namespace eng
