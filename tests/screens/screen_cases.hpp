// Expected screens written as text: each row's characters, the rest of the
// row blank, and helpers to check a drawn screen against them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "case_label.hpp"
#include "hex.hpp"
#include "screens/bbs_terminal.hpp"

namespace ravlin::testing {

// The characters of every row of screen, blanks at the end left out.
inline std::vector<std::string> screen_text(const screens::Screen& screen) {
  std::vector<std::string> rows;
  for (std::size_t row = 0; row < screen.rows(); ++row) {
    std::string text;
    for (const screens::Cell& cell : screen.row(row)) text += static_cast<char>(cell.character);
    text.erase(text.find_last_not_of(' ') + 1);
    rows.push_back(text);
  }
  return rows;
}

// count copies of character, as a row's text.
inline std::string times(std::size_t count, char character) {
  return std::string(count, character);
}

// Rows text, then count empty rows.
inline std::vector<std::string> with_empty_rows(std::vector<std::string> rows, std::size_t count) {
  rows.insert(rows.end(), count, "");
  return rows;
}

// The rows of a, then those of b.
inline std::vector<std::string> joined(std::vector<std::string> a,
                                       const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Feeds input to a terminal piece bytes at a time (0: all at once), then
// tells it the input has ended.
template <typename Terminal>
void feed_in_pieces(Terminal& terminal, std::span<const std::uint8_t> input, std::size_t piece) {
  const std::size_t step = piece == 0 ? std::max<std::size_t>(input.size(), 1) : piece;
  while (!input.empty()) {
    const std::size_t take = std::min(step, input.size());
    terminal.feed(input.first(take));
    input = input.subspan(take);
  }
  terminal.finish();
}

}  // namespace ravlin::testing
