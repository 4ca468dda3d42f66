// The conversion core run in memory, for the tests, the fuzz target and the
// benchmarks: drains that keep or count every byte, one way of feeding a
// whole input, and what came of it.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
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

// The core's loops are built for both instruction sets; the tables and the
// fuzz targets run each (where the processor lacks the wide one, its
// conversions run the baseline again).
inline constexpr std::array<converter::InstructionSet, 2> instruction_sets = {
    converter::InstructionSet::baseline, converter::InstructionSet::wide};

inline const char* instruction_set_name(converter::InstructionSet instructions) {
  return instructions == converter::InstructionSet::wide ? "wide instructions"
                                                         : "baseline instructions";
}

// How an input is fed: pieces of these sizes in turn, or the whole input
// at once when there are none. A size of 0 feeds an empty piece, then a
// piece of one byte.
struct Feeding {
  std::vector<std::size_t> pieces{};
  std::size_t sink_capacity = converter::ByteSink::default_capacity;
  std::size_t sink_block = 0;  // the sink's block size: none
  converter::InstructionSet instructions = converter::best_instructions();
};

// Pieces of piece bytes each, or the whole input at once when piece is 0.
inline Feeding pieces_of(std::size_t piece, std::size_t sink_capacity,
                         converter::InstructionSet instructions = converter::best_instructions()) {
  Feeding feeding{.pieces = {}, .sink_capacity = sink_capacity, .instructions = instructions};
  if (piece != 0) feeding.pieces.push_back(piece);
  return feeding;
}

// Conversions of whole inputs into a drain, one after another by one
// converter, each fed as the programs feed their reads.
class InMemoryConversion {
 public:
  InMemoryConversion(const converter::EditionProfile& profile, converter::Drain& drain,
                     const Feeding& feeding)
      : feeding_(feeding),
        sink_(drain, feeding.sink_capacity, feeding.sink_block),
        converter_(profile, sink_, feeding.instructions) {}

  // Feeds all of input and finishes, unless the converter stopped first;
  // after an input before it, the converter is begun again on it. The sink
  // is flushed in every case, so that the drain holds what was converted
  // before a parse error. Throws ParseError.
  void run(std::span<const std::uint8_t> input) {
    if (std::exchange(ran_, true)) converter_.begin_next_input();
    try {
      feed(input);
    } catch (...) {
      sink_.flush();
      throw;
    }
    sink_.flush();
  }

  const converter::Converter& converter() const { return converter_; }

 private:
  void feed(std::span<const std::uint8_t> rest) {
    bool more = true;
    for (std::size_t turn = 0; more && !rest.empty(); ++turn) {
      std::size_t size = rest.size();
      if (!feeding_.pieces.empty()) {
        size = feeding_.pieces[turn % feeding_.pieces.size()];
        if (size == 0) {
          more = converter_.feed({});
          if (!more) break;
          size = 1;
        }
        size = std::min(size, rest.size());
      }
      more = converter_.feed(rest.first(size));
      rest = rest.subspan(size);
    }
    if (more) converter_.finish();
  }

  const Feeding& feeding_;
  converter::ByteSink sink_;
  converter::Converter converter_;
  bool ran_ = false;  // an input was converted before
};

// What the lenient rules dropped: a line "kind xcount" a kind, in the
// order first met.
inline std::string dropped_lines(const converter::DroppedTally& tally) {
  std::string lines;
  for (const converter::DroppedSequences& kind : tally.kinds()) {
    lines += kind.kind + " x" + std::to_string(kind.count) + "\n";
  }
  return lines;
}

// What came of a conversion in memory.
struct Conversion {
  std::vector<std::uint8_t> output;  // what the BBS file would hold
  std::string console;               // the parse error's message, if one stopped it
  std::string sequence;              // the sequence it stopped at, written readably
  bool ended = false;                // the end-of-input byte was met
  std::uint64_t reads = 0;
  std::string dropped;     // by the lenient rules: dropped_lines()
  std::uint64_t lost = 0;  // input bytes never converted
};

// Runs conversion on input and takes what came of it, its bytes out of
// drain.
inline Conversion take_conversion(InMemoryConversion& conversion, MemoryDrain& drain,
                                  std::span<const std::uint8_t> input) {
  Conversion result;
  try {
    conversion.run(input);
  } catch (const converter::ParseError& error) {
    result.console = editions::parse_failure_console_text(error);
    result.sequence = error.sequence();
  }
  result.output = std::exchange(drain.written, {});
  result.ended = conversion.converter().ended();
  result.reads = conversion.converter().reads();
  result.dropped = dropped_lines(conversion.converter().dropped());
  result.lost = conversion.converter().lost();
  return result;
}

inline Conversion convert_in_memory(const converter::EditionProfile& profile,
                                    std::span<const std::uint8_t> input,
                                    const Feeding& feeding = {}) {
  MemoryDrain drain;
  InMemoryConversion conversion(profile, drain, feeding);
  return take_conversion(conversion, drain, input);
}

// Each input converted in turn by one converter, begun again for each.
inline std::vector<Conversion> convert_in_turn(const converter::EditionProfile& profile,
                                               std::span<const std::vector<std::uint8_t>> inputs,
                                               const Feeding& feeding = {}) {
  MemoryDrain drain;
  InMemoryConversion conversion(profile, drain, feeding);
  std::vector<Conversion> results;
  for (const std::vector<std::uint8_t>& input : inputs) {
    results.push_back(take_conversion(conversion, drain, input));
  }
  return results;
}

}  // namespace ravlin::testing
