// What a screen shows: an 80-column grid of cells that grows downwards.
// Both terminals, the BBS one and the ANSI one, fill this type.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "converter/attribute_colours.hpp"

namespace ravlin::screens {

// One character cell: a code page 437 byte and the colours it is shown in.
struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t foreground = converter::colour::white;
  std::uint8_t background = converter::colour::black;
  bool blink = false;

  bool operator==(const Cell&) const = default;
};

// 0x00, blank and 0xFF show no glyph.
inline bool is_blank_glyph(std::uint8_t character) {
  return character == 0x00 || character == ' ' || character == 0xFF;
}

// What an empty screen shows: nothing on black.
inline bool is_blank_on_black(const Cell& cell) {
  return is_blank_glyph(cell.character) && cell.background == converter::colour::black;
}

struct Position {
  std::size_t row = 0;  // from 0 at the top
  std::size_t column = 0;

  bool operator==(const Position&) const = default;
};

// 80 columns; rows are added as the cursor goes down, up to max_rows.
// A move below the last row it may have stops on that row and marks the
// screen as overflowed: the terminals draw nothing more on it, and a
// comparison says it was cut short.
class Screen {
 public:
  static constexpr std::size_t width = 80;
  static constexpr std::size_t max_rows = 10000;

  Screen() : cells_(width) {}  // one row, blank on black

  std::size_t rows() const { return rows_; }
  const Cell& at(std::size_t row, std::size_t column) const { return cells_[row * width + column]; }
  Cell& at(std::size_t row, std::size_t column) { return cells_[row * width + column]; }
  std::span<const Cell> row(std::size_t row) const {
    return std::span<const Cell>(cells_).subspan(row * width, width);
  }

  // Adds blank rows until row exists; a row past max_rows stops at the
  // last one. Returns the row that now exists.
  std::size_t reach(std::size_t row) { return row < rows_ ? row : add_rows(row); }
  bool overflowed() const { return overflowed_; }

  Position cursor;

 private:
  std::size_t add_rows(std::size_t row);

  std::vector<Cell> cells_;
  std::size_t rows_ = 1;
  bool overflowed_ = false;
};

}  // namespace ravlin::screens
