/*
 * Measures how much of a byte range is in physical memory by asking the kernel about each page it
 * touches.
 */
#include "engine/resources/PixelBuffer.hpp"

#include <vector>

namespace eng {

size_t residentBytes(const uint8_t* begin, const uint8_t* end) {
    if (end <= begin) return 0;
    const auto page = uintptr_t(sysconf(_SC_PAGESIZE));
    // mincore needs a page-aligned start, so the range grows to whole pages: with 4096-byte pages,
    // bytes 5000 to 9000 become 4096 to 12288.
    const uintptr_t first = uintptr_t(begin) / page * page;
    const uintptr_t last = (uintptr_t(end) + page - 1) / page * page;
    std::vector<unsigned char> pages((last - first) / page);
    if (mincore(reinterpret_cast<void*>(first), last - first, pages.data()) != 0) return 0;
    size_t resident = 0;
    for (const unsigned char p : pages) resident += (p & 1) ? page : 0;
    return resident;
}

}  // namespace eng
