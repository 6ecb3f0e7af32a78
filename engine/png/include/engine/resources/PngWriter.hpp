#pragma once
// Writing pictures as PNG, for the hosts that take screenshots (the desktop player, the driver,
// the tests, the asset tools). Not part of the portable engine: libgame.so writes no pictures.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/resources/Texture.hpp"

namespace eng {

// PNG bytes of an image (8-bit RGBA, no interlacing); empty when the image is empty or its
// pixel buffer does not match its size.
std::vector<uint8_t> encodePng(const Image& image);
// The same written to a file through a temporary and a rename, so a reader never sees half a
// picture; false on failure.
bool saveImagePng(const Image& image, const std::string& fullPath);

}  // namespace eng
