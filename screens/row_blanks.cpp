/*
 * Records blanks over ranges of rows by overwriting tree nodes, so each give needs a higher
 * generation than the last for latest to find it.
 */
#include "screens/row_blanks.hpp"

#include <bit>

namespace ravlin::screens {

void RowBlanks::reset(std::size_t capacity) {
  leaves_ = capacity == 0 ? 0 : std::bit_ceil(capacity);
  nodes_.assign(2 * leaves_, Blank{});
}

void RowBlanks::give(std::size_t first, std::size_t end, const Blank& blank) {
  // With 8 leaves, rows [1, 4) start as 9 and 12: node 9 takes row 1, then node 5 takes rows 2 and
  // 3.
  for (std::size_t low = first + leaves_, high = end + leaves_; low < high; low /= 2, high /= 2) {
    if ((low & 1) != 0) nodes_[low++] = blank;
    if ((high & 1) != 0) nodes_[--high] = blank;
  }
}

const RowBlanks::Blank& RowBlanks::latest(std::size_t row) const {
  const Blank* newest = &nodes_[row + leaves_];
  for (std::size_t node = (row + leaves_) / 2; node >= 1; node /= 2) {
    if (nodes_[node].generation > newest->generation) newest = &nodes_[node];
  }
  return *newest;
}

}  // namespace ravlin::screens
