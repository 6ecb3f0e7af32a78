#include "engine/resources/FileUtils.hpp"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "engine/base/Log.hpp"

namespace eng {

namespace {

// A relative path taken from the working folder (left as it is if that cannot be known).
std::string absolutePath(std::string dir) {
    if (dir.empty() || dir.front() == '/') return dir;
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(dir, error);
    return error ? dir : absolute.lexically_normal().string();
}

// Absolute paths outside the asset root: plain files.
const AssetSource& plainFiles() {
    static const std::shared_ptr<const AssetSource> plain = AssetSource::folder("");
    return *plain;
}

// The name inside `root` of an absolute path, or nothing when the path lies outside it.
std::optional<std::string> insideRoot(const std::string& root, const std::string& path) {
    if (root.empty() || path.size() <= root.size() || path.compare(0, root.size(), root) != 0)
        return std::nullopt;
    if (root.back() == '/') return path.substr(root.size());
    if (path[root.size()] != '/') return std::nullopt;
    return path.substr(root.size() + 1);
}

}  // namespace

FileUtils::FileUtils() : assets_(AssetSource::folder(".")) {}

void FileUtils::setAssetRoot(std::string dir) {
    // Kept absolute: a full path made from a relative root would otherwise be resolved against
    // the root a second time by whoever reads it.
    assets_ = AssetSource::folder(absolutePath(std::move(dir)));
}

bool FileUtils::setAssetArchive(const std::string& archivePath, const std::string& innerFolder) {
    const std::string path = absolutePath(archivePath);
    std::string error;
    assets_ = AssetSource::archive(path, innerFolder, error);
    if (error.empty()) return true;
    log("assets: cannot open the archive \"%s\" (%s); no asset can be read", path.c_str(), error.c_str());
    return false;
}

void FileUtils::setAssetSource(std::shared_ptr<const AssetSource> source) {
    if (source) assets_ = std::move(source);
}

void FileUtils::setWritablePath(std::string dir) {
    // Kept absolute: a relative name resolves against the asset root, so a relative writable
    // folder would have files written in one place and read back from another.
    dir = absolutePath(dir.empty() ? "./" : std::move(dir));
    if (dir.back() != '/') dir.push_back('/');
    writablePath_ = std::move(dir);
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    const std::string& root = assets_->root();
    if (name.empty() || name.front() == '/') return name;
    if (root.empty()) return name;
    return root.back() == '/' ? root + name : root + "/" + name;
}

std::string FileUtils::assetName(const std::string& nameOrPath) const {
    if (nameOrPath.empty() || nameOrPath.front() != '/') return nameOrPath;
    return insideRoot(assets_->root(), nameOrPath).value_or(std::string());
}

bool FileUtils::isFileExist(const std::string& nameOrPath) const {
    const std::string name = assetName(nameOrPath);
    if (!name.empty()) return assets_->exists(name);
    return !nameOrPath.empty() && plainFiles().exists(nameOrPath);
}

std::optional<std::vector<uint8_t>> FileUtils::readBytes(const std::string& nameOrPath) const {
    const std::string name = assetName(nameOrPath);
    if (!name.empty()) return assets_->read(name);
    if (nameOrPath.empty()) return std::nullopt;
    return plainFiles().read(nameOrPath);
}

std::string FileUtils::getStringFromFile(const std::string& nameOrPath) const {
    auto bytes = readBytes(nameOrPath);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

bool FileUtils::writeFileAtomically(const std::string& path, const void* data, size_t size) {
    std::string tmp = path + ".tmp." + std::to_string(::getpid());
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    bool ok = (size == 0 || std::fwrite(data, 1, size, f) == size);
    ok = (std::fflush(f) == 0) && ok;
    ok = (::fsync(::fileno(f)) == 0) && ok;
    ok = (std::fclose(f) == 0) && ok;
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace eng
