// The BBS file format: the Tarnel video control codes, and the functions
// that write every command byte of a BBS file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

#include "converter/byte_sink.hpp"

namespace ravlin::converter {

namespace code {
inline constexpr std::uint8_t video = 0x16;            // introduces every two-byte video command
inline constexpr std::uint8_t repeat = 0x19;           // 19 c n: n copies of byte c
inline constexpr std::uint8_t clear_screen = 0x0C;     // a byte of its own, no 0x16 before it
inline constexpr std::uint8_t carriage_return = 0x0D;  // to column 1
inline constexpr std::uint8_t line_feed = 0x0A;        // down a row, the column kept

// Second bytes after code::video.
inline constexpr std::uint8_t set_attribute = 0x01;  // followed by attribute_lead and the attribute
inline constexpr std::uint8_t blink = 0x02;
inline constexpr std::uint8_t cursor_up = 0x03;
inline constexpr std::uint8_t cursor_down = 0x04;
inline constexpr std::uint8_t cursor_left = 0x05;
inline constexpr std::uint8_t cursor_right = 0x06;
inline constexpr std::uint8_t code_7 = 0x07;
inline constexpr std::uint8_t go_to = 0x08;  // followed by row and column

inline constexpr std::uint8_t attribute_lead = 0x10;
inline constexpr std::uint8_t attribute_written = 0x80;  // set in every attribute written

// Repeat counts are one byte and never the end-of-file byte 0x1A.
inline constexpr unsigned min_repeat = 5;
inline constexpr unsigned max_repeat = 255;
inline constexpr unsigned forbidden_repeat = 0x1A;
}  // namespace code

// The commands, byte for byte. Every command byte of a BBS file is written
// by one of these.

// A cursor move is stored a batch of commands at a time, not a command at a
// time: a whole batch is stored, of which the move takes what it needs.
struct CursorBatches {
  static constexpr std::size_t commands = ByteSink::spare_room / 2;
  using Batch = std::array<std::uint8_t, 2 * commands>;

  static const Batch& of(std::uint8_t cursor_code) { return batches[cursor_code]; }

 private:
  static constexpr std::array<Batch, code::code_7 + 1> batches = [] {
    std::array<Batch, code::code_7 + 1> all{};
    for (std::size_t c = 0; c < all.size(); ++c) {
      for (std::size_t i = 0; i < commands; ++i) {
        all[c][2 * i] = code::video;
        all[c][2 * i + 1] = static_cast<std::uint8_t>(c);
      }
    }
    return all;
  }();
};

// A run of run equal bytes: repeat commands of 5 to 255 bytes, never 26.
void write_repeat(ByteSink& sink, std::uint8_t byte, std::size_t run);
// The cursor command cursor_code (cursor_up ... code_7), count times.
void write_cursor(ByteSink& sink, std::uint8_t cursor_code, unsigned count);

// A run that one repeat command holds (at most max_repeat, never
// forbidden_repeat) stored at out, as write_repeat() writes it; returns the
// command's end. out has room for the command's 3 bytes.
inline bool one_repeat(std::size_t run) {
  return run <= code::max_repeat && run != code::forbidden_repeat;
}
inline std::uint8_t* store_repeat(std::uint8_t* out, std::uint8_t byte, std::size_t run) {
  out[0] = code::repeat;
  out[1] = byte;
  out[2] = static_cast<std::uint8_t>(run);
  return out + 3;
}

// The same stored at out, which has room for the 2 * count bytes and may be
// stored into for ByteSink::spare_room bytes past them; returns their end.
inline std::uint8_t* store_cursor(std::uint8_t* out, std::uint8_t cursor_code, unsigned count) {
  const CursorBatches::Batch& batch = CursorBatches::of(cursor_code);
  for (; count > CursorBatches::commands; count -= CursorBatches::commands) {
    std::memcpy(out, batch.data(), batch.size());
    out += batch.size();
  }
  std::memcpy(out, batch.data(), batch.size());
  return out + std::size_t{2} * count;
}

// attribute is written as given; the caller sets code::attribute_written.
inline void write_set_attribute(ByteSink& sink, std::uint8_t attribute) {
  std::uint8_t* const command = sink.take(4);
  command[0] = code::video;
  command[1] = code::set_attribute;
  command[2] = code::attribute_lead;
  command[3] = attribute;
}

inline void write_blink(ByteSink& sink) {
  std::uint8_t* const command = sink.take(2);
  command[0] = code::video;
  command[1] = code::blink;
}

// Row and column are cut to their low 8 bits.
inline void write_goto(ByteSink& sink, unsigned row, unsigned column) {
  std::uint8_t* const command = sink.take(4);
  command[0] = code::video;
  command[1] = code::go_to;
  command[2] = static_cast<std::uint8_t>(row);
  command[3] = static_cast<std::uint8_t>(column);
}

inline void write_clear_screen(ByteSink& sink) {
  sink.put(code::clear_screen);
}

}  // namespace ravlin::converter
