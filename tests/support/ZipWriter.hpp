#pragma once
// Writes zip archives byte by byte, so a test can build a sound archive or one damaged exactly
// where it wants: every value an entry's headers declare can be set apart from its real data.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pbtest {

struct ZipEntry {
    std::string name = {};
    std::vector<uint8_t> data = {};  // the entry's real content
    bool deflate = true;             // else stored
    // What the headers declare, when it should differ from the real data.
    std::optional<uint32_t> crc = {};
    std::optional<uint32_t> size = {};            // inflated
    std::optional<uint16_t> method = {};          // the method number written, whatever was done
    std::optional<uint16_t> flags = {};           // general purpose flags (bit 0: encrypted)
    std::optional<uint32_t> compressedSize = {};  // the size of the data as stored
};

std::vector<uint8_t> bytesOf(const std::string& text);

// A whole archive: local headers with their data, the central directory, its end record.
std::vector<uint8_t> zipArchive(const std::vector<ZipEntry>& entries);
// The same, written to `path`.
void writeZip(const std::string& path, const std::vector<ZipEntry>& entries);
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// Every file under `dir`, as entries under `prefix` ("assets/"), deflated.
std::vector<ZipEntry> folderEntries(const std::string& dir, const std::string& prefix);

}  // namespace pbtest
