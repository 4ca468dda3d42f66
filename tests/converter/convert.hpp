// Runs the conversion core in memory.
#pragma once

#include <span>
#include <string>

#include "converter/converter.hpp"
#include "hex.hpp"
#include "in_memory.hpp"

namespace ravlin::testing {

struct Conversion {
  Bytes output;         // what the BBS file would hold
  std::string console;  // the parse-error message, if any
  bool ended = false;   // the end-of-input byte was met
  std::uint64_t reads = 0;
  std::string dropped;  // by the lenient rules: dropped_lines()
};

// Converts input as one whole file would be; pieces of piece bytes at a time
// when piece is not zero.
inline Conversion convert(const converter::EditionProfile& profile, const Bytes& input,
                          std::size_t piece = 0) {
  MemoryDrain drain;
  converter::ByteSink sink(drain, 64);  // small, so the sink's own flushing is exercised too
  converter::Converter converter(profile, sink);
  auto result = outcome_of<Conversion>(converter, sink, drain,
                                       [&input, piece](converter::Converter& running) {
                                         std::span<const std::uint8_t> rest(input);
                                         const std::size_t step = piece == 0 ? rest.size() : piece;
                                         bool more = true;
                                         while (more && !rest.empty()) {
                                           const std::size_t take = std::min(step, rest.size());
                                           more = running.feed(rest.first(take));
                                           rest = rest.subspan(take);
                                         }
                                         if (more) running.finish();
                                       });
  result.dropped = dropped_lines(converter.dropped());
  return result;
}

}  // namespace ravlin::testing
