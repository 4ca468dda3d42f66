// Checking tables of conversions: each case is converted whole and again in
// small pieces, since the result must not depend on how the input arrives.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "convert.hpp"
#include "profiles.hpp"

namespace ravlin::testing {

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

inline const char* edition_name(const EditionProfile& profile) {
  return profile.read_limit == edition_1_2.read_limit ? "edition 1.2" : "edition 1.1";
}

// Converts input in every piece size and checks output, console text and
// whether the end-of-input byte stopped it.
inline void expect_conversion(const EditionProfile& profile, const Bytes& input,
                              const Bytes& output, std::string_view console = "",
                              bool ended = false) {
  for (const std::size_t piece : piece_sizes) {
    SCOPED_TRACE(std::string(edition_name(profile)) + ", pieces of " + std::to_string(piece));
    const Conversion result = convert(profile, input, piece);
    EXPECT_EQ(to_hex(result.output), to_hex(output));
    EXPECT_EQ(result.console, console);
    EXPECT_EQ(result.ended, ended);
  }
}

inline void expect_conversion(const EditionProfile& profile, std::string_view input_hex,
                              std::string_view output_hex, std::string_view console = "",
                              bool ended = false) {
  expect_conversion(profile, from_hex(input_hex), from_hex(output_hex), console, ended);
}

// "Unknown ANSI command, line N\n" and "Too complicated, line N".
inline std::string unknown_command(unsigned long long line) {
  return "Unknown ANSI command, line " + std::to_string(line) + "\n";
}
inline std::string too_complicated(unsigned long long line) {
  return "Too complicated, line " + std::to_string(line);
}

}  // namespace ravlin::testing
