#include "converter/edition_translator.hpp"

#include <algorithm>
#include <array>

#include "converter/attribute_colours.hpp"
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

constexpr std::uint8_t white_on_black = 0x07;
constexpr std::uint8_t black_on_white = 0x70;
constexpr std::uint8_t foreground_bits = 0x07;
constexpr std::uint8_t intensity_bit = 0x08;
constexpr std::uint8_t background_bits = 0x70;

// What one SGR value does to the attribute a: a becomes (a & keep) | set,
// and also | if_black when a's foreground and intensity bits are all 0
// (bold on black is bright white, not bright black).
struct SgrAction {
  std::uint8_t keep = 0xFF;
  std::uint8_t set = 0;
  std::uint8_t if_black = 0;
  bool blink = false;
};

// What the values 0 to 47 do; the ones without an entry change nothing.
constexpr std::size_t sgr_values = 48;
constexpr std::array<SgrAction, sgr_values> sgr_table = [] {
  constexpr auto keep_all_but = [](std::uint8_t bits) { return static_cast<std::uint8_t>(~bits); };
  std::array<SgrAction, sgr_values> table{};
  table[0] = {.keep = 0, .set = white_on_black};
  table[1] = {.set = intensity_bit, .if_black = foreground_bits};
  table[4] = {.keep = keep_all_but(foreground_bits),
              .set = colour::blue};  // underline is shown as blue
  table[5] = {.blink = true};
  table[7] = {.keep = 0, .set = black_on_white};
  for (std::size_t i = 0; i < sgr_to_attribute.size(); ++i) {
    table[30 + i] = {.keep = keep_all_but(foreground_bits), .set = sgr_to_attribute[i]};
    table[40 + i] = {.keep = keep_all_but(background_bits),
                     .set = static_cast<std::uint8_t>(sgr_to_attribute[i] << 4)};
  }
  return table;
}();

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
    case Command::graphic_rendition: apply_sgr(sequence); break;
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

// Edition 1.2 carries the attribute from one sequence to the next; 1.1
// starts every sequence from black on black.
EditionTranslator::Rendition EditionTranslator::start_rendition() const {
  return {.attribute = keeps_attribute_ ? attribute_ : std::uint8_t{0x00}, .blink = false};
}

void EditionTranslator::apply_sgr_value(Rendition& rendition, std::int16_t number) {
  const auto value = static_cast<std::uint16_t>(number);  // absent (-1) is 65535: skipped
  if (value >= sgr_values) return;
  const SgrAction& action = sgr_table[value];
  if (action.blink) rendition.blink = true;
  std::uint8_t& a = rendition.attribute;
  const bool black = (a & (foreground_bits | intensity_bit)) == 0;
  a = static_cast<std::uint8_t>((a & action.keep) | action.set | (black ? action.if_black : 0));
}

// Blinking black on black is written as the blink alone.
void EditionTranslator::write_rendition(Rendition rendition) {
  std::uint8_t a = rendition.attribute;
  if (!rendition.blink || a != 0) {
    a |= code::attribute_written;
    write_set_attribute(sink_, a);
  }
  if (rendition.blink) write_blink(sink_);
  attribute_ = a;
}

void EditionTranslator::apply_sgr(const ControlSequence& sequence) {
  Rendition rendition = start_rendition();
  for (const std::int16_t number : sequence.numbers) apply_sgr_value(rendition, number);
  write_rendition(rendition);
}

}  // namespace ravlin::converter
