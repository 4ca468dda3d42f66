// Which control sequences the faithful rules draw, and how SGR numbers
// group: the one definition that the faithful conversion and the ANSI
// terminal of --verify share, so that both draw the same sequences.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "converter/control_sequence.hpp"

namespace ravlin::converter {

enum class FaithfulCommand : std::uint8_t {
  none,  // changes nothing on the screen: dropped and counted
  cursor_up,
  cursor_down,
  cursor_right,
  cursor_left,
  go_to,
  erase_display,  // 0, 1 or 2
  erase_line,     // 0, 1 or 2
  save_cursor,
  restore_cursor,
  graphic_rendition,
  autowrap_on,   // ESC [ ? 7 h
  autowrap_off,  // ESC [ ? 7 l
};

FaithfulCommand faithful_command(const ControlSequence& sequence);

// The bytes after an ESC that no "[" follows: intermediates go on, a final
// byte ends the sequence with it, and any other byte ends it before itself.
// Such a sequence shows nothing.
enum class EscapeByte : std::uint8_t { intermediate, final_byte, other };

constexpr EscapeByte escape_byte(std::uint8_t b) {
  if (b >= 0x20 && b <= 0x2F) return EscapeByte::intermediate;
  if (b >= 0x30 && b <= 0x7E) return EscapeByte::final_byte;
  return EscapeByte::other;
}

// A count: absent, zero or negative counts as 1.
inline std::size_t count_of(std::int16_t number) {
  return number < 1 ? 1 : static_cast<std::size_t>(number);
}

// A number that is absent or negative counts as 0.
inline int value_of(std::int16_t number) {
  return number < 0 ? 0 : number;
}

// One part of an SGR sequence: a number, or 38 or 48 with a colour of 256
// (kind 5, index) or of 24 bits (kind 2, red green blue). A 38 or 48 of any
// other kind, or with too few numbers, makes no part.
struct SgrPart {
  int value = 0;
  int colour_kind = 0;  // 5 or 2 for 38 and 48; 0 otherwise
  int colour[3] = {0, 0, 0};
};

template <typename Take>
void for_each_sgr_part(std::span<const std::int16_t> numbers, Take take) {
  if (numbers.empty()) take(SgrPart{});
  for (std::size_t at = 0; at < numbers.size(); ++at) {
    const int value = value_of(numbers[at]);
    if (value != 38 && value != 48) {
      take(SgrPart{.value = value});
      continue;
    }
    const int kind = at + 1 < numbers.size() ? value_of(numbers[at + 1]) : -1;
    if (kind == 5 && at + 2 < numbers.size()) {
      const int index = value_of(numbers[at + 2]);
      if (index < 256) take(SgrPart{.value = value, .colour_kind = 5, .colour = {index, 0, 0}});
      at += 2;
    } else if (kind == 2 && at + 4 < numbers.size()) {
      take(SgrPart{.value = value,
                   .colour_kind = 2,
                   .colour = {value_of(numbers[at + 2]) & 0xFF, value_of(numbers[at + 3]) & 0xFF,
                              value_of(numbers[at + 4]) & 0xFF}});
      at += 4;
    } else if (kind == 5 || kind == 2) {
      return;  // too few numbers: the rest is taken by it
    } else {
      ++at;  // 38 or 48 and a kind that is none: both skipped
    }
  }
}

}  // namespace ravlin::converter
