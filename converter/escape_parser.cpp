// ANSI control sequences: ESC [ parameters letter.
#include <array>
#include <string>

#include "converter.hpp"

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

// A value below zero (absent) counts as zero.
constexpr unsigned non_negative(std::int16_t slot) {
  return slot < 0 ? 0U : static_cast<unsigned>(slot);
}

}  // namespace

void Converter::fail(const char* what, const char* line_end, std::string_view sequence) const {
  throw ParseError(std::string(what) + ", line " + std::to_string(reads_) + line_end,
                   std::string(sequence));
}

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

namespace {

// Where the parameters of a sequence end, and how many numbers they held.
struct Parameters {
  std::size_t end = 0;
  std::size_t count = 0;  // above slot_count: a fifth number starts at end
};

// Reads numbers and separators into the slots from at on, up to the first
// other byte. byte_at(i) is the byte at position i.
template <typename ByteAt>
Parameters read_parameters(ByteAt byte_at, std::size_t at, Converter::Slots& slots) {
  std::size_t filled = 0;
  for (std::uint8_t b = byte_at(at);;) {
    if (is_digit(b)) {
      if (filled == Converter::slot_count) return {at, filled + 1};
      std::uint16_t value = 0;  // wraps as the 16-bit slot does
      for (; is_digit(b); b = byte_at(++at))
        value = static_cast<std::uint16_t>(value * 10 + (b - '0'));
      slots[filled++] = static_cast<std::int16_t>(value);
    } else if (b == parameter_separator) {  // an empty parameter takes no slot
      b = byte_at(++at);
    } else {
      return {at, filled};
    }
  }
}

constexpr bool ends_parameters(std::uint8_t b) {
  return !is_digit(b) && b != parameter_separator;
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

std::size_t Converter::parse_escape(std::span<const std::uint8_t> chunk, std::size_t esc) {
  // The chunk's end reads as its terminator, a 0x00.
  auto byte_at = [chunk](std::size_t at) -> std::uint8_t {
    return at < chunk.size() ? chunk[at] : input::end_of_read;
  };

  slots_.fill(absent);
  std::size_t at = esc + 1;
  if (byte_at(at) != control_sequence_introducer) return at;  // a lone ESC is dropped
  ++at;

  // The parameters end at the chunk's last byte at the latest when that
  // byte cannot be one of them (a line feed, mostly): then they are read
  // without a bounds check on every byte.
  const Parameters parameters =
      at < chunk.size() && ends_parameters(chunk.back())
          ? read_parameters([bytes = chunk.data()](std::size_t i) { return bytes[i]; }, at, slots_)
          : read_parameters(byte_at, at, slots_);
  if (parameters.count > slot_count)
    fail("Too complicated", "", offending(chunk, esc, parameters.end));
  at = parameters.end;

  const CommandTable& commands =
      profile_.accepts_save_restore ? commands_with_save_restore : commands_without_save_restore;
  switch (commands[byte_at(at)]) {
    case Command::unknown: fail("Unknown ANSI command", "\n", offending(chunk, esc, at));
    case Command::cursor_up: emit_cursor(code::cursor_up); break;        // CUU
    case Command::cursor_down: emit_cursor(code::cursor_down); break;    // CUD
    case Command::cursor_right: emit_cursor(code::cursor_right); break;  // CUF
    case Command::cursor_left: emit_cursor(code::cursor_left); break;    // CUB
    case Command::code_7: emit_cursor(code::code_7); break;
    case Command::go_to: go_to(); break;                           // CUP, HVP
    case Command::clear_screen: write_clear_screen(sink_); break;  // ED, any mode
    case Command::graphic_rendition: apply_sgr(); break;           // SGR
    case Command::save_cursor: return chunk.size();                // drops the rest of the read
    case Command::restore_cursor: break;                           // nothing to write
  }
  return at + 1;
}

// Slot 0 is the count; absent or zero moves once.
void Converter::emit_cursor(std::uint8_t cursor_code) {
  write_cursor(sink_, cursor_code, static_cast<unsigned>(std::max<int>(slots_[0], 1)));
}

void Converter::go_to() {
  write_goto(sink_, non_negative(slots_[0]), non_negative(slots_[1]));
}

}  // namespace ravlin
