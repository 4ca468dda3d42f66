/*
 * Turns one finished control sequence into video codes: its final byte picks a command from a
 * 256-entry table and its numbers supply the arguments. Both possible tables are built at compile
 * time, and the profile given at construction decides which one knows() and translate() consult.
 * What is written goes to the sink; only SGR sequences also change the attribute held between
 * calls.
 */
#include "converter/edition_translator.hpp"

#include <algorithm>
#include <array>

#include "converter/output_codes.hpp"

namespace ravlin::converter {

namespace {

enum class Command : std::uint8_t {
  unknown,
  cursor,  // EditionTranslator::cursor_code() says which
  go_to,
  clear_screen,
  graphic_rendition,
  save_cursor,
  restore_cursor,
};

using CommandTable = std::array<Command, 256>;

// Bytes not listed stay unknown because value-initialisation gives zero and unknown is the first
// enumerator; it has to remain first.
constexpr CommandTable command_table(bool save_restore) {
  CommandTable table{};
  for (const std::uint8_t cursor : {'A', 'B', 'C', 'D', 'k'}) table[cursor] = Command::cursor;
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

// Compares in both directions, so a letter added to just one of the two tables stops the build:
// 'E' added to command_table() alone would be a cursor command with code 0.
constexpr bool cursor_commands_agree(const CommandTable& table) {
  for (std::size_t b = 0; b < table.size(); ++b) {
    const bool cursor = EditionTranslator::cursor_code(static_cast<std::uint8_t>(b)) != 0;
    if (cursor != (table[b] == Command::cursor)) return false;
  }
  return true;
}

constexpr CommandTable commands_with_save_restore = command_table(true);
constexpr CommandTable commands_without_save_restore = command_table(false);
static_assert(cursor_commands_agree(commands_with_save_restore) &&
                  cursor_commands_agree(commands_without_save_restore),
              "every cursor command has its code");

}  // namespace

// kept_bits_ masks the attribute an SGR sequence starts from: of 0x07, 0xFF keeps 0x07 and 0x00
// leaves 0. The sink is held by reference and must outlive the translator.
EditionTranslator::EditionTranslator(const EditionProfile& profile, ByteSink& sink)
    : accepts_save_restore_(profile.accepts_save_restore),
      kept_bits_(profile.keeps_attribute ? 0xFF : 0x00),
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
    case Command::cursor: emit_cursor(cursor_code(sequence.final_byte), sequence); break;
    case Command::go_to: go_to(sequence); break;
    case Command::clear_screen: write_clear_screen(sink_); break;
    case Command::graphic_rendition: apply_sgr(sequence.numbers); break;
    // Writes nothing; dropping the rest of the read is left to the caller.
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
  // Tested before the cast, since -1 turned straight into unsigned would be a huge coordinate.
  const auto coordinate = [](std::int16_t number) { return number < 0 ? 0U : unsigned(number); };
  write_goto(sink_, coordinate(sequence.number(0)), coordinate(sequence.number(1)));
}

}  // namespace ravlin::converter
