// The SAUCE record that art editors append to a screen.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "hex.hpp"

namespace ravlin::testing {

// Bit 0 of the record's flags byte: the screen wants bright backgrounds
// where a terminal would blink.
inline constexpr std::uint8_t sauce_bright_backgrounds = 0x01;

// A SAUCE record: "SAUCE00", then fields up to the comment-line count at
// offset 104 and the flags byte at 105, 128 bytes in all.
inline Bytes sauce_record(std::uint8_t comment_lines = 0, std::uint8_t flags = 0) {
  constexpr std::string_view id = "SAUCE00";
  Bytes record(128, 0x00);
  std::ranges::copy(id, record.begin());
  std::fill(record.begin() + id.size(), record.begin() + 104, ' ');
  record[104] = comment_lines;
  record[105] = flags;
  return record;
}

}  // namespace ravlin::testing
