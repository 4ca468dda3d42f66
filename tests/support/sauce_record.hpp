// The SAUCE record that art editors append to a screen.
#pragma once

#include <cstdint>

#include "hex.hpp"

namespace ravlin::testing {

// Bit 0 of the record's flags byte: the screen wants bright backgrounds
// where a terminal would blink.
inline constexpr std::uint8_t sauce_bright_backgrounds = 0x01;

// A SAUCE record: "SAUCE00", then fields up to the comment-line count at
// offset 104 and the flags byte at 105, 128 bytes in all.
inline Bytes sauce_record(std::uint8_t comment_lines = 0, std::uint8_t flags = 0) {
  Bytes record = from_text("SAUCE00") + repeated(' ', 97);
  record.push_back(comment_lines);
  record.push_back(flags);
  record.resize(128, 0x00);
  return record;
}

}  // namespace ravlin::testing
