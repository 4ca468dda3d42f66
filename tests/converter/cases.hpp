// Checking tables of conversions: each case is converted whole and again in
// small pieces, since the result must not depend on how the input arrives.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "convert.hpp"
#include "editions/profiles.hpp"

namespace ravlin::testing {

// The rules the tables convert by: each edition's own, lenient and faithful.
inline constexpr const converter::EditionProfile& e12 = editions::edition_1_2;
inline constexpr const converter::EditionProfile& e11 = editions::edition_1_1;
inline constexpr converter::EditionProfile lenient_1_2 = converter::lenient(e12);
inline constexpr converter::EditionProfile lenient_1_1 = converter::lenient(e11);
inline constexpr converter::EditionProfile faithful_1_2 = converter::faithful(e12);

// Piece sizes every case is fed in; 0 is the whole input at once.
inline constexpr std::array<std::size_t, 4> piece_sizes = {0, 1, 2, 7};

// Digits and letters without two equal bytes in a row, so that no run is
// compressed: the output of a filler is the filler itself.
inline Bytes filler(std::size_t count) {
  static constexpr std::string_view pattern = "0123456789abcdefghijklmnopqrstuvwxyz";
  Bytes bytes;
  for (std::size_t i = 0; i < count; ++i) bytes.push_back(pattern[i % pattern.size()]);
  return bytes;
}

inline const char* edition_name(const converter::EditionProfile& profile) {
  return profile.read_limit == editions::edition_1_2.read_limit ? "edition 1.2" : "edition 1.1";
}

// Converts input in every piece size with each instruction set and checks
// output, console text and whether the end-of-input byte stopped it.
inline void expect_conversion(const converter::EditionProfile& profile, const Bytes& input,
                              const Bytes& output, std::string_view console = "",
                              bool ended = false) {
  for (const converter::InstructionSet instructions : instruction_sets) {
    for (const std::size_t piece : piece_sizes) {
      SCOPED_TRACE(std::string(edition_name(profile)) + ", pieces of " + std::to_string(piece) +
                   ", " + instruction_set_name(instructions));
      const Conversion result = convert(profile, input, piece, instructions);
      EXPECT_EQ(to_hex(result.output), to_hex(output));
      EXPECT_EQ(result.console, console);
      EXPECT_EQ(result.ended, ended);
    }
  }
}

inline void expect_conversion(const converter::EditionProfile& profile, std::string_view input_hex,
                              std::string_view output_hex, std::string_view console = "",
                              bool ended = false) {
  expect_conversion(profile, from_hex(input_hex), from_hex(output_hex), console, ended);
}

// Input as a reader of the tables sees it, with a note: "ESC[1;2J ignores
// its parameters", "A\x1A B".
inline std::string describe(std::string_view input, std::string_view note) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string text;
  for (const char c : input) {
    const auto b = static_cast<std::uint8_t>(c);
    if (b == 0x1B) {
      text += "ESC";
    } else if (b >= 0x20 && b < 0x7F) {
      text += c;
    } else {
      text += "\\x";
      text += digits[b >> 4];
      text += digits[b & 0x0F];
    }
  }
  if (!note.empty()) text.append(" ").append(note);
  return text;
}

// "Unknown ANSI command, line N\n" and "Too complicated, line N".
inline std::string unknown_command(unsigned long long line) {
  return "Unknown ANSI command, line " + std::to_string(line) + "\n";
}
inline std::string too_complicated(unsigned long long line) {
  return "Too complicated, line " + std::to_string(line);
}

}  // namespace ravlin::testing
