// SGR colour parameters turned into set-attribute and blink commands.
#include <algorithm>
#include <array>

#include "converter.hpp"

namespace ravlin {

namespace {

enum class Rendition : std::uint8_t {
  none,
  reset,
  bold,
  underline,
  blink,
  inverse,
  foreground,
  background,
};

struct SgrAction {
  Rendition rendition = Rendition::none;
  std::uint8_t colour = 0;  // attribute bits for foreground and background
};

// ANSI colour order (black red green yellow blue magenta cyan white) to the
// attribute's (black blue green cyan red magenta yellow white).
constexpr std::array<std::uint8_t, 8> attribute_colour = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr std::size_t sgr_values = 48;  // 0 to 47; anything above is skipped

constexpr std::array<SgrAction, sgr_values> sgr_table = [] {
  std::array<SgrAction, sgr_values> table{};
  table[0] = {Rendition::reset};
  table[1] = {Rendition::bold};
  table[4] = {Rendition::underline};
  table[5] = {Rendition::blink};
  table[7] = {Rendition::inverse};
  for (std::size_t i = 0; i < attribute_colour.size(); ++i) {
    table[30 + i] = {Rendition::foreground, attribute_colour[i]};
    table[40 + i] = {Rendition::background, static_cast<std::uint8_t>(attribute_colour[i] << 4)};
  }
  return table;
}();

constexpr std::uint8_t white_on_black = 0x07;
constexpr std::uint8_t black_on_white = 0x70;
constexpr std::uint8_t foreground_bits = 0x07;
constexpr std::uint8_t intensity_bit = 0x08;
constexpr std::uint8_t background_bits = 0x70;
constexpr std::uint8_t blue = 0x01;

std::uint8_t apply(const SgrAction& action, std::uint8_t a, bool& blink) {
  switch (action.rendition) {
    case Rendition::none: return a;
    case Rendition::reset: return white_on_black;
    case Rendition::bold:  // bold on black is bright white, not bright black
      return a | ((a & (foreground_bits | intensity_bit)) == 0 ? foreground_bits | intensity_bit
                                                               : intensity_bit);
    case Rendition::underline: return (a & ~foreground_bits) | blue;  // shown as blue
    case Rendition::blink: blink = true; return a;
    case Rendition::inverse: return black_on_white;
    case Rendition::foreground: return (a & ~foreground_bits) | action.colour;
    case Rendition::background: return (a & ~background_bits) | action.colour;
  }
  return a;
}

// A 0 or 7 anywhere replaces the attribute whole, so what follows it no
// longer depends on the attribute before the sequence.
bool replaces_attribute(const Converter::Slots& slots) {
  return std::any_of(slots.begin(), slots.end(), [](std::int16_t v) { return v == 0 || v == 7; });
}

}  // namespace

void Converter::apply_sgr() {
  if (profile_.keeps_attribute && !replaced_start_attribute_) {
    if (replaces_attribute(slots_)) {
      replaced_start_attribute_ = true;
    } else {
      used_start_attribute_ = true;
    }
  }
  bool blink = false;
  std::uint8_t a = profile_.keeps_attribute ? attribute_ : 0x00;
  for (const std::int16_t slot : slots_) {
    const auto value = static_cast<std::uint16_t>(slot);  // absent (-1) is 65535
    if (value < sgr_values) a = apply(sgr_table[value], a, blink);
  }
  // Blinking black on black writes the blink alone.
  if (!blink || a != 0) {
    a |= code::attribute_written;
    write_set_attribute(sink_, a);
  }
  if (blink) write_blink(sink_);
  attribute_ = a;
}

}  // namespace ravlin
