// What the numbers of one SGR sequence do to the attribute byte under the
// editions' rules, a number at a time by a table and without a branch: the
// same work for every number, so that the kind of number cannot be
// mispredicted.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "converter/attribute_colours.hpp"

namespace ravlin::converter {

namespace sgr {

inline constexpr std::uint8_t final_byte = 'm';  // of every SGR sequence
inline constexpr std::uint8_t white_on_black = 0x07;
inline constexpr std::uint8_t black_on_white = 0x70;
inline constexpr std::uint8_t foreground_bits = 0x07;
inline constexpr std::uint8_t intensity_bit = 0x08;
inline constexpr std::uint8_t background_bits = 0x70;

// What one SGR value does to the attribute a: a becomes (a & keep) | set,
// and also | if_black when a's foreground and intensity bits are all 0
// (bold on black is bright white, not bright black).
struct Action {
  std::uint8_t keep = 0xFF;
  std::uint8_t set = 0;
  std::uint8_t if_black = 0;
  std::uint8_t blink = 0;
};

// What the values 0 to 47 do, and in the last entry what every other value
// does: nothing. The values without an entry change nothing either.
inline constexpr std::size_t values = 48;
inline constexpr std::array<Action, values + 1> actions = [] {
  constexpr auto keep_all_but = [](std::uint8_t bits) { return static_cast<std::uint8_t>(~bits); };
  std::array<Action, values + 1> table{};
  table[0] = {.keep = 0, .set = white_on_black};
  table[1] = {.set = intensity_bit, .if_black = foreground_bits};
  table[4] = {.keep = keep_all_but(foreground_bits),
              .set = colour::blue};  // underline is shown as blue
  table[5] = {.blink = 1};
  table[7] = {.keep = 0, .set = black_on_white};
  for (std::size_t i = 0; i < sgr_to_attribute.size(); ++i) {
    table[30 + i] = {.keep = keep_all_but(foreground_bits), .set = sgr_to_attribute[i]};
    table[40 + i] = {.keep = keep_all_but(background_bits),
                     .set = static_cast<std::uint8_t>(sgr_to_attribute[i] << 4)};
  }
  return table;
}();

// What the number does; absent (-1) and every value past the table do nothing.
inline const Action& action_of(std::int16_t number) {
  return actions[std::min<std::size_t>(static_cast<std::uint16_t>(number), values)];
}

}  // namespace sgr

// What one SGR sequence comes to so far.
struct SgrRendition {
  std::uint8_t attribute = 0;
  std::uint8_t blink = 0;  // 1 once a number asked for blinking

  // A number of the sequence; absent (-1) and every value past the table's
  // change nothing.
  void apply(std::int16_t number) {
    const sgr::Action& action = sgr::action_of(number);
    const auto black = static_cast<std::uint8_t>(
        0U - unsigned((attribute & (sgr::foreground_bits | sgr::intensity_bit)) == 0));
    attribute = static_cast<std::uint8_t>((attribute & action.keep) | action.set |
                                          (action.if_black & black));
    blink |= action.blink;
  }
};

}  // namespace ravlin::converter
