#pragma once
// A picture that goes up in several strips of rows: 1024 x 301 pixels, so the strips hold 128,
// 128 and 45 rows (an odd height, boundaries inside it). Every row has colours of its own, so a
// row copied to the wrong place shows, and the one translucent pixel lies in the last strip, so
// a copy deciding its blending from the first strips alone shows too.
#include "engine/resources/Texture.hpp"

namespace pbtest {

inline constexpr int kStripPictureWidth = 1024, kStripPictureHeight = 301, kStripPictureStrips = 3;
inline constexpr int kStripPictureRows = 128;  // rows of a whole strip
eng::Image stripPicture();

}  // namespace pbtest
