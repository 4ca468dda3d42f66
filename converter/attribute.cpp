// SGR colour parameters turned into set-attribute and blink commands.
#include <array>

#include "converter/attribute_colours.hpp"
#include "converter/converter.hpp"

namespace ravlin::converter {

namespace {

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

// Edition 1.2 carries the attribute from one sequence to the next; 1.1
// starts every sequence from black on black.
Converter::Rendition Converter::start_rendition() const {
  return {.attribute = profile_.keeps_attribute ? attribute_ : std::uint8_t{0x00}, .blink = false};
}

void Converter::apply_sgr_value(Rendition& rendition, std::int16_t slot) {
  const auto value = static_cast<std::uint16_t>(slot);  // absent (-1) is 65535: skipped
  if (value >= sgr_values) return;
  const SgrAction& action = sgr_table[value];
  if (action.blink) rendition.blink = true;
  std::uint8_t& a = rendition.attribute;
  const bool black = (a & (foreground_bits | intensity_bit)) == 0;
  a = static_cast<std::uint8_t>((a & action.keep) | action.set | (black ? action.if_black : 0));
}

// Blinking black on black is written as the blink alone.
void Converter::write_rendition(Rendition rendition) {
  std::uint8_t a = rendition.attribute;
  if (!rendition.blink || a != 0) {
    a |= code::attribute_written;
    write_set_attribute(sink_, a);
  }
  if (rendition.blink) write_blink(sink_);
  attribute_ = a;
}

void Converter::apply_sgr() {
  Rendition rendition = start_rendition();
  for (const std::int16_t slot : slots_) apply_sgr_value(rendition, slot);
  write_rendition(rendition);
}

}  // namespace ravlin::converter
