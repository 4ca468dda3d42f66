#include "converter/edition_translator.hpp"

#include <algorithm>
#include <array>

#include "converter/output_codes.hpp"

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
  table['A'] = Command::cursor_up;     // CUU
  table['B'] = Command::cursor_down;   // CUD
  table['C'] = Command::cursor_right;  // CUF
  table['D'] = Command::cursor_left;   // CUB
  table['k'] = Command::code_7;
  table['H'] = Command::go_to;              // CUP
  table['f'] = Command::go_to;              // HVP
  table['J'] = Command::clear_screen;       // ED, any mode
  table['m'] = Command::graphic_rendition;  // SGR
  if (save_restore) {
    table['s'] = Command::save_cursor;
    table['u'] = Command::restore_cursor;
  }
  return table;
}

constexpr CommandTable commands_with_save_restore = command_table(true);
constexpr CommandTable commands_without_save_restore = command_table(false);

}  // namespace

EditionTranslator::EditionTranslator(const EditionProfile& profile, ByteSink& sink)
    : accepts_save_restore_(profile.accepts_save_restore),
      keeps_attribute_(profile.keeps_attribute),
      sink_(sink) {}

bool EditionTranslator::knows(std::uint8_t final_byte) const {
  const CommandTable& commands =
      accepts_save_restore_ ? commands_with_save_restore : commands_without_save_restore;
  return commands[final_byte] != Command::unknown;
}

EditionTranslator::Result EditionTranslator::translate(const ControlSequence& sequence) {
  const CommandTable& commands =
      accepts_save_restore_ ? commands_with_save_restore : commands_without_save_restore;
  switch (commands[sequence.final_byte]) {
    case Command::unknown: return Result::unknown;
    case Command::cursor_up: emit_cursor(code::cursor_up, sequence); break;
    case Command::cursor_down: emit_cursor(code::cursor_down, sequence); break;
    case Command::cursor_right: emit_cursor(code::cursor_right, sequence); break;
    case Command::cursor_left: emit_cursor(code::cursor_left, sequence); break;
    case Command::code_7: emit_cursor(code::code_7, sequence); break;
    case Command::go_to: go_to(sequence); break;
    case Command::clear_screen: write_clear_screen(sink_); break;
    case Command::graphic_rendition: apply_sgr(sequence.numbers); break;
    case Command::save_cursor: return Result::ends_read;
    case Command::restore_cursor: break;  // nothing to write
  }
  return Result::translated;
}

// The first number is the count; absent or zero moves once.
void EditionTranslator::emit_cursor(std::uint8_t cursor_code, const ControlSequence& sequence) {
  write_cursor(sink_, cursor_code, static_cast<unsigned>(std::max<int>(sequence.number(0), 1)));
}

// Absent or negative coordinates count as 0.
void EditionTranslator::go_to(const ControlSequence& sequence) {
  const auto coordinate = [](std::int16_t number) { return number < 0 ? 0U : unsigned(number); };
  write_goto(sink_, coordinate(sequence.number(0)), coordinate(sequence.number(1)));
}

}  // namespace ravlin::converter
