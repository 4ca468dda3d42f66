// Reads control sequences apart from what they mean: ESC [, numbers and
// separators, private markers and intermediates, and the byte that ends the
// sequence. It hands the finished sequence to whoever translates it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "converter/control_sequence.hpp"

namespace ravlin::converter {

class SequenceTokenizer {
 public:
  struct Settings {
    std::size_t most_numbers;  // one more starting is too_many_numbers
    // A sequence cut by the end of the bytes goes on in the next bytes, and
    // other parameter bytes and intermediates may stand in it (they mark it
    // malformed); otherwise a sequence never spans two spans of bytes.
    bool spans_pieces;
    // An empty parameter holds an absent number in its place ("ESC [ ; 5 H"
    // is row absent, column 5); otherwise it takes no place.
    bool empty_parameters_count;
  };

  enum class Token : std::uint8_t {
    sequence,          // finished: at is the byte that ended it
    not_a_sequence,    // ESC and no "[": at is where scanning goes on
    unfinished,        // the bytes ended inside it: at is their size
    too_many_numbers,  // at is where the number starts
  };

  // Numbers kept of one sequence; a sequence with more is malformed.
  static constexpr std::size_t kept_numbers = 256;

  explicit SequenceTokenizer(Settings settings) : settings_(settings) {}

  // bytes[esc] is an ESC: reads the sequence it starts.
  Token start(std::span<const std::uint8_t> bytes, std::size_t esc, std::size_t& at);
  // An unfinished sequence goes on at bytes[0].
  Token resume(std::span<const std::uint8_t> bytes, std::size_t& at);

  bool unfinished() const { return phase_ != Phase::none; }
  // ESC [ has been read: a sequence, not just an ESC, is unfinished.
  bool introduced() const { return phase_ == Phase::parameters; }
  // Where the sequence started in the bytes it finished in (0 when it
  // started in earlier bytes).
  std::size_t start_in_bytes() const { return start_; }
  // The finished sequence.
  ControlSequence sequence() const;
  // The sequence's bytes from its ESC up to bytes[end], those of earlier
  // spans of bytes included (as many as are kept).
  std::string text(std::span<const std::uint8_t> bytes, std::size_t end) const;
  // Forgets an unfinished sequence.
  void reset() { phase_ = Phase::none; }

 private:
  enum class Phase : std::uint8_t { none, after_escape, parameters };

  Token read_introducer(std::span<const std::uint8_t> bytes, std::size_t& at);
  Token read_parameters(std::span<const std::uint8_t> bytes, std::size_t& at);
  Token read_number(std::span<const std::uint8_t> bytes, std::size_t& at);
  void end_number(std::uint16_t value);
  void add_other_byte(std::uint8_t b);
  Token suspend(std::span<const std::uint8_t> bytes, std::size_t& at);

  Settings settings_;
  Phase phase_ = Phase::none;
  std::size_t start_ = 0;         // where the sequence starts in the current bytes
  std::size_t count_ = 0;         // numbers read, not counting one in progress
  bool in_number_ = false;        // the digits of a number are being read
  std::uint16_t number_ = 0;      // the number in progress
  bool after_separator_ = false;  // a separator was the last parameter byte
  bool has_parameters_ = false;   // a parameter byte has been read
  std::uint8_t private_marker_ = 0;
  std::uint8_t final_byte_ = 0;
  bool malformed_ = false;
  std::array<std::int16_t, kept_numbers> numbers_{};
  std::string earlier_;  // the sequence's bytes in earlier spans, to name it by
};

}  // namespace ravlin::converter
