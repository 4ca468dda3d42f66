// Which cells of two screens look different, for marking them on their
// pictures.
#pragma once

#include <cstddef>
#include <vector>

#include "screens/screen.hpp"

namespace ravlin::screens {

// One flag a cell, Screen::width a row, for the first rows rows; a row only
// one screen has is compared with blank on black, as compare_screens does.
std::vector<bool> differing_cells(const Screen& original, const Screen& converted,
                                  std::size_t rows);

}  // namespace ravlin::screens
