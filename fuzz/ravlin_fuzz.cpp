// libFuzzer target over the conversion core of both editions.
//
// Input layout: byte 0 picks the edition (bit 0), the number of piece-size
// bytes that follow (bits 1-3) and the capacity of the small sink (bits 4-7);
// then come the piece sizes; the rest is the GBS file.
//
// Checks, besides the sanitizers: the outcome of a conversion does not depend
// on how the file is cut into pieces when it is fed (the piece sizes as
// given, and nine times as large, so that some pieces hold whole reads of
// 1.2 and others cut them), nor on the sink's capacity, and it matches the
// plain model in reference_model.hpp. The same file converted under the
// lenient rules never stops on a sequence and does not depend on the
// feeding either. Under both rules, a converter begun again on the file
// after converting it once converts it as a new one does.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "converter/converter.hpp"
#include "editions/profiles.hpp"
#include "hex.hpp"
#include "in_memory.hpp"
#include "reference_model.hpp"

namespace {

using ravlin::reference::Outcome;
using ravlin::testing::Feeding;

Outcome outcome_of(ravlin::testing::Conversion&& conversion) {
  return {.output = std::move(conversion.output),
          .console = std::move(conversion.console),
          .ended = conversion.ended,
          .reads = conversion.reads};
}

// dropped, when given, gets the kinds of sequences the lenient rules dropped.
Outcome convert(const ravlin::converter::EditionProfile& profile,
                std::span<const std::uint8_t> file, const Feeding& feeding,
                std::string* dropped = nullptr) {
  ravlin::testing::Conversion conversion =
      ravlin::testing::convert_in_memory(profile, file, feeding);
  if (dropped != nullptr) *dropped = std::move(conversion.dropped);
  return outcome_of(std::move(conversion));
}

// The file converted a second time by the converter that converted it
// first, begun again on it.
Outcome convert_again(const ravlin::converter::EditionProfile& profile,
                      std::span<const std::uint8_t> file, const Feeding& feeding) {
  const std::vector<std::uint8_t> bytes(file.begin(), file.end());
  const std::vector<std::vector<std::uint8_t>> twice = {bytes, bytes};
  return outcome_of(std::move(ravlin::testing::convert_in_turn(profile, twice, feeding).back()));
}

void describe(const char* name, const Outcome& outcome) {
  std::fprintf(stderr, "%s: ended=%d reads=%llu console=\"%s\"\n  output=%s\n", name,
               outcome.ended ? 1 : 0, static_cast<unsigned long long>(outcome.reads),
               outcome.console.c_str(), ravlin::testing::to_hex(outcome.output).c_str());
}

bool same(const Outcome& a, const Outcome& b) {
  return a.output == b.output && a.console == b.console && a.ended == b.ended && a.reads == b.reads;
}

void expect_same(const char* what, const char* name_a, const Outcome& a, const char* name_b,
                 const Outcome& b) {
  if (same(a, b)) return;
  std::fprintf(stderr, "\n%s\n", what);
  describe(name_a, a);
  describe(name_b, b);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t header = data[0];
  const ravlin::converter::EditionProfile& profile =
      (header & 1) != 0 ? ravlin::editions::edition_1_1 : ravlin::editions::edition_1_2;
  const std::size_t size_bytes = std::min<std::size_t>((header >> 1) & 7, size - 1);

  Feeding pieces;
  pieces.sink_capacity = 1 + (header >> 4);
  for (std::size_t i = 0; i < size_bytes; ++i) {
    pieces.pieces.push_back(data[1 + i]);
  }
  if (pieces.pieces.empty()) pieces.pieces.push_back(1);  // a byte at a time
  // In pieces with the baseline instructions; whole and in large pieces
  // with the processor's best.
  pieces.instructions = ravlin::converter::InstructionSet::baseline;
  const std::span<const std::uint8_t> file(data + 1 + size_bytes, size - 1 - size_bytes);

  const Outcome whole = convert(profile, file, Feeding{});
  const Outcome cut = convert(profile, file, pieces);
  expect_same("the outcome depends on how the input is fed", "one piece", whole, "pieces", cut);
  // Pieces large enough to hold whole reads with the bytes their scan may
  // load past their ends, converted where they lie rather than from a copy,
  // with reads crossing the pieces between them; into a sink that drains
  // whole blocks, as the programs' sinks do.
  Feeding large = pieces;
  large.instructions = ravlin::converter::best_instructions();
  for (std::size_t& piece : large.pieces) piece = piece * 9 + 1;
  large.sink_block = ravlin::converter::ByteSink::spare_room + (header >> 4);
  large.sink_capacity = ravlin::converter::ByteSink::capacity_for_blocks(large.sink_block);
  const Outcome cut_large = convert(profile, file, large);
  expect_same("the outcome depends on how the input is fed", "one piece", whole, "large pieces",
              cut_large);
  const Outcome model = ravlin::reference::convert(profile, file);
  expect_same("the converter and the model disagree", "converter", whole, "model", model);
  expect_same("the outcome depends on the input before", "alone", whole, "after itself",
              convert_again(profile, file, large));

  // The lenient rules never stop on a sequence, and neither their output
  // nor what they drop depends on how the input is fed.
  const ravlin::converter::EditionProfile loose = ravlin::converter::lenient(profile);
  std::string dropped_whole;
  std::string dropped_cut;
  const Outcome loose_whole = convert(loose, file, Feeding{}, &dropped_whole);
  const Outcome loose_cut = convert(loose, file, pieces, &dropped_cut);
  expect_same("the lenient outcome depends on how the input is fed", "one piece", loose_whole,
              "pieces", loose_cut);
  expect_same("the lenient outcome depends on the input before", "alone", loose_whole,
              "after itself", convert_again(loose, file, pieces));
  if (!loose_whole.console.empty() || dropped_whole != dropped_cut) {
    describe("lenient", loose_whole);
    std::fprintf(stderr, "dropped whole:\n%s\ndropped in pieces:\n%s\n", dropped_whole.c_str(),
                 dropped_cut.c_str());
    std::abort();
  }
  return 0;
}
