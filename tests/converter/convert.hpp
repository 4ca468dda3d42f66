// Runs the conversion core in memory, for the core's tables.
#pragma once

#include <cstddef>

#include "converter/converter.hpp"
#include "hex.hpp"
#include "in_memory.hpp"

namespace ravlin::testing {

// Converts input as one whole file would be; pieces of piece bytes at a time
// when piece is not zero.
inline Conversion convert(const converter::EditionProfile& profile, const Bytes& input,
                          std::size_t piece = 0,
                          converter::InstructionSet instructions = converter::best_instructions()) {
  // A small sink, so that its own flushing is exercised too.
  constexpr std::size_t sink_capacity = 64;
  return convert_in_memory(profile, input, pieces_of(piece, sink_capacity, instructions));
}

}  // namespace ravlin::testing
