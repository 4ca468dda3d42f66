#include "screens/screen.hpp"

namespace ravlin::screens {

std::size_t Screen::add_rows(std::size_t row) {
  if (row >= max_rows) {
    overflowed_ = true;
    row = max_rows - 1;
  }
  if (row >= rows_) {
    rows_ = row + 1;
    cells_.resize(rows_ * width);
  }
  return row;
}

}  // namespace ravlin::screens
