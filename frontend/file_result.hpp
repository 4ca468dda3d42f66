// What became of one input: a row of the report, and a line on standard
// error when it was not converted.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ravlin::frontend {

enum class Outcome : std::uint8_t { converted, failed, skipped };

std::string_view outcome_name(Outcome outcome);

struct FileResult {
  Outcome outcome = Outcome::failed;
  std::uint64_t input_bytes = 0;   // the input's size, or the bytes read from a stream
  std::uint64_t output_bytes = 0;  // the BBS bytes written (a dry run: that would be written)
  std::string reason{};            // why it was not converted, as one line
  std::string sequence{};          // the escape sequence a parse error stopped at, written readably
  bool output_exists = false;      // skipped because its BBS file exists
  // --lenient: the sequences its rules dropped, and their kinds
  // ("ESC [ 7 h x1, ESC [ ... t x212").
  std::uint64_t dropped = 0;
  std::string dropped_kinds{};
  // An edition's rules: the input bytes they never converted (after a 0x00
  // or ESC [ s in its read, an ESC that ended a read and its sequence).
  std::uint64_t lost = 0;
  // --verify: how the BBS file's screen compares with the original's.
  bool verified = false;
  std::uint64_t cells_differing = 0;   // but those it cannot show
  std::uint64_t cells_unshowable = 0;  // bright backgrounds, which a BBS file cannot show
  std::string first_difference{};      // where they first differ, in words
};

// A file not converted, and why.
inline FileResult not_converted(Outcome outcome, std::string reason, std::uint64_t input_bytes) {
  return {.outcome = outcome,
          .input_bytes = input_bytes,
          .output_bytes = 0,
          .reason = std::move(reason),
          .sequence = {}};
}

inline FileResult failed(std::string reason, std::uint64_t input_bytes = 0) {
  return not_converted(Outcome::failed, std::move(reason), input_bytes);
}

inline FileResult skipped(std::string reason, std::uint64_t input_bytes = 0) {
  return not_converted(Outcome::skipped, std::move(reason), input_bytes);
}

// A file skipped because its BBS file, output, exists.
inline FileResult skipped_existing(const std::string& output, std::uint64_t input_bytes) {
  FileResult result = skipped(output + " exists", input_bytes);
  result.output_exists = true;
  return result;
}

// "Can't <verb> <name>: <reason>", as system::CantMessage words it.
std::string cant(std::string_view verb, std::string_view name, std::string_view reason);
std::string cant(std::string_view verb, std::string_view name, int error);

}  // namespace ravlin::frontend
