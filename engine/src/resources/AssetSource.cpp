/*
 * Serves assets from a folder on disk, asking the file system anew on each call and keeping no
 * list or contents between calls.
 */
#include "engine/resources/AssetSource.hpp"

#include <sys/stat.h>

#include <fstream>
#include <iterator>

namespace eng {

namespace {

class FolderSource final : public AssetSource {
  public:
    explicit FolderSource(std::string dir) : dir_(std::move(dir)) {}
    const std::string& root() const override { return dir_; }

    bool exists(const std::string& name) const override {
        struct stat st;
        // The empty name is turned away before path(), whose front() needs a character. stat
        // follows links, so a link to a regular file counts.
        return !name.empty() && ::stat(path(name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
    }

    std::optional<std::vector<uint8_t>> read(const std::string& name) const override {
        if (!exists(name)) return std::nullopt;  // folders open as streams but read nothing
        std::ifstream in(path(name), std::ios::binary);
        if (!in) return std::nullopt;
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad()) return std::nullopt;
        return bytes;
    }

  private:
    std::string path(const std::string& name) const {
        // An absolute name ignores dir_; otherwise "art" and "a.png" give "art/a.png", as do
        // "art/" and "a.png".
        if (dir_.empty() || name.front() == '/') return name;
        return dir_.back() == '/' ? dir_ + name : dir_ + "/" + name;
    }

    std::string dir_;
};

}  // namespace

std::shared_ptr<const AssetSource> AssetSource::folder(std::string dir) {
    return std::make_shared<FolderSource>(std::move(dir));
}

}  // namespace eng
