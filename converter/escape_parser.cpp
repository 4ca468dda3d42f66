// ANSI control sequences: ESC [ parameters letter.
#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "converter/converter.hpp"
#include "converter/input_codes.hpp"

namespace ravlin::converter {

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

// Bytes that the lenient rules let a sequence hold before its final byte:
// other parameter bytes (the private markers among them) and intermediates.
constexpr bool is_private_marker(std::uint8_t b) {
  return b >= '<' && b <= '?';
}
constexpr bool is_other_parameter(std::uint8_t b) {
  return b == ':' || is_private_marker(b);
}
constexpr bool is_intermediate(std::uint8_t b) {
  return b >= 0x20 && b <= 0x2F;
}
constexpr bool is_final(std::uint8_t b) {
  return b >= 0x40 && b <= 0x7E;
}

// Bytes of a sequence kept from earlier reads to name it by.
constexpr std::size_t kept_sequence_bytes = 64;

// The sequence at read[esc] that stopped at read[at], written readably: up
// to its final byte when one follows within the read, so that the reader
// sees "ESC [ ? 7 h" rather than where parsing gave up.
std::string offending(std::span<const std::uint8_t> read, std::size_t esc, std::size_t at) {
  constexpr auto is_inner = [](std::uint8_t b) { return b >= 0x20 && b <= 0x3F; };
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
  sequence_ = {.phase = Sequence::Phase::after_escape, .start = esc};
  sequence_earlier_.clear();
  return continue_escape(read, esc + 1);
}

std::size_t Converter::continue_escape(std::span<const std::uint8_t> read, std::size_t at) {
  if (sequence_.phase == Sequence::Phase::after_escape) {
    at = read_introducer(read, at);
    if (sequence_.phase != Sequence::Phase::parameters) return at;
  }
  // A number that the last read ended right after has ended too.
  if (sequence_.in_number && at < read.size() && !is_digit(read[at])) {
    end_number(static_cast<std::int16_t>(sequence_.number));
  }
  while (at < read.size()) {
    const std::uint8_t b = read[at];
    if (is_digit(b)) {
      at = read_number(read, at);
      continue;
    }
    if (b == parameter_separator) {  // an empty parameter takes no slot
      sequence_.has_parameters = true;
      ++at;
      continue;
    }
    if (profile_.lenient && (is_other_parameter(b) || is_intermediate(b))) {
      add_lenient_byte(b);
      ++at;
      continue;
    }
    return end_sequence(read, at);
  }
  if (profile_.lenient) return suspend_sequence(read);
  // The read's end reads as its terminator, a byte no sequence holds.
  fail("Unknown ANSI command", "\n", offending(read, sequence_.start, at));
}

// The byte after the ESC: "[" starts a control sequence; anything else
// leaves the ESC dropped and is scanned as usual.
std::size_t Converter::read_introducer(std::span<const std::uint8_t> read, std::size_t at) {
  if (at == read.size() && profile_.lenient) return suspend_sequence(read);
  if (at == read.size() || read[at] != control_sequence_introducer) {
    sequence_.phase = Sequence::Phase::none;
    return at;
  }
  sequence_.phase = Sequence::Phase::parameters;
  return at + 1;
}

// The digit run at read[at], computed in 16 bits, so that a long run wraps
// as a slot does. Returns the position after it. A run that the end of the
// read cuts off (lenient only) goes on in the next read.
std::size_t Converter::read_number(std::span<const std::uint8_t> read, std::size_t at) {
  std::uint16_t value = 0;
  if (sequence_.in_number) {
    value = sequence_.number;
  } else {
    start_number(read, at);
  }
  for (; at < read.size() && is_digit(read[at]); ++at) {
    value = static_cast<std::uint16_t>(value * 10 + (read[at] - '0'));
  }
  if (at == read.size()) {
    sequence_.in_number = true;
    sequence_.number = value;
  } else {
    end_number(static_cast<std::int16_t>(value));
  }
  return at;
}

// A private marker first, or any other parameter or intermediate byte.
void Converter::add_lenient_byte(std::uint8_t b) {
  if (is_private_marker(b) && !sequence_.has_parameters) {
    sequence_.private_marker = true;
  } else {
    sequence_.malformed = true;
  }
  sequence_.has_parameters = true;
}

// A fifth number is too complicated for an edition's own rules.
void Converter::start_number(std::span<const std::uint8_t> read, std::size_t at) const {
  if (sequence_.numbers == slot_count && !profile_.lenient) {
    fail("Too complicated", "", offending(read, sequence_.start, at));
  }
}

// Numbers past the fourth only ever count for SGR: they are applied as they
// come, after the first four.
void Converter::end_number(std::int16_t value) {
  if (sequence_.numbers < slot_count) {
    slots_[sequence_.numbers] = value;
  } else {
    if (sequence_.numbers == slot_count) {
      sequence_.beyond = start_rendition();
      for (const std::int16_t slot : slots_) apply_sgr_value(sequence_.beyond, slot);
    }
    apply_sgr_value(sequence_.beyond, value);
  }
  ++sequence_.numbers;
  sequence_.in_number = false;
}

std::size_t Converter::end_sequence(std::span<const std::uint8_t> read, std::size_t at) {
  sequence_.phase = Sequence::Phase::none;
  const std::uint8_t b = read[at];
  const CommandTable& commands =
      profile_.accepts_save_restore ? commands_with_save_restore : commands_without_save_restore;
  const Command command = commands[b];
  if (profile_.lenient) {
    if (!is_final(b)) {  // a control byte or 0x7F to 0xFF: it is converted as input
      drop_sequence(read, at + 1, DropReason::ended_early);
      return at;
    }
    if (command == Command::unknown || sequence_.private_marker || sequence_.malformed) {
      drop_sequence(read, at + 1, DropReason::untranslated);
      return at + 1;
    }
  }
  switch (command) {
    case Command::unknown: fail("Unknown ANSI command", "\n", offending(read, sequence_.start, at));
    case Command::cursor_up: emit_cursor(code::cursor_up); break;        // CUU
    case Command::cursor_down: emit_cursor(code::cursor_down); break;    // CUD
    case Command::cursor_right: emit_cursor(code::cursor_right); break;  // CUF
    case Command::cursor_left: emit_cursor(code::cursor_left); break;    // CUB
    case Command::code_7: emit_cursor(code::code_7); break;
    case Command::go_to: go_to(); break;                           // CUP, HVP
    case Command::clear_screen: write_clear_screen(sink_); break;  // ED, any mode
    case Command::graphic_rendition:                               // SGR
      if (sequence_.numbers > slot_count) {
        write_rendition(sequence_.beyond);
      } else {
        apply_sgr();
      }
      break;
    case Command::save_cursor: return read.size();  // drops the rest of the read
    case Command::restore_cursor: break;            // nothing to write
  }
  return at + 1;
}

// Lenient only: the read ended inside the sequence, which goes on in the
// next read.
std::size_t Converter::suspend_sequence(std::span<const std::uint8_t> read) {
  const std::span<const std::uint8_t> part = read.subspan(sequence_.start);
  const std::size_t room =
      kept_sequence_bytes - std::min(kept_sequence_bytes, sequence_earlier_.size());
  sequence_earlier_.append(part.begin(),
                           part.begin() + static_cast<std::ptrdiff_t>(std::min(room, part.size())));
  sequence_.start = 0;
  return read.size();
}

void Converter::drop_sequence(std::span<const std::uint8_t> read, std::size_t end,
                              DropReason reason) {
  sequence_.phase = Sequence::Phase::none;
  std::string bytes = std::exchange(sequence_earlier_, {});
  if (!read.empty()) {
    bytes.append(read.begin() + static_cast<std::ptrdiff_t>(sequence_.start),
                 read.begin() + static_cast<std::ptrdiff_t>(end));
  }
  dropped_.record({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, reason);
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

}  // namespace ravlin::converter
