/*
 * Flags, row by row, the cells that look different on two screens, using the same look_the_same
 * test as compare_screens.
 */
#include "screens/cell_differences.hpp"

#include "screens/screen_compare.hpp"

namespace ravlin::screens {

std::vector<bool> differing_cells(const Screen& original, const Screen& converted,
                                  std::size_t rows) {
  std::vector<bool> differ(rows * Screen::width);
  const Cell blank{};
  for (std::size_t row = 0; row < rows; ++row) {
    for (std::size_t column = 0; column < Screen::width; ++column) {
      const Cell& a = row < original.rows() ? original.at(row, column) : blank;
      const Cell& b = row < converted.rows() ? converted.at(row, column) : blank;
      // Row 2, column 5 is flag 2 * 80 + 5 = 165.
      differ[row * Screen::width + column] = !look_the_same(a, b);
    }
  }
  return differ;
}

}  // namespace ravlin::screens
