// Fuzzes reading assets from a package archive: whatever the bytes, opening the archive and
// reading every entry under "assets/" may neither crash nor allocate past the entry limit, and
// a read hands back exactly what the entry declares.
#include <unistd.h>
#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "engine/base/Log.hpp"
#include "engine/resources/AssetSource.hpp"

namespace eng {
// The archive's lines are of no interest here.
void log(const char*, ...) {}
}  // namespace eng

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

// libzip opens packages from files: each input becomes the same file.
const std::string& archivePath() {
    static const std::string path = [] {
        char name[] = "/tmp/archive-fuzz-XXXXXX";
        const int fd = mkstemp(name);
        check(fd >= 0);
        close(fd);
        return std::string(name);
    }();
    return path;
}

// The entry names under "assets/" and their declared sizes, as libzip lists them.
std::vector<std::pair<std::string, uint64_t>> listed(const uint8_t* data, size_t size) {
    std::vector<std::pair<std::string, uint64_t>> names;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(data, size, 0, &error);
    zip_t* zip = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (!zip) {
        if (source) zip_source_free(source);
        zip_error_fini(&error);
        return names;
    }
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count && names.size() < 64; ++i) {
        zip_stat_t st;
        if (zip_stat_index(zip, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) continue;
        const std::string name = st.name;
        if (name.rfind("assets/", 0) == 0) names.emplace_back(name.substr(7), st.size);
    }
    zip_discard(zip);
    zip_error_fini(&error);
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* f = std::fopen(archivePath().c_str(), "wb");
    check(f && std::fwrite(data, 1, size, f) == size && std::fclose(f) == 0);
    eng::ArchiveLimits limits;
    limits.maxEntryBytes = 1 << 20;
    limits.ratioFreeBytes = 4096;
    std::string error;
    auto assets = eng::AssetSource::archive(archivePath(), "assets", error, limits);
    check(assets != nullptr);
    std::set<std::string> seen;
    for (const auto& [name, declared] : listed(data, size)) {
        auto bytes = assets->read(name);
        if (bytes) check(bytes->size() <= limits.maxEntryBytes);
        // A plain name stands for its own entry (the first of that name): its declared size.
        const bool plain = name.find("..") == std::string::npos && name.rfind('/', 0) != 0;
        if (bytes && plain && seen.insert(name).second) check(bytes->size() == declared);
        check(!bytes || assets->exists(name));
    }
    return 0;
}
