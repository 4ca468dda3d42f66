// The conversion core run in memory, for the tests, the fuzz target and the
// benchmarks: drains that keep or count every byte, and the outcome of a run.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "converter/converter.hpp"
#include "editions/parse_failure.hpp"

namespace ravlin::testing {

class MemoryDrain final : public converter::Drain {
 public:
  void drain(std::span<const std::uint8_t> bytes) override {
    written.insert(written.end(), bytes.begin(), bytes.end());
  }
  std::vector<std::uint8_t> written;
};

// A drain that only counts the bytes, for conversions too large to keep.
class CountingDrain final : public converter::Drain {
 public:
  void drain(std::span<const std::uint8_t> bytes) override { written += bytes.size(); }
  std::size_t written = 0;
};

// Runs feed(converter) and gathers what came of it into a Result (with
// output, console, ended and reads): the bytes that reached the drain, the
// parse-error message if one stopped it, and the converter's stop state.
template <typename Result, typename Feed>
Result outcome_of(converter::Converter& converter, converter::ByteSink& sink, MemoryDrain& drain,
                  Feed feed) {
  Result result;
  try {
    feed(converter);
  } catch (const converter::ParseError& error) {
    result.console = editions::parse_failure_console_text(error);
  }
  sink.flush();
  result.output = std::move(drain.written);
  result.ended = converter.ended();
  result.reads = converter.reads();
  return result;
}

// What the lenient rules dropped: a line "kind xcount" a kind, in the
// order first met.
inline std::string dropped_lines(const converter::DroppedTally& tally) {
  std::string lines;
  for (const converter::DroppedSequences& kind : tally.kinds()) {
    lines += kind.kind + " x" + std::to_string(kind.count) + "\n";
  }
  return lines;
}

}  // namespace ravlin::testing
