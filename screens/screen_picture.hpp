// A screen as a picture: each cell in the VGA font's 8 by 16 glyph, in the
// sixteen PC colours, 640 pixels wide. The picture is drawn a pixel row at
// a time, so that a tall screen never needs all its pixels at once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "screens/screen.hpp"
#include "screens/vga_font.hpp"
#include "screens/vga_palette.hpp"

namespace ravlin::screens {

// The colours a picture's pixels take: the sixteen PC colours in attribute
// order, then the colour that outlines marked cells, which is none of them.
inline constexpr std::uint8_t mark_colour = 16;
inline constexpr std::array<Rgb, 17> picture_palette = [] {
  std::array<Rgb, 17> palette{};
  for (std::size_t index = 0; index < vga_palette.size(); ++index) {
    palette[index] = vga_palette[index];
  }
  palette[mark_colour] = {0xFF, 0x80, 0x00};
  return palette;
}();

struct PictureSettings {
  // Blink shown as the bright form of the background, as art drawn for
  // bright backgrounds (iCE colours) expects; otherwise a blinking cell
  // shows its glyph in its colours.
  bool ice_colours = false;
  // The rows drawn; 0 for the rows that show something.
  std::size_t rows = 0;
  // Cells outlined in mark_colour, Screen::width a row from the top; a
  // cell past its end is not marked.
  const std::vector<bool>* marked = nullptr;
};

// How many rows of the screen show something: the rows at the end that
// show only blanks on black are left out, but at least one row stays.
std::size_t rows_shown(const Screen& screen, bool ice_colours);

class ScreenPicture {
 public:
  static constexpr std::size_t width = Screen::width * glyph_width;
  using PixelRow = std::span<std::uint8_t, width>;

  ScreenPicture(const Screen& screen, const PictureSettings& settings);

  std::size_t rows() const { return rows_; }
  std::size_t height() const { return rows_ * glyph_height; }
  // Whether any cell may be drawn in mark_colour.
  bool has_marks() const { return settings_.marked != nullptr; }

  // The colours of pixel row y (from 0 at the top) as indexes into
  // picture_palette. Rows below the screen's own are blank on black.
  void draw_row(std::size_t y, PixelRow pixels) const;

 private:
  bool is_marked(std::size_t row, std::size_t column) const;

  const Screen& screen_;
  PictureSettings settings_;
  std::size_t rows_;
};

}  // namespace ravlin::screens
