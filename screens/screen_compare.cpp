/*
 * Compares two screens cell by cell and puts the result into words. verify_conversion draws both
 * inputs and passes them to compare_screens, which tests pairs with look_the_same and counts apart
 * those that differ only by a bright background. describe_first_difference then reports the one
 * cell kept from that pass.
 */
#include "screens/screen_compare.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "screens/ansi_terminal.hpp"
#include "screens/cp437.hpp"

namespace ravlin::screens {

namespace {

// Indexed by attribute colour; adding 8 gives the bright form, so 4 is red and 12 bright red.
constexpr std::array<std::string_view, 16> colour_names = {
    "black",      "blue",           "green",         "cyan",        "red",          "magenta",
    "yellow",     "white",          "dark grey",     "bright blue", "bright green", "bright cyan",
    "bright red", "bright magenta", "bright yellow", "bright white"};

const Cell nothing_drawn{};

// The original's background is bright, and drawn is the original with its
// dark form.
bool shows_dark_form(const Cell& original, const Cell& drawn) {
  // Glyph, foreground and blink must still match once the background is darkened, so a cell with a
  // second difference is not counted as unshowable.
  if ((original.background & converter::colour::bright) == 0) return false;
  Cell dark = original;
  dark.background &= static_cast<std::uint8_t>(~converter::colour::bright);
  return look_the_same(dark, drawn);
}

}  // namespace

bool look_the_same(const Cell& a, const Cell& b) {
  // A blank against a visible glyph falls through to the full comparison, where the characters
  // differ.
  if (is_blank_glyph(a.character) && is_blank_glyph(b.character))
    return a.background == b.background;
  return a == b;
}

ScreenDifference compare_screens(const Screen& original, const Screen& converted) {
  ScreenDifference difference;
  difference.too_tall = original.overflowed() || converted.overflowed();
  const std::size_t rows = std::max(original.rows(), converted.rows());
  for (std::size_t row = 0; row < rows; ++row) {
    // Cell equality is stricter than look_the_same, so a row that fails here may still turn out to
    // have no differences.
    if (row < original.rows() && row < converted.rows() &&
        std::ranges::equal(original.row(row), converted.row(row))) {
      continue;  // the same cells look the same
    }
    for (std::size_t column = 0; column < Screen::width; ++column) {
      const Cell& shown = row < original.rows() ? original.at(row, column) : nothing_drawn;
      const Cell& drawn = row < converted.rows() ? converted.at(row, column) : nothing_drawn;
      if (look_the_same(shown, drawn)) continue;
      const bool unshowable = shows_dark_form(shown, drawn);
      if (unshowable) ++difference.unshowable;
      // The first that differs otherwise is the one to show, if any does.
      const bool first_otherwise = !unshowable && difference.otherwise() == 0;
      // An unshowable cell is kept only until another kind turns up: after one at column 3, cells
      // and unshowable are both 1, so an ordinary difference at column 7 replaces it, and later
      // ones do not.
      if (difference.cells++ == 0 || first_otherwise) {
        difference.first = {row, column};
        difference.original = shown;
        difference.converted = drawn;
      }
    }
  }
  return difference;
}

std::string describe_cell(const Cell& cell) {
  const std::string background(colour_names[cell.background & 0x0F]);
  // Foreground and blink are left out, as look_the_same ignores them between blanks.
  if (is_blank_glyph(cell.character)) return "blank on " + background;
  std::string text = "'";
  text += cp437_utf8(cell.character);
  text += "' ";
  text += colour_names[cell.foreground & 0x0F];
  text += " on " + background;
  if (cell.blink) text += ", blinking";
  return text;
}

std::string describe_first_difference(const ScreenDifference& difference) {
  std::string text;
  if (!difference.same()) {
    text = "row " + std::to_string(difference.first.row + 1) + ", column " +
           std::to_string(difference.first.column + 1) + ": original " +
           describe_cell(difference.original) + ", converted " +
           describe_cell(difference.converted);
  }
  // This stands alone when the compared cells match, so the text is empty only if neither screen
  // overflowed either.
  if (difference.too_tall) {
    if (!text.empty()) text += "; ";
    text += "taller than " + std::to_string(Screen::max_rows) + " rows, the rest not compared";
  }
  return text;
}

ScreenDifference verify_conversion(std::span<const std::uint8_t> gbs,
                                   std::span<const std::uint8_t> bbs) {
  return compare_screens(draw_ansi(gbs), draw_bbs(bbs));
}

}  // namespace ravlin::screens
