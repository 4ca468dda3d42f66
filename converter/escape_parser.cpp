// ANSI control sequences: ESC [ parameters letter.
#include <algorithm>
#include <array>
#include <string>

#include "converter.hpp"
#include "input_codes.hpp"

namespace ravlin {

namespace {

enum class Command : std::uint8_t {
  unknown,
  cursor_up,
  cursor_down,
  cursor_right,
  cursor_left,
  code_7,
  go_to,
  clear_screen,
  graphic_rendition,
  save_cursor,
  restore_cursor,
};

using CommandTable = std::array<Command, 256>;

constexpr CommandTable command_table(bool save_restore) {
  CommandTable table{};
  table['A'] = Command::cursor_up;
  table['B'] = Command::cursor_down;
  table['C'] = Command::cursor_right;
  table['D'] = Command::cursor_left;
  table['k'] = Command::code_7;
  table['H'] = Command::go_to;
  table['f'] = Command::go_to;
  table['J'] = Command::clear_screen;
  table['m'] = Command::graphic_rendition;
  if (save_restore) {
    table['s'] = Command::save_cursor;
    table['u'] = Command::restore_cursor;
  }
  return table;
}

constexpr CommandTable commands_with_save_restore = command_table(true);
constexpr CommandTable commands_without_save_restore = command_table(false);

constexpr std::uint8_t control_sequence_introducer = '[';
constexpr std::uint8_t parameter_separator = ';';

constexpr bool is_digit(std::uint8_t b) {
  return b >= '0' && b <= '9';
}

// The byte at position at of a read; its end reads as the terminator 0x00.
std::uint8_t byte_at(std::span<const std::uint8_t> read, std::size_t at) {
  return at < read.size() ? read[at] : input::end_of_read;
}

// The digit run at read[at] as a 16-bit number, which wraps as a slot does.
// Returns the position after the run.
std::size_t read_number(std::span<const std::uint8_t> read, std::size_t at, std::int16_t& slot) {
  std::uint16_t value = 0;
  for (; is_digit(byte_at(read, at)); ++at) {
    value = static_cast<std::uint16_t>(value * 10 + (read[at] - '0'));
  }
  slot = static_cast<std::int16_t>(value);
  return at;
}

// The sequence at read[esc] that stopped at read[at], written readably: up
// to its final byte when one follows within the read, so that the reader
// sees "ESC [ ? 7 h" rather than where parsing gave up.
std::string offending(std::span<const std::uint8_t> read, std::size_t esc, std::size_t at) {
  constexpr auto is_inner = [](std::uint8_t b) { return b >= 0x20 && b <= 0x3F; };
  constexpr auto is_final = [](std::uint8_t b) { return b >= 0x40 && b <= 0x7E; };
  std::size_t end = at;
  while (end < read.size() && is_inner(read[end])) ++end;
  if (end == read.size()) {
    return readable_sequence(read.subspan(esc)) + " (cut off by the end of a read)";
  }
  if (end > at && !is_final(read[end])) return readable_sequence(read.subspan(esc, end - esc));
  return readable_sequence(read.subspan(esc, end + 1 - esc));
}

}  // namespace

std::string readable_sequence(std::span<const std::uint8_t> bytes) {
  static constexpr char hex_digits[] = "0123456789ABCDEF";
  std::string text;
  for (std::size_t at = 0; at < bytes.size();) {
    if (!text.empty()) text += ' ';
    const std::uint8_t b = bytes[at];
    if (b == input::escape) {
      text += "ESC";
      ++at;
    } else if (is_digit(b)) {
      for (; at < bytes.size() && is_digit(bytes[at]); ++at) text += static_cast<char>(bytes[at]);
    } else if (b > 0x20 && b < 0x7F) {
      text += static_cast<char>(b);
      ++at;
    } else {
      text += "0x";
      text += hex_digits[b >> 4];
      text += hex_digits[b & 0x0F];
      ++at;
    }
  }
  return text;
}

void Converter::fail(const char* what, const char* line_end, const std::string& sequence) const {
  throw ParseError(std::string(what) + ", line " + std::to_string(reads_) + line_end, sequence);
}

std::size_t Converter::parse_escape(std::span<const std::uint8_t> read, std::size_t esc) {
  slots_.fill(absent);
  std::size_t at = esc + 1;
  if (byte_at(read, at) != control_sequence_introducer) return at;  // a lone ESC is dropped
  ++at;

  std::size_t filled = 0;
  for (;;) {
    const std::uint8_t b = byte_at(read, at);
    if (is_digit(b)) {
      if (filled == slot_count) fail("Too complicated", "", offending(read, esc, at));
      at = read_number(read, at, slots_[filled++]);
    } else if (b == parameter_separator) {
      ++at;  // an empty parameter takes no slot
    } else {
      break;
    }
  }

  const CommandTable& commands =
      profile_.accepts_save_restore ? commands_with_save_restore : commands_without_save_restore;
  switch (commands[byte_at(read, at)]) {
    case Command::unknown: fail("Unknown ANSI command", "\n", offending(read, esc, at));
    case Command::cursor_up: emit_cursor(code::cursor_up); break;        // CUU
    case Command::cursor_down: emit_cursor(code::cursor_down); break;    // CUD
    case Command::cursor_right: emit_cursor(code::cursor_right); break;  // CUF
    case Command::cursor_left: emit_cursor(code::cursor_left); break;    // CUB
    case Command::code_7: emit_cursor(code::code_7); break;
    case Command::go_to: go_to(); break;                           // CUP, HVP
    case Command::clear_screen: write_clear_screen(sink_); break;  // ED, any mode
    case Command::graphic_rendition: apply_sgr(); break;           // SGR
    case Command::save_cursor: return read.size();                 // drops the rest of the read
    case Command::restore_cursor: break;                           // nothing to write
  }
  return at + 1;
}

// Slot 0 is the count; absent or zero moves once.
void Converter::emit_cursor(std::uint8_t cursor_code) {
  write_cursor(sink_, cursor_code, static_cast<unsigned>(std::max<int>(slots_[0], 1)));
}

// Absent or negative coordinates count as 0.
void Converter::go_to() {
  const auto coordinate = [](std::int16_t slot) { return slot < 0 ? 0U : unsigned(slot); };
  write_goto(sink_, coordinate(slots_[0]), coordinate(slots_[1]));
}

}  // namespace ravlin
