#include "screens/screen_picture.hpp"

#include <algorithm>

namespace ravlin::screens {

namespace {

// The background a cell shows: with iCE colours, blink is intensity.
std::uint8_t background_of(const Cell& cell, bool ice_colours) {
  return ice_colours && cell.blink ? cell.background | converter::colour::bright : cell.background;
}

bool shows_nothing(std::span<const Cell> row, bool ice_colours) {
  return std::ranges::all_of(row, [ice_colours](const Cell& cell) {
    return is_blank_glyph(cell.character) &&
           background_of(cell, ice_colours) == converter::colour::black;
  });
}

}  // namespace

std::size_t rows_shown(const Screen& screen, bool ice_colours) {
  std::size_t rows = screen.rows();
  while (rows > 1 && shows_nothing(screen.row(rows - 1), ice_colours)) --rows;
  return rows;
}

ScreenPicture::ScreenPicture(const Screen& screen, const PictureSettings& settings)
    : screen_(screen),
      settings_(settings),
      rows_(settings.rows > 0 ? settings.rows : rows_shown(screen, settings.ice_colours)) {}

bool ScreenPicture::is_marked(std::size_t row, std::size_t column) const {
  if (settings_.marked == nullptr) return false;
  const std::size_t index = row * Screen::width + column;
  return index < settings_.marked->size() && (*settings_.marked)[index];
}

void ScreenPicture::draw_row(std::size_t y, PixelRow pixels) const {
  const std::size_t row = y / glyph_height;
  const std::size_t line = y % glyph_height;
  const bool edge_line = line == 0 || line == glyph_height - 1;
  const Cell blank{};
  for (std::size_t column = 0; column < Screen::width; ++column) {
    const Cell& cell = row < screen_.rows() ? screen_.at(row, column) : blank;
    const std::uint8_t background = background_of(cell, settings_.ice_colours);
    const std::uint8_t bits = vga_glyph(cell.character)[line];
    const std::span<std::uint8_t> out = pixels.subspan(column * glyph_width, glyph_width);
    for (std::size_t x = 0; x < glyph_width; ++x) {
      out[x] = (bits & (0x80U >> x)) != 0 ? cell.foreground : background;
    }
    if (is_marked(row, column)) {
      if (edge_line) {
        std::fill(out.begin(), out.end(), mark_colour);
      } else {
        out.front() = mark_colour;
        out.back() = mark_colour;
      }
    }
  }
}

}  // namespace ravlin::screens
