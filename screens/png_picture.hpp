// A screen's picture as a PNG file (libpng): 8-bit indexes into
// picture_palette, without filters, which suits few colours best.
#pragma once

#include <cstdint>
#include <vector>

#include "screens/screen_picture.hpp"

namespace ravlin::screens {

// The PNG file's bytes. Throws std::runtime_error when libpng fails
// (memory), with its message.
std::vector<std::uint8_t> encode_png(const ScreenPicture& picture);

}  // namespace ravlin::screens
