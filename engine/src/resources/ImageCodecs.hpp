#pragma once
// The two picture formats the engine decodes, each with the library made for it: PNG with
// libpng, JPEG with libjpeg(-turbo). decodeImage (Texture.cpp) recognises the format from the
// signature bytes and checks the size the header announces before either decoder runs.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/resources/Texture.hpp"

namespace eng::codec {

// Decodes a whole file into RGBA rows, top row first. A file that ends early, a checksum that
// does not match or data the decoder has to guess past is a failed decode (empty image, with
// `error`), never a partly decoded picture. Both refuse sizes past `maxSide` x `maxSide` or
// `maxPixels` themselves too, whatever the header walk before them found.
Image decodePng(const uint8_t* data, size_t size, uint64_t maxPixels, std::string& error);
Image decodeJpeg(const uint8_t* data, size_t size, uint64_t maxPixels, std::string& error);

}  // namespace eng::codec
