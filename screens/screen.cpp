#include "screens/screen.hpp"

#include <algorithm>

namespace ravlin::screens {

namespace {
// The first room made for blanks; it doubles as the screen grows.
constexpr std::size_t first_blank_rows = 64;
}  // namespace

std::size_t Screen::add_rows(std::size_t row) {
  if (row >= max_rows) {
    overflowed_ = true;
    row = max_rows - 1;
  }
  if (row >= rows_) {
    if (row >= blanks_.capacity() && blanks_.capacity() > 0) {
      // The rows outgrow the room for blanks: each row takes what it is
      // owed, and the room is made again when next needed. The room doubles
      // each time, so this costs each row once on average.
      settle_every_row();
      blanks_.reset(0);
    }
    rows_ = row + 1;
    cells_.resize(rows_ * width);
    blanked_at_.resize(rows_, generation_);
  }
  return row;
}

void Screen::blank_rows(std::size_t first, std::size_t end, const Cell& blank) {
  end = std::min(end, rows_);
  if (first >= end) return;
  if (end - first == 1) {  // a row costs no more written at once
    Cell* const cells = settled(first);
    std::fill(cells, cells + width, blank);
    cells_blanked_ += width;
    return;
  }
  if (blanks_.capacity() == 0) blanks_.reset(std::max(rows_, first_blank_rows));
  blanks_.give(first, end, {++generation_, blank});
}

Cell* Screen::settled(std::size_t row) const {
  Cell* const cells = &cells_[row * width];
  std::uint64_t& held = blanked_at_[row];
  if (held == generation_) return cells;
  const RowBlanks::Blank& owed = blanks_.latest(row);
  if (owed.generation > held) {
    std::fill(cells, cells + width, owed.cell);
    cells_blanked_ += width;
  }
  held = generation_;
  return cells;
}

void Screen::settle_every_row() const {
  for (std::size_t row = 0; row < rows_; ++row) settled(row);
}

}  // namespace ravlin::screens
