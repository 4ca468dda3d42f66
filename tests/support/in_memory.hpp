// The conversion core run in memory, for the tests and the fuzz target: a
// drain that keeps every byte, an input that the converting threads read,
// and the outcome of a run.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "converter.hpp"
#include "parallel_converter.hpp"

namespace ravlin::testing {

class MemoryDrain final : public Drain {
 public:
  void drain(std::span<const std::uint8_t> bytes) override {
    written.insert(written.end(), bytes.begin(), bytes.end());
  }
  std::vector<std::uint8_t> written;
};

// Thrown by a MemorySource for a read that reaches its failing point.
struct SourceFailed {};

// Bytes in memory, read by the converting threads. Reading from fails_from
// on throws SourceFailed.
class MemorySource final : public InputSource {
 public:
  explicit MemorySource(std::span<const std::uint8_t> input, std::size_t fails_from = SIZE_MAX)
      : input_(input), fails_from_(fails_from) {}
  std::size_t read_at(std::uint64_t offset, std::span<std::uint8_t> bytes) override {
    if (offset + bytes.size() > fails_from_) throw SourceFailed{};
    if (offset >= input_.size()) return 0;
    const std::size_t size = std::min<std::size_t>(bytes.size(), input_.size() - offset);
    std::copy_n(input_.begin() + static_cast<std::ptrdiff_t>(offset), size, bytes.begin());
    return size;
  }

 private:
  std::span<const std::uint8_t> input_;
  std::size_t fails_from_;
};

// Runs feed(converter) and gathers what came of it into a Result (with
// output, console, ended and reads): the bytes that reached the drain, the
// parse-error message if one stopped it, and the converter's stop state.
// Works for any converter with ended() and reads().
template <typename Result, typename AnyConverter, typename Feed>
Result outcome_of(AnyConverter& converter, ByteSink& sink, MemoryDrain& drain, Feed feed) {
  Result result;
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

}  // namespace ravlin::testing
