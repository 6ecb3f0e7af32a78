// Assets read in place from a zip archive (an APK's "assets/" on a device) through libzip.
// Every entry is read by the size its directory entry declares, after that size passed the
// limits, and read to its end so that libzip checks its CRC; a damaged entry is reported once
// and counts as missing.
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "base/SharedLibrary.hpp"
#include "engine/base/Log.hpp"
#include "engine/resources/AssetSource.hpp"

namespace eng {

namespace {

// libzip's functions. A desktop build opens the library when the first archive is opened:
// libzip pulls in OpenSSL's libcrypto (for encrypted entries, which are refused anyway) and
// bzip2, which a process reading its assets from a folder need not map at every start. A
// device build, whose assets are always in its package, links it.
// clang-format off
#define PB_ZIP_FUNCTIONS(X)                                                                       \
    X(discard) X(error_fini) X(error_init_with_code) X(error_strerror) X(fclose) X(file_strerror) \
    X(fopen_index) X(fread) X(get_num_entries) X(open) X(stat_index) X(stat_init) X(strerror)
// clang-format on
struct Zip {
#define PB_ZIP_POINTER(name) decltype(&::zip_##name) name = nullptr;
    PB_ZIP_FUNCTIONS(PB_ZIP_POINTER)
#undef PB_ZIP_POINTER
};

// The library's functions, once per process; null, with `error`, when it cannot be opened.
const Zip* loadZip(std::string& error) {
    static const auto loaded = []() -> std::pair<std::unique_ptr<Zip>, std::string> {
        auto api = std::make_unique<Zip>();
#if PB_OPEN_AT_RUN_TIME
        std::string why;
        void* library = openSharedLibrary({"libzip.so.4", "libzip.so"}, why);
        if (!library) return {nullptr, "cannot load libzip (" + why + ")"};
        std::string lacking;
#define PB_ZIP_LOOKUP(name) lookUpFunction(library, "zip_" #name, api->name, lacking);
        PB_ZIP_FUNCTIONS(PB_ZIP_LOOKUP)
#undef PB_ZIP_LOOKUP
        if (!lacking.empty()) return {nullptr, "libzip lacks " + lacking};
#else
#define PB_ZIP_LINKED(name) api->name = &::zip_##name;
        PB_ZIP_FUNCTIONS(PB_ZIP_LINKED)
#undef PB_ZIP_LINKED
#endif
        return {std::move(api), ""};
    }();
    error = loaded.second;
    return loaded.first.get();
}

// Entry names are outside input: one that is absolute or climbs out with ".." is never served.
bool staysInside(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    for (size_t start = 0; start <= name.size();) {
        const size_t end = std::min(name.find('/', start), name.size());
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

std::string zipErrorText(const Zip* zip, int code) {
    zip_error_t error;
    zip->error_init_with_code(&error, code);
    std::string text = zip->error_strerror(&error);
    zip->error_fini(&error);
    return text;
}

class ArchiveSource final : public AssetSource {
  public:
    ArchiveSource(std::string path, std::string root, ArchiveLimits limits)
        : path_(std::move(path)), root_(std::move(root)), limits_(limits) {}
    ~ArchiveSource() override {
        if (zip_) lib_->discard(zip_);  // opened read-only: nothing to write back
    }
    ArchiveSource(const ArchiveSource&) = delete;
    ArchiveSource& operator=(const ArchiveSource&) = delete;

    // Reads the central directory and indexes the entries under `folder`.
    bool open(const std::string& folder, std::string& error);

    const std::string& root() const override { return root_; }
    bool exists(const std::string& name) const override { return find(name) != nullptr; }
    std::optional<std::vector<uint8_t>> read(const std::string& name) const override;

  private:
    struct Entry {
        zip_uint64_t index = 0;
        uint64_t size = 0;        // declared, inflated
        uint64_t compressed = 0;  // declared, as stored
        uint16_t method = ZIP_CM_STORE;
        uint16_t encryption = ZIP_EM_NONE;
    };
    // The entry a name stands for: "a/./b" and "a/x/../b" are "a/b", as in a folder.
    const Entry* find(const std::string& name) const;
    // Why the declared values alone refuse the entry; empty when they pass.
    std::string refusal(const Entry& entry) const;
    // Reads the entry under the lock; empty `why` on success.
    std::vector<uint8_t> readEntry(const Entry& entry, std::string& why) const;
    std::nullopt_t damaged(const std::string& name, const std::string& why) const;

    std::string path_;
    std::string root_;
    ArchiveLimits limits_;
    const Zip* lib_ = nullptr;  // libzip, once open() has loaded it
    zip_t* zip_ = nullptr;
    std::unordered_map<std::string, Entry> entries_;  // fixed once open
    mutable std::mutex reading_;                      // one libzip handle: one reader at a time
    mutable std::mutex reportedLock_;
    mutable std::set<std::string> reported_;
};

bool ArchiveSource::open(const std::string& folder, std::string& error) {
    lib_ = loadZip(error);
    if (!lib_) return false;
    int code = 0;
    zip_ = lib_->open(path_.c_str(), ZIP_RDONLY, &code);
    if (!zip_) {
        error = zipErrorText(lib_, code);
        return false;
    }
    const std::string prefix = folder.empty() ? std::string() : folder + "/";
    const zip_int64_t count = lib_->get_num_entries(zip_, 0);
    int outside = 0;
    constexpr zip_uint64_t kNeeded =
        ZIP_STAT_NAME | ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        lib_->stat_init(&st);
        if (lib_->stat_index(zip_, zip_uint64_t(i), 0, &st) != 0 || (st.valid & kNeeded) != kNeeded) continue;
        std::string_view name(st.name);
        if (name.substr(0, prefix.size()) != prefix) continue;  // the rest of the package
        name.remove_prefix(prefix.size());
        if (name.empty() || name.back() == '/') continue;  // a folder
        if (!staysInside(name)) {
            ++outside;
            continue;
        }
        Entry entry{zip_uint64_t(i), st.size, st.comp_size, st.comp_method,
                    (st.valid & ZIP_STAT_ENCRYPTION_METHOD) ? st.encryption_method : uint16_t(ZIP_EM_NONE)};
        entries_.emplace(std::string(name), entry);  // a repeated name: the first one counts
    }
    if (outside)
        log("assets: the archive \"%s\" has %d entries named outside its folder; they are not read",
            path_.c_str(), outside);
    if (entries_.empty()) {
        error = prefix.empty() ? "no files in it" : "nothing under \"" + prefix + "\"";
        lib_->discard(zip_);
        zip_ = nullptr;
        return false;
    }
    return true;
}

std::string ArchiveSource::refusal(const Entry& e) const {
    const std::string size = std::to_string(e.size), stored = std::to_string(e.compressed);
    if (e.encryption != ZIP_EM_NONE) return "encrypted";
    if (e.method != ZIP_CM_STORE && e.method != ZIP_CM_DEFLATE)
        return "compression method " + std::to_string(e.method) +
               "; only stored and deflated entries are read";
    if (e.size > limits_.maxEntryBytes)
        return "it declares " + size + " bytes, more than the " + std::to_string(limits_.maxEntryBytes) +
               " an asset may have";
    if (e.method == ZIP_CM_STORE && e.compressed != e.size)
        return "stored, but it declares " + size + " bytes in " + stored;
    if (e.method == ZIP_CM_DEFLATE && e.size > limits_.ratioFreeBytes &&
        double(e.size) > double(e.compressed) * double(limits_.maxRatio))
        return "it declares " + size + " bytes inflated from " + stored + ", past the bound of " +
               std::to_string(limits_.maxRatio) + " to 1";
    return {};
}

std::vector<uint8_t> ArchiveSource::readEntry(const Entry& e, std::string& why) const {
    std::lock_guard lock(reading_);
    zip_file_t* file = lib_->fopen_index(zip_, e.index, 0);
    if (!file) {
        why = lib_->strerror(zip_);
        return {};
    }
    std::vector<uint8_t> bytes(size_t(e.size));
    uint64_t got = 0;
    while (got < e.size) {
        const zip_int64_t n = lib_->fread(file, bytes.data() + got, e.size - got);
        if (n < 0) {
            why = lib_->file_strerror(file);
            break;
        }
        if (n == 0) {
            why = "it ends after " + std::to_string(got) + " of the " + std::to_string(e.size) +
                  " bytes it declares";
            break;
        }
        got += uint64_t(n);
    }
    if (why.empty()) {
        // Reading past the declared size reaches the entry's end, where libzip checks the CRC.
        uint8_t extra = 0;
        const zip_int64_t n = lib_->fread(file, &extra, 1);
        if (n < 0)
            why = lib_->file_strerror(file);
        else if (n > 0)
            why = "it is longer than the " + std::to_string(e.size) + " bytes it declares";
    }
    const int closed = lib_->fclose(file);
    if (why.empty() && closed != 0) why = zipErrorText(lib_, closed);
    if (!why.empty()) return {};
    return bytes;
}

const ArchiveSource::Entry* ArchiveSource::find(const std::string& name) const {
    if (auto it = entries_.find(name); it != entries_.end()) return &it->second;
    const std::string normal = std::filesystem::path(name).lexically_normal().generic_string();
    if (normal == name || !staysInside(normal)) return nullptr;
    auto it = entries_.find(normal);
    return it == entries_.end() ? nullptr : &it->second;
}

std::optional<std::vector<uint8_t>> ArchiveSource::read(const std::string& name) const {
    const Entry* entry = find(name);
    if (!entry) return std::nullopt;
    std::string why = refusal(*entry);
    if (!why.empty()) return damaged(name, why);
    std::vector<uint8_t> bytes = readEntry(*entry, why);
    if (!why.empty()) return damaged(name, why);
    return bytes;
}

std::nullopt_t ArchiveSource::damaged(const std::string& name, const std::string& why) const {
    bool first = false;
    {
        std::lock_guard lock(reportedLock_);
        first = reported_.insert(name).second;
    }
    if (first)
        log("assets: \"%s\" in the archive \"%s\" cannot be read (%s); it counts as missing", name.c_str(),
            path_.c_str(), why.c_str());
    return std::nullopt;
}

}  // namespace

std::shared_ptr<const AssetSource> AssetSource::archive(const std::string& archivePath,
                                                        const std::string& innerFolder, std::string& error,
                                                        ArchiveLimits limits) {
    std::string folder = innerFolder;
    while (!folder.empty() && folder.front() == '/') folder.erase(0, 1);
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    auto source = std::make_shared<ArchiveSource>(
        archivePath, folder.empty() ? archivePath : archivePath + "/" + folder, limits);
    error.clear();
    source->open(folder, error);
    return source;
}

}  // namespace eng
