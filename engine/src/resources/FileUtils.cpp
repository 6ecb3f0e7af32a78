#include "engine/resources/FileUtils.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace eng {

namespace {

// A relative folder taken from the working folder (left as it is if that cannot be known).
std::string absoluteFolder(std::string dir) {
    if (dir.empty() || dir.front() == '/') return dir;
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(dir, error);
    return error ? dir : absolute.lexically_normal().string();
}

}  // namespace

void FileUtils::setAssetRoot(std::string dir) {
    // Kept absolute: a full path made from a relative root would otherwise be resolved against
    // the root a second time by whoever reads it.
    assetRoot_ = absoluteFolder(std::move(dir));
}

void FileUtils::setWritablePath(std::string dir) {
    // Kept absolute: a relative name resolves against the asset root, so a relative writable
    // folder would have files written in one place and read back from another.
    dir = absoluteFolder(dir.empty() ? "./" : std::move(dir));
    if (dir.back() != '/') dir.push_back('/');
    writablePath_ = std::move(dir);
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty() || name.front() == '/') return name;
    if (assetRoot_.empty()) return name;
    return assetRoot_.back() == '/' ? assetRoot_ + name : assetRoot_ + "/" + name;
}

bool FileUtils::isFileExist(const std::string& nameOrPath) const {
    struct stat st;
    return ::stat(fullPathForFilename(nameOrPath).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::vector<uint8_t>> FileUtils::readBytes(const std::string& nameOrPath) const {
    if (!isFileExist(nameOrPath)) return std::nullopt;  // folders open as streams but read nothing
    std::ifstream in(fullPathForFilename(nameOrPath), std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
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
