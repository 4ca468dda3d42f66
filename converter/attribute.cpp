// SGR colour parameters turned into set-attribute and blink commands.
#include <algorithm>
#include <array>
#include <cstring>

#include "converter.hpp"

namespace ravlin {

namespace {

// What one SGR value does to the attribute a, as masks rather than a switch:
// colour art holds several values in every sequence, in no foreseeable
// order. a becomes (a & keep) | set, and also | if_black when a's low four
// bits were 0 (bold on black is bright white, not bright black).
struct SgrAction {
  std::uint8_t keep = 0xFF;
  std::uint8_t set = 0;
  std::uint8_t if_black = 0;
  std::uint8_t blink = 0;  // 1: a number, so that blink requests add up without a branch
};

constexpr std::uint8_t white_on_black = 0x07;
constexpr std::uint8_t black_on_white = 0x70;
constexpr std::uint8_t foreground_bits = 0x07;
constexpr std::uint8_t intensity_bit = 0x08;
constexpr std::uint8_t background_bits = 0x70;
constexpr std::uint8_t blue = 0x01;

// ANSI colour order (black red green yellow blue magenta cyan white) to the
// attribute's (black blue green cyan red magenta yellow white).
constexpr std::array<std::uint8_t, 8> attribute_colour = {0, 4, 2, 6, 1, 5, 3, 7};

// Values 0 to 47 act; anything above is skipped, as the last entry does.
constexpr std::size_t sgr_values = 48;

constexpr std::array<SgrAction, sgr_values + 1> sgr_table = [] {
  constexpr auto keep_not = [](std::uint8_t bits) { return static_cast<std::uint8_t>(~bits); };
  std::array<SgrAction, sgr_values + 1> table{};
  table[0] = {0, white_on_black};
  table[1] = {0xFF, intensity_bit, foreground_bits};
  table[4] = {keep_not(foreground_bits), blue};  // underline is shown as blue
  table[5].blink = 1;
  table[7] = {0, black_on_white};
  for (std::size_t i = 0; i < attribute_colour.size(); ++i) {
    table[30 + i] = {keep_not(foreground_bits), attribute_colour[i]};
    table[40 + i] = {keep_not(background_bits),
                     static_cast<std::uint8_t>(attribute_colour[i] << 4)};
  }
  return table;
}();

std::uint8_t apply(std::int16_t slot, std::uint8_t a, std::uint8_t& blink) {
  const auto value = static_cast<std::uint16_t>(slot);  // absent (-1) is 65535
  const SgrAction& action = sgr_table[std::min<std::size_t>(value, sgr_values)];
  blink |= action.blink;
  const std::uint8_t black = (a & (foreground_bits | intensity_bit)) == 0 ? action.if_black : 0;
  return static_cast<std::uint8_t>((a & action.keep) | action.set | black);
}

// The set-attribute command when set, then the blink command when blink.
// Whether a sequence blinks is anyone's guess, so when there is room both
// are stored and only the ones asked for kept.
void write_sgr_commands(ByteSink& sink, bool set, std::uint8_t attribute, bool blink) {
  constexpr std::size_t set_size = 4;
  constexpr std::size_t blink_size = 2;
  if (!sink.has_room(set_size + blink_size)) {
    if (set) write_set_attribute(sink, attribute);
    if (blink) write_blink(sink);
    return;
  }
  std::uint8_t* const out = sink.end();
  const std::size_t kept = set ? set_size : 0;
  const std::uint8_t set_command[] = {code::video, code::set_attribute, code::attribute_lead,
                                      attribute};
  const std::uint8_t blink_command[] = {code::video, code::blink};
  std::memcpy(out, set_command, set_size);
  std::memcpy(out + kept, blink_command, blink_size);
  sink.advance(kept + blink_size * static_cast<std::size_t>(blink));
}

}  // namespace

void Converter::apply_sgr() {
  std::uint8_t blink_requests = 0;
  std::uint8_t a = profile_.keeps_attribute ? attribute_ : 0x00;
  for (const std::int16_t slot : slots_) a = apply(slot, a, blink_requests);
  const bool blink = blink_requests != 0;
  // Blinking black on black writes the blink alone. (Not as !blink || a != 0:
  // that is a branch on blinking.)
  const bool set = (a | (blink_requests ^ 1U)) != 0;
  if (set) a |= code::attribute_written;
  write_sgr_commands(sink_, set, a, blink);
  attribute_ = a;
}

}  // namespace ravlin
