#pragma once
// The memory of decoded pictures. Large pixel arrays are mapped from the system on their own
// and unmapped when freed, so a freed picture gives its memory back at once: the C library's
// allocator would otherwise raise its mapping threshold after the first large free and keep
// later pictures in its heap, which it rarely returns (resident memory then grows with every
// screen visited). Small ones come from the ordinary heap.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

namespace eng {

template <class T>
struct PixelAllocator {
    using value_type = T;
    // Arrays from this size on are mapped on their own (a picture of 256 x 256 and more).
    static constexpr size_t kMappedBytes = 256 * 1024;

    PixelAllocator() = default;
    template <class U>
    PixelAllocator(const PixelAllocator<U>&) {}

    T* allocate(size_t n) {
        const size_t bytes = n * sizeof(T);
        if (bytes >= kMappedBytes) {
            void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED) throw std::bad_alloc();
            return static_cast<T*>(p);
        }
        if (void* p = std::malloc(bytes ? bytes : 1)) return static_cast<T*>(p);
        throw std::bad_alloc();
    }
    void deallocate(T* p, size_t n) {
        const size_t bytes = n * sizeof(T);
        if (bytes >= kMappedBytes)
            munmap(p, bytes);
        else
            std::free(p);
    }
    // Growing a buffer leaves the new elements as they are (mapped memory is zero already, and
    // a decoder writes every pixel): no pass over the whole picture before the decode.
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <class U>
    bool operator==(const PixelAllocator<U>&) const {
        return true;
    }
};

// RGBA bytes of a picture.
using PixelBuffer = std::vector<uint8_t, PixelAllocator<uint8_t>>;

// Gives the whole pages inside [begin, end) back to the system, once what they held is copied
// elsewhere (a picture's rows uploaded): their memory is freed at once, and a page touched again
// reads as zero. A page partly outside the range is kept, so memory beside it is never lost.
// Only for private memory of this process (mapped or from the heap). Answers where the pages
// given back end (`begin` when there was no whole page).
inline const uint8_t* giveBackPages(const uint8_t* begin, const uint8_t* end) {
    const auto page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t first = (uintptr_t(begin) + page - 1) / page * page;
    const uintptr_t last = uintptr_t(end) / page * page;
    if (last <= first) return begin;
    madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
    return reinterpret_cast<const uint8_t*>(last);
}

// The bytes of [begin, end) resident in memory now, counted in whole pages (those the range
// touches): what a picture's pixels or a texture's copy of them cost at this moment.
size_t residentBytes(const uint8_t* begin, const uint8_t* end);

}  // namespace eng
