// A plain, byte-at-a-time model of the whole conversion, written to be read
// rather than to be fast. The core tests and the fuzz target hold the
// converter to it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "converter/profile.hpp"

namespace ravlin::reference {

struct Outcome {
  std::vector<std::uint8_t> output;  // the BBS file
  std::string console;               // the parse-error message, empty when none
  bool ended = false;                // stopped by the end-of-input byte
  std::uint64_t reads = 0;           // reads made, the empty last one included
};

// Converts a whole GBS file the way the program does: one line at a time
// into a zeroed buffer of profile.read_limit bytes.
Outcome convert(const converter::EditionProfile& profile, std::span<const std::uint8_t> file);

}  // namespace ravlin::reference
