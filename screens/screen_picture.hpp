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

struct PictureSettings {
  // Blink shown as the bright form of the background, as art drawn for
  // bright backgrounds (iCE colours) expects; otherwise a blinking cell
  // shows its glyph in its colours.
  bool ice_colours = false;
  // The rows drawn; 0 for the rows that show something.
  std::size_t rows = 0;
  // Cells outlined in mark_rgb, Screen::width a row from the top; a cell
  // past its end is not marked.
  const std::vector<bool>* marked = nullptr;
};

// How many rows of the screen show something: the rows at the end that
// show only blanks on black are left out, but at least one row stays.
std::size_t rows_shown(const Screen& screen, bool ice_colours);

class ScreenPicture {
 public:
  static constexpr std::size_t width = Screen::width * glyph_width;
  using PixelRow = std::span<std::uint8_t, width>;
  using PackedRow = std::span<std::uint8_t, width / 2>;
  // The sixteen PC colours in attribute order, and room for the outline's.
  using Palette = std::array<Rgb, 17>;

  ScreenPicture(const Screen& screen, const PictureSettings& settings);

  std::size_t rows() const { return rows_; }
  std::size_t height() const { return rows_ * glyph_height; }

  // The colours the pixels index: the PC colours, the outline's in place of
  // one the picture does not show, or, when it shows all sixteen, after them.
  std::span<const Rgb> palette() const {
    return std::span<const Rgb>(palette_).first(packs() ? 16 : 17);
  }
  // Whether every index fits 4 bits, so that draw_packed_row can be used.
  bool packs() const { return mark_index_ < 16; }

  // The palette indexes of pixel row y (from 0 at the top). Rows below the
  // screen's own are blank on black.
  void draw_row(std::size_t y, PixelRow pixels) const;
  // The same two pixels a byte, the left one in the high four bits; only
  // when packs().
  void draw_packed_row(std::size_t y, PackedRow pixels) const;

 private:
  std::span<const Cell> cells_of(std::size_t row) const;
  bool is_marked(std::size_t row, std::size_t column) const;
  std::uint8_t background_of(const Cell& cell) const;
  std::uint8_t unshown_colour() const;

  const Screen& screen_;
  PictureSettings settings_;
  std::size_t rows_;
  std::uint8_t mark_index_;
  Palette palette_{};
};

}  // namespace ravlin::screens
