// The conversion core: GBS bytes in, BBS bytes out through a ByteSink.
// It touches no file and no console; the driver owns those.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>

#include "output_codes.hpp"
#include "profile.hpp"

namespace ravlin {

// A sequence the converter cannot translate. what() is the console text;
// sequence() is the sequence as far as it was read, written readably
// ("ESC [ ? 7 h"), for callers that name it.
class ParseError : public std::runtime_error {
 public:
  ParseError(const std::string& message, std::string sequence)
      : std::runtime_error(message), sequence_(std::move(sequence)) {}
  const std::string& sequence() const { return sequence_; }

 private:
  std::string sequence_;
};

// Bytes of an escape sequence written readably: "ESC", numbers whole,
// other printable bytes as themselves and the rest in hexadecimal, one
// space between: "ESC [ 0 ; 44 m", "ESC [ 1 0xB9".
std::string readable_sequence(std::span<const std::uint8_t> bytes);

class Converter {
 public:
  Converter(const EditionProfile& profile, ByteSink& sink);

  // Feeds the next bytes of the input, in pieces of any size. The bytes are
  // cut into reads exactly as a line-at-a-time reader would cut them,
  // whatever the pieces. Returns false once the end-of-input byte has been
  // met; later input is ignored. Throws ParseError.
  bool feed(std::span<const std::uint8_t> bytes);
  // The input has ended: converts the last, unterminated read.
  void finish();

  bool ended() const { return ended_; }
  std::uint64_t reads() const { return reads_; }

 private:
  static constexpr std::size_t slot_count = 4;
  static constexpr std::int16_t absent = -1;

  enum class ReadEnd { finished, end_of_input };

  // Counts the read and converts it; false at the end-of-input byte.
  bool take_read(std::span<const std::uint8_t> read);
  // One read chunk: copies and compresses its bytes, translating escape
  // sequences.
  ReadEnd convert_chunk(std::span<const std::uint8_t> read);
  // At read[esc], an ESC: translates the sequence and returns where
  // scanning resumes.
  std::size_t parse_escape(std::span<const std::uint8_t> read, std::size_t esc);
  void emit_cursor(std::uint8_t cursor_code);
  void go_to();
  void apply_sgr();
  [[noreturn]] void fail(const char* what, const char* line_end, const std::string& sequence) const;

  const EditionProfile profile_;
  const std::size_t read_size_;  // bytes of one full read
  ByteSink& sink_;
  std::uint64_t reads_ = 0;
  bool ended_ = false;
  std::array<std::int16_t, slot_count> slots_{absent, absent, absent, absent};
  std::uint8_t attribute_ = 0x07;
  // A read cut short by the end of a piece waits here for the rest.
  std::unique_ptr<std::uint8_t[]> pending_;
  std::size_t pending_size_ = 0;
};

}  // namespace ravlin
