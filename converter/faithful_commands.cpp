/*
 * Decides which command a control sequence stands for. The final byte gives a candidate from a
 * table, then the private marker and the numbers can still turn it down. The result depends on the
 * sequence alone, not on earlier ones.
 */
#include "converter/faithful_commands.hpp"

#include <algorithm>
#include <array>

namespace ravlin::converter {

namespace {

// Unlisted bytes are none, the zero enumerator. The entries for h and l are provisional:
// faithful_command() accepts them only for mode 7.
constexpr std::array<FaithfulCommand, 256> command_table = [] {
  std::array<FaithfulCommand, 256> table{};
  table['A'] = FaithfulCommand::cursor_up;
  table['B'] = FaithfulCommand::cursor_down;
  table['C'] = FaithfulCommand::cursor_right;
  table['D'] = FaithfulCommand::cursor_left;
  table['H'] = FaithfulCommand::go_to;
  table['f'] = FaithfulCommand::go_to;
  table['J'] = FaithfulCommand::erase_display;
  table['K'] = FaithfulCommand::erase_line;
  table['s'] = FaithfulCommand::save_cursor;
  table['u'] = FaithfulCommand::restore_cursor;
  table['m'] = FaithfulCommand::graphic_rendition;
  table['h'] = FaithfulCommand::autowrap_on;
  table['l'] = FaithfulCommand::autowrap_off;
  return table;
}();

constexpr std::uint8_t private_mode_marker = '?';
constexpr std::int16_t autowrap_mode = 7;
constexpr int most_erase_mode = 2;

}  // namespace

FaithfulCommand faithful_command(const ControlSequence& sequence) {
  if (sequence.malformed) return FaithfulCommand::none;
  const FaithfulCommand command = command_table[sequence.final_byte];
  const bool mode =
      command == FaithfulCommand::autowrap_on || command == FaithfulCommand::autowrap_off;
  if (mode) {
    // The 7 may stand anywhere among the numbers: ESC [ ? 25 ; 7 l turns wrapping off, while ESC [
    // ? 25 l is none.
    const bool autowrap =
        sequence.private_marker == private_mode_marker &&
        std::ranges::find(sequence.numbers, autowrap_mode) != sequence.numbers.end();
    return autowrap ? command : FaithfulCommand::none;
  }
  if (sequence.private_marker != 0) return FaithfulCommand::none;
  const bool erase =
      command == FaithfulCommand::erase_display || command == FaithfulCommand::erase_line;
  // An absent number counts as 0, so ESC [ J passes, but ESC [ 3 J is none.
  if (erase && value_of(sequence.number(0)) > most_erase_mode) return FaithfulCommand::none;
  return command;
}

}  // namespace ravlin::converter
