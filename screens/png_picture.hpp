// A screen's picture as a PNG file (libpng): indexes into the picture's palette,
// 4 bits a pixel when they fit and 8 otherwise, without filters,
// which suits few colours best.
#pragma once

#include <cstdint>
#include <vector>

#include "screens/screen_picture.hpp"

namespace ravlin::screens {

// The PNG file's bytes. Throws std::runtime_error when libpng fails
// (memory), with its message.
std::vector<std::uint8_t> encode_png(const ScreenPicture& picture);

}  // namespace ravlin::screens
