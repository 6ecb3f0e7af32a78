#pragma once
// How the backends fill their copy of a picture: in strips of rows, top to bottom, so a big
// picture can go up over several frames, each strip's decoded rows given back to the system as
// soon as it is copied (the picture and its copy are never both whole in memory).
#include <cstddef>
#include <cstdint>
#include <functional>

namespace eng {

class Texture;

// A strip holds about this many bytes of pixels (at least one row): a few tenths of a
// millisecond of copying, small beside a frame's upload budget.
inline constexpr size_t kUploadStripBytes = 512 * 1024;

// A backend's copy being filled.
struct StripProgress {
    int rows = 0;        // rows copied so far, from the top
    bool opaque = true;  // every pixel copied so far has full alpha
};

// Copies the rows of `texture` from progress.rows on through `put(firstRow, rowCount, pixels)`
// (the pixels of the first of those rows, rows packed): one strip, or all that is left when
// `whole`. The texture gives back the rows of each strip copied, and lets its pixels go once the
// last one is. False, with nothing more copied, when the pixels are not in memory (let go
// meanwhile) or `put` fails: the copy is then unusable and starts again from the file.
bool copyRows(const Texture& texture, StripProgress& progress, bool whole,
              const std::function<bool(int firstRow, int rowCount, const uint8_t* pixels)>& put);

}  // namespace eng
