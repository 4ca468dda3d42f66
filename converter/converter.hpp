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

#include "converter/dropped_sequences.hpp"
#include "converter/output_codes.hpp"
#include "converter/profile.hpp"
#include "converter/sauce_record.hpp"

namespace ravlin::converter {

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
  // What the lenient rules dropped; always empty for an edition's own rules.
  const DroppedTally& dropped() const { return dropped_; }

 private:
  static constexpr std::size_t slot_count = 4;
  static constexpr std::int16_t absent = -1;

  enum class ReadEnd { finished, end_of_input };

  // What one SGR sequence comes to so far.
  struct Rendition {
    std::uint8_t attribute;
    bool blink;
  };

  // An escape sequence being read. Under the lenient rules one that the
  // end of a read cuts off is kept here and goes on in the next read.
  struct Sequence {
    enum class Phase : std::uint8_t { none, after_escape, parameters };
    Phase phase = Phase::none;
    std::size_t start = 0;        // where it starts in the current read
    std::size_t numbers = 0;      // numbers read, not counting one in progress
    bool in_number = false;       // digits of a number are being read
    std::uint16_t number = 0;     // wraps as a slot does
    bool has_parameters = false;  // a parameter byte has been read
    bool private_marker = false;  // < = > or ? as the first parameter byte
    bool malformed = false;       // other parameter bytes, or intermediate bytes
    Rendition beyond{};           // SGR from the fifth number on
  };

  bool feed_reads(std::span<const std::uint8_t> bytes);
  void finish_reads();
  // Counts the read and converts it; false at the end-of-input byte.
  bool take_read(std::span<const std::uint8_t> read);
  // One read chunk: copies and compresses its bytes, translating escape
  // sequences.
  ReadEnd convert_chunk(std::span<const std::uint8_t> read);
  // At read[esc], an ESC: translates the sequence and returns where
  // scanning resumes.
  std::size_t parse_escape(std::span<const std::uint8_t> read, std::size_t esc);
  // Goes on with the sequence from read[at]; returns where scanning resumes.
  std::size_t continue_escape(std::span<const std::uint8_t> read, std::size_t at);
  std::size_t read_introducer(std::span<const std::uint8_t> read, std::size_t at);
  std::size_t read_number(std::span<const std::uint8_t> read, std::size_t at);
  void add_lenient_byte(std::uint8_t b);
  void start_number(std::span<const std::uint8_t> read, std::size_t at) const;
  void end_number(std::int16_t value);
  // The sequence ends at read[at], its final byte or a byte that cannot be
  // part of it; returns where scanning resumes.
  std::size_t end_sequence(std::span<const std::uint8_t> read, std::size_t at);
  std::size_t suspend_sequence(std::span<const std::uint8_t> read);
  void drop_sequence(std::span<const std::uint8_t> read, std::size_t end, DropReason reason);
  void emit_cursor(std::uint8_t cursor_code);
  void go_to();
  void apply_sgr();
  Rendition start_rendition() const;
  static void apply_sgr_value(Rendition& rendition, std::int16_t slot);
  void write_rendition(Rendition rendition);
  [[noreturn]] void fail(const char* what, const char* line_end, const std::string& sequence) const;

  const EditionProfile profile_;
  const std::size_t read_size_;  // bytes of one full read
  ByteSink& sink_;
  std::uint64_t reads_ = 0;
  bool ended_ = false;
  std::array<std::int16_t, slot_count> slots_{absent, absent, absent, absent};
  std::uint8_t attribute_ = 0x07;
  Sequence sequence_;
  std::string sequence_earlier_;  // the sequence's bytes in earlier reads, to name it
  DroppedTally dropped_;
  // A read cut short by the end of a piece waits here for the rest.
  std::unique_ptr<std::uint8_t[]> pending_;
  std::size_t pending_size_ = 0;
  // Lenient only: a SAUCE record at the end of the input is not converted.
  std::unique_ptr<SauceCutter> sauce_;
};

}  // namespace ravlin::converter
