// A screen's picture as a PNG file (libpng): indexes into vga_palette at 4
// bits a pixel, without filters, which suits few colours best. Also the
// outlines of marked cells alone, at 1 bit a pixel, to lay over a picture.
#pragma once

#include <cstdint>
#include <vector>

#include "screens/screen_picture.hpp"

namespace ravlin::screens {

// The PNG file's bytes. Throws std::runtime_error when libpng fails
// (memory), with its message.
std::vector<std::uint8_t> encode_png(const ScreenPicture& picture);

// A PNG of the size of a picture of rows rows, transparent but for the
// outlines of the marked cells (draw_outline_row) in mark_rgb. Throws as
// encode_png.
std::vector<std::uint8_t> encode_outline_png(const std::vector<bool>& marked, std::size_t rows);

}  // namespace ravlin::screens
