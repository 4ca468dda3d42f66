// What a screen shows: an 80-column grid of cells that grows downwards.
// Both terminals, the BBS one and the ANSI one, fill this type.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "screens/cell.hpp"
#include "screens/row_blanks.hpp"

namespace ravlin::screens {

struct Position {
  std::size_t row = 0;  // from 0 at the top
  std::size_t column = 0;

  bool operator==(const Position&) const = default;
};

// 80 columns; rows are added as the cursor goes down, up to max_rows.
// A move below the last row it may have stops on that row and marks the
// screen as overflowed: the terminals draw nothing more on it, and a
// comparison says it was cut short.
//
// Filling rows with one cell (a clear) costs the same however many rows it
// fills: a row takes the cell when it is next read or written. Reading a screen may
// therefore write into it, so one screen is not read from two threads at
// once.
class Screen {
 public:
  static constexpr std::size_t width = 80;
  static constexpr std::size_t max_rows = 10000;

  Screen() : cells_(width), blanked_at_(1) {}  // one row, blank on black

  std::size_t rows() const { return rows_; }
  const Cell& at(std::size_t row, std::size_t column) const { return settled(row)[column]; }
  Cell& at(std::size_t row, std::size_t column) { return settled(row)[column]; }
  std::span<const Cell> row(std::size_t row) const {
    return std::span<const Cell>(settled(row), width);
  }

  // Every cell of the rows from first up to end, as far as the screen has
  // them, becomes cell. Rows added later start blank on black.
  void fill_rows(std::size_t first, std::size_t end, const Cell& cell);
  // The cells filling has written so far: what clears cost, which stays
  // within a row's cells per row the screen has and per fill.
  std::size_t cells_filled() const { return cells_filled_; }

  // Rows from first up to end are copied to the rows from to on, as far as
  // the screen has those; rows the screen has not are blank on black.
  void move_rows(std::size_t first, std::size_t end, std::size_t to);

  // Adds blank rows until row exists; a row past max_rows stops at the
  // last one. Returns the row that now exists.
  std::size_t reach(std::size_t row) { return row < rows_ ? row : add_rows(row); }
  bool overflowed() const { return overflowed_; }

  Position cursor;

 private:
  std::size_t add_rows(std::size_t row);
  // The first cell of row, once the row holds the latest fill it was given.
  Cell* settled(std::size_t row) const;
  void settle_every_row() const;

  // Rows' cells and, for each row, the fill generation it holds.
  mutable std::vector<Cell> cells_;
  mutable std::vector<std::uint64_t> blanked_at_;
  mutable std::size_t cells_filled_ = 0;
  RowBlanks blanks_;              // fills given and not yet taken
  std::uint64_t generation_ = 0;  // fill_rows calls that used blanks_
  std::size_t rows_ = 1;
  bool overflowed_ = false;
};

}  // namespace ravlin::screens
