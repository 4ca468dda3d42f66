// Whether two screens look the same, cell by cell: for `ravlin convert
// --verify`, the screen an ANSI terminal shows for the input against the
// one a BBS terminal shows for the BBS file written from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "screens/bbs_terminal.hpp"

namespace ravlin::screens {

struct ScreenDifference {
  std::size_t cells = 0;  // cells that look different
  // Of those, the cells that differ only because a BBS terminal has no
  // bright backgrounds: the original's is bright, the conversion shows its
  // dark form.
  std::size_t unshowable = 0;
  // The first of them, row by row, that differs otherwise, or the first
  // of them; and what each screen shows there.
  Position first;
  Cell original;
  Cell converted;
  // A screen reached Screen::max_rows; what went below was not compared.
  bool too_tall = false;

  bool same() const { return cells == 0; }
  std::size_t otherwise() const { return cells - unshowable; }
};

// Two cells look the same when they show the same glyph in the same
// foreground, background and blink; blanks (0x00, 0x20, 0xFF) differ only
// in their background. A row that only one screen has is compared with
// blank on black, which is what a screen shows where nothing was drawn.
bool look_the_same(const Cell& a, const Cell& b);
ScreenDifference compare_screens(const Screen& original, const Screen& converted);

// The first difference written for a report column, with rows and columns
// counted from 1: "row 3, column 12: original 'A' bright white on blue,
// converted 'A' white on blue", and "taller than 10000 rows, the rest not
// compared" when a screen was cut short. Empty when the screens look the
// same.
std::string describe_first_difference(const ScreenDifference& difference);

// A cell in words: "'A' bright white on blue, blinking", "blank on red".
std::string describe_cell(const Cell& cell);

// The check after a conversion: gbs drawn by an ANSI terminal, bbs drawn
// by a BBS terminal, compared.
ScreenDifference verify_conversion(std::span<const std::uint8_t> gbs,
                                   std::span<const std::uint8_t> bbs);

}  // namespace ravlin::screens
