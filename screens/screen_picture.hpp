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

// The colour that outlines marked cells, which is none of the sixteen.
inline constexpr Rgb mark_rgb{0xFF, 0x80, 0x00};

// The outlines of marked cells alone, one bit a pixel, one byte a cell: a
// picture to lay over the screen's, so that the screen's keeps 4 bits a
// pixel. marked holds Screen::width cells a row from the top; a cell past
// its end is not marked.
void draw_outline_row(const std::vector<bool>& marked, std::size_t y,
                      std::span<std::uint8_t, Screen::width> bits);

struct PictureSettings {
  // Blink shown as the bright form of the background, as art drawn for
  // bright backgrounds (iCE colours) expects; otherwise a blinking cell
  // shows its glyph in its colours.
  bool ice_colours = false;
  // The rows drawn; 0 for the rows that show something.
  std::size_t rows = 0;
};

// How many rows of the screen show something: the rows at the end that
// show only blanks on black are left out, but at least one row stays.
std::size_t rows_shown(const Screen& screen, bool ice_colours);

class ScreenPicture {
 public:
  static constexpr std::size_t width = Screen::width * glyph_width;
  // Two pixels a byte, the left one in the high four bits.
  using PixelRow = std::span<std::uint8_t, width / 2>;

  ScreenPicture(const Screen& screen, const PictureSettings& settings);

  std::size_t rows() const { return rows_; }
  std::size_t height() const { return rows_ * glyph_height; }

  // The palette indexes of pixel row y (from 0 at the top), into
  // vga_palette. Rows below the screen's own are blank on black.
  void draw_row(std::size_t y, PixelRow pixels) const;

 private:
  std::span<const Cell> cells_of(std::size_t row) const;
  std::uint8_t background_of(const Cell& cell) const;

  const Screen& screen_;
  PictureSettings settings_;
  std::size_t rows_;
};

}  // namespace ravlin::screens
