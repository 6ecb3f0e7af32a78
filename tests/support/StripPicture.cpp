/*
 * Paints an RGBA picture whose red follows the column and whose green and blue together identify
 * the row.
 */
#include "support/StripPicture.hpp"

namespace pbtest {

eng::Image stripPicture() {
    eng::Image image;
    image.width = kStripPictureWidth;
    image.height = kStripPictureHeight;
    image.rgba.resize(size_t(image.width) * size_t(image.height) * 4);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            uint8_t* p = &image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
            p[0] = uint8_t(x / 4);
            p[1] = uint8_t(y);
            // Green wraps after 256 rows, so blue tells row 256 from row 0.
            p[2] = uint8_t(y < 256 ? 40 : 200);
            p[3] = 255;
        }
    image.rgba[(size_t(290) * size_t(image.width) + 700) * 4 + 3] = 128;
    return image;
}

}  // namespace pbtest
