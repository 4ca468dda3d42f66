// Runs the conversion core in memory.
#pragma once

#include <span>
#include <string>

#include "converter.hpp"
#include "hex.hpp"

namespace ravlin::testing {

class MemoryDrain final : public Drain {
 public:
  void drain(std::span<const std::uint8_t> bytes) override {
    written.insert(written.end(), bytes.begin(), bytes.end());
  }
  Bytes written;
};

struct Conversion {
  Bytes output;         // what the BBS file would hold
  std::string console;  // the parse-error message, if any
  bool ended = false;   // the end-of-input byte was met
  std::uint64_t reads = 0;
};

// Runs feed(converter) and gathers what came of it: the bytes that reached
// the drain, the parse-error message if one stopped it, and the converter's
// stop state. Works for any converter with ended() and reads().
template <typename AnyConverter, typename Feed>
Conversion outcome_of(AnyConverter& converter, ByteSink& sink, MemoryDrain& drain, Feed feed) {
  Conversion result;
  try {
    feed(converter);
  } catch (const ParseError& error) {
    result.console = error.what();
  }
  sink.flush();
  result.output = std::move(drain.written);
  result.ended = converter.ended();
  result.reads = converter.reads();
  return result;
}

// Converts input as one whole file would be; pieces of piece bytes at a time
// when piece is not zero.
inline Conversion convert(const EditionProfile& profile, const Bytes& input,
                          std::size_t piece = 0) {
  MemoryDrain drain;
  ByteSink sink(drain, 64);  // small, so the sink's own flushing is exercised too
  Converter converter(profile, sink);
  return outcome_of(converter, sink, drain, [&input, piece](Converter& running) {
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
}

}  // namespace ravlin::testing
