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
#include <string_view>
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

// Input bytes with a meaning of their own.
namespace input {
inline constexpr std::uint8_t end_of_read = 0x00;   // the rest of the read is dropped
inline constexpr std::uint8_t end_of_input = 0x1A;  // nothing after it is converted
inline constexpr std::uint8_t escape = 0x1B;
inline constexpr std::uint8_t line_feed = 0x0A;  // ends a read
}  // namespace input

enum class ChunkEnd { finished, end_of_input };

// Length of the read that starts at bytes: up to and including the first
// line feed, at most limit bytes. Zero when the read is not complete yet.
std::size_t complete_read(const std::uint8_t* bytes, std::size_t available, std::size_t limit);

class Converter {
 public:
  static constexpr std::size_t slot_count = 4;
  static constexpr std::int16_t absent = -1;
  using Slots = std::array<std::int16_t, slot_count>;

  Converter(const EditionProfile& profile, ByteSink& sink);

  // Feeds the next bytes of the input, in pieces of any size. The bytes are
  // cut into reads exactly as a line-at-a-time reader of read_limit - 1 bytes
  // would cut them, whatever the pieces. Returns false once the end-of-input
  // byte has been met; later input is ignored. Throws ParseError.
  bool feed(std::span<const std::uint8_t> bytes);
  // The input has ended: converts the last, unterminated read.
  void finish();
  // One whole read, as complete_read cuts it, when nothing from feed is
  // pending: converts and counts it. Returns false once the end-of-input
  // byte has been met. Throws ParseError.
  bool convert_read(std::span<const std::uint8_t> chunk);

  bool ended() const { return ended_; }
  std::uint64_t reads() const { return reads_; }

  // One read: copies and compresses its bytes, translating escape sequences.
  ChunkEnd convert_chunk(std::span<const std::uint8_t> chunk);
  // At chunk[esc], an ESC: translates the sequence and returns where
  // scanning resumes.
  std::size_t parse_escape(std::span<const std::uint8_t> chunk, std::size_t esc);
  void emit_cursor(std::uint8_t cursor_code);
  void apply_sgr();

 private:
  std::size_t chunk_bytes() const { return profile_.read_limit - 1; }
  void go_to();
  [[noreturn]] void fail(const char* what, const char* line_end, std::string_view sequence) const;

  const EditionProfile profile_;
  ByteSink& sink_;
  std::uint64_t reads_ = 0;
  bool ended_ = false;
  Slots slots_{absent, absent, absent, absent};
  std::uint8_t attribute_ = 0x07;
  // A read cut short by the end of a piece waits here for the rest.
  std::unique_ptr<std::uint8_t[]> pending_;
  std::size_t pending_size_ = 0;
};

}  // namespace ravlin
