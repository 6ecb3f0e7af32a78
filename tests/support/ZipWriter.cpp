/*
 * Builds a zip archive in memory and puts bytes into files. zipArchive walks the entries once,
 * appending each local header and its data to the output while collecting the matching directory
 * records in a second buffer, which is joined on at the end. Values set in an entry's optional
 * fields go into both headers in place of the computed ones, and the data itself stays as it is.
 * folderEntries produces input for writeZip from a directory tree.
 */
#include "support/ZipWriter.hpp"

#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace pbtest {

namespace {

// Low byte first, as zip requires; bits above 16 are dropped. 0x0314 becomes 14 03.
void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

// Low half first, so 0x04034b50 comes out as 50 4b 03 04.
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

std::vector<uint8_t> rawDeflate(const std::vector<uint8_t>& data) {
    z_stream z{};
    // The negative window size asks zlib for a bare deflate stream, the form a zip entry holds.
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);  // no zlib header
    // deflateBound gives the worst-case size, so a single deflate call with Z_FINISH has room for
    // the whole stream.
    std::vector<uint8_t> out(deflateBound(&z, uLong(data.size())));
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = uInt(data.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

}  // namespace

std::vector<uint8_t> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

std::vector<uint8_t> zipArchive(const std::vector<ZipEntry>& entries) {
    std::vector<uint8_t> out, directory;
    for (const ZipEntry& e : entries) {
        const std::vector<uint8_t> stored = e.deflate ? rawDeflate(e.data) : e.data;
        // The checksum and size cover the inflated content, even when the entry is deflated.
        const uint32_t crc = e.crc.value_or(uint32_t(::crc32(0, e.data.data(), uInt(e.data.size()))));
        const uint32_t size = e.size.value_or(uint32_t(e.data.size()));
        const uint32_t compressed = e.compressedSize.value_or(uint32_t(stored.size()));
        const uint16_t method = e.method.value_or(e.deflate ? 8 : 0);
        const uint16_t flags = e.flags.value_or(0x0800);  // the name is UTF-8
        // Taken before the local header is appended, since the directory record must point at that
        // header's first byte.
        const uint32_t offset = uint32_t(out.size());
        // Both headers share this run of fields, so an overridden value reads the same in each.
        auto common = [&](std::vector<uint8_t>& to) {
            put16(to, 20);  // version needed
            put16(to, flags);
            put16(to, method);
            put16(to, 0);       // time
            // Year since 1980, month and day are packed as 45 << 9 | 1 << 5 | 1 = 0x5A21.
            put16(to, 0x5A21);  // date: 2025-01-01
            put32(to, crc);
            put32(to, compressed);
            put32(to, size);
            put16(to, uint32_t(e.name.size()));
            put16(to, 0);  // extra field
        };
        put32(out, 0x04034b50);
        common(out);
        out.insert(out.end(), e.name.begin(), e.name.end());
        out.insert(out.end(), stored.begin(), stored.end());

        put32(directory, 0x02014b50);
        put16(directory, 0x0314);  // made by: Unix
        common(directory);
        put16(directory, 0);  // comment
        put16(directory, 0);  // disk
        put16(directory, 0);  // internal attributes
        put32(directory, 0);  // external attributes
        put32(directory, offset);
        directory.insert(directory.end(), e.name.begin(), e.name.end());
    }
    const uint32_t directoryAt = uint32_t(out.size());
    out.insert(out.end(), directory.begin(), directory.end());
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, uint32_t(entries.size()));
    // The count appears twice: entries on this disk, then entries in total.
    put16(out, uint32_t(entries.size()));
    put32(out, uint32_t(directory.size()));
    put32(out, directoryAt);
    put16(out, 0);  // comment
    return out;
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the function returns.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void writeZip(const std::string& path, const std::vector<ZipEntry>& entries) {
    writeBytes(path, zipArchive(entries));
}

// Entries come in the order the directory iterator yields them, which the standard leaves
// unspecified.
std::vector<ZipEntry> folderEntries(const std::string& dir, const std::string& prefix) {
    namespace fs = std::filesystem;
    std::vector<ZipEntry> entries;
    for (const auto& file : fs::recursive_directory_iterator(dir)) {
        if (!file.is_regular_file()) continue;
        std::ifstream in(file.path(), std::ios::binary);
        ZipEntry entry;
        // The prefix is joined without a separator, so it must bring its own slash; generic_string
        // keeps forward slashes on each platform.
        entry.name = prefix + fs::relative(file.path(), dir).generic_string();
        entry.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace pbtest
