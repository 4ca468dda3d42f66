// The blanks a screen's rows are owed: which blank each row was last given
// by a clear, and when. A tree over ranges of rows, so that blanking any
// range of rows costs the logarithm of the screen's height, not its rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "screens/cell.hpp"

namespace ravlin::screens {

class RowBlanks {
 public:
  struct Blank {
    std::uint64_t generation = 0;  // 0: never blanked
    Cell cell;
  };

  // Room for rows [0, capacity); none until reset.
  void reset(std::size_t capacity);
  std::size_t capacity() const { return leaves_; }

  // Rows [first, end), within the capacity, are given blank.
  void give(std::size_t first, std::size_t end, const Blank& blank);
  // The latest blank given to row.
  const Blank& latest(std::size_t row) const;

 private:
  // A heap-ordered tree: node 1 covers every row, node n's children are 2n
  // and 2n + 1, and the leaves leaves_ + row. A range is given to the few
  // nodes that cover it, so a row's latest blank is the newest on its way
  // up to the root.
  std::vector<Blank> nodes_;
  std::size_t leaves_ = 0;
};

}  // namespace ravlin::screens
