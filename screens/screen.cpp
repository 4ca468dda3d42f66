#include "screens/screen.hpp"

#include <algorithm>

namespace ravlin::screens {

namespace {
// The first room made for blanks; it doubles as the screen grows.
constexpr std::size_t first_fill_rows = 64;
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

void Screen::fill_rows(std::size_t first, std::size_t end, const Cell& cell) {
  end = std::min(end, rows_);
  if (first >= end) return;
  if (end - first == 1) {  // a row costs no more written at once
    Cell* const cells = settled(first);
    std::fill(cells, cells + width, cell);
    cells_filled_ += width;
    return;
  }
  if (blanks_.capacity() == 0) blanks_.reset(std::max(rows_, first_fill_rows));
  blanks_.give(first, end, {++generation_, cell});
}

void Screen::move_rows(std::size_t first, std::size_t end, std::size_t to) {
  end = std::min(end, first + (rows_ - std::min(to, rows_)));  // what lands on the screen
  if (first >= end) return;
  const std::size_t kept_end = std::min(end, rows_);  // rows beyond come in blank
  for (std::size_t row = first; row < kept_end; ++row) settled(row);
  const auto cell_of = [&](std::size_t row) {
    return cells_.begin() + static_cast<long>(row * width);
  };
  if (first < kept_end) {
    if (to <= first) {
      std::copy(cell_of(first), cell_of(kept_end), cell_of(to));
    } else {
      std::copy_backward(cell_of(first), cell_of(kept_end), cell_of(to + kept_end - first));
    }
  }
  const std::size_t moved_end = to + (end - first);
  std::fill(cell_of(to + (kept_end - std::min(kept_end, first))), cell_of(moved_end), Cell{});
  std::fill(blanked_at_.begin() + static_cast<long>(to),
            blanked_at_.begin() + static_cast<long>(moved_end), generation_);
}

Cell* Screen::settled(std::size_t row) const {
  Cell* const cells = &cells_[row * width];
  std::uint64_t& held = blanked_at_[row];
  if (held == generation_) return cells;
  const RowBlanks::Blank& owed = blanks_.latest(row);
  if (owed.generation > held) {
    std::fill(cells, cells + width, owed.cell);
    cells_filled_ += width;
  }
  held = generation_;
  return cells;
}

void Screen::settle_every_row() const {
  for (std::size_t row = 0; row < rows_; ++row) settled(row);
}

}  // namespace ravlin::screens
