// The fuzz target's structured input reaches every piece it promises and is
// built of whole pieces only: read back by a tokenizer of its own, a screen
// holds no broken sequence and no SAUCE record but at its end.
#include "structured_ansi.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "generated_screens.hpp"

namespace ravlin::testing {
namespace {

constexpr std::size_t sauce_size = 128;

// What a screen was seen to hold, each as a short name: "C:none", "C:0",
// "C:count", "H:row;col", "J:2", "sgr:38;5", "sgr:31", "byte:0C", ...
struct Seen {
  // A set, because the same name turns up in thousands of inputs and the tests only ask whether it
  // was seen at all.
  std::set<std::string> names;
  // An "inner SAUCE" entry lands here too, so an empty vector means both kinds of damage are
  // absent.
  std::vector<std::string> broken;  // an ESC not starting a whole sequence
};

// Only the exact text "0" is the zero form: "00" or "12" is a count, and no digits at all is
// "none".
std::string count_form(std::string_view numbers) {
  if (numbers.empty()) return "none";
  if (numbers == "0") return "0";
  return "count";
}

// An empty field counts as 0, so "1;;3" gives 1, 0, 3 and an empty text gives a single 0. The
// result is therefore never empty, and callers may take element 0 unchecked. The text should hold
// digits and semicolons only.
std::vector<unsigned> numbers_of(std::string_view text) {
  std::vector<unsigned> numbers;
  unsigned value = 0;
  for (const char c : text) {
    if (c == ';') {
      numbers.push_back(value);
      value = 0;
    } else {
      value = value * 10 + static_cast<unsigned>(c - '0');
    }
  }
  numbers.push_back(value);
  return numbers;
}

void see_sgr(std::string_view parameters, Seen& seen) {
  if (parameters.empty()) {
    seen.names.insert("sgr:none");
    return;
  }
  const std::vector<unsigned> numbers = numbers_of(parameters);
  // Counts the raw numbers, those belonging to a colour included: "38;2;1;2;3" is already five.
  if (numbers.size() > 4) seen.names.insert("sgr:more than four");
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    // A 38 or 48 opens a longer colour form only when a number follows it; as the last number it
    // is noted like any plain one.
    if ((numbers[i] == 38 || numbers[i] == 48) && i + 1 < numbers.size()) {
      seen.names.insert("sgr:" + std::to_string(numbers[i]) + ';' + std::to_string(numbers[i + 1]));
      // Skips the colour's own numbers, so that a palette index of 31 is not reported as "sgr:31".
      // With "38;5;31;1", i goes from 0 to 2 here, the loop's step makes it 3, and the next number
      // read is the 1. After 38;2 there are three components instead of one index, hence 4.
      i += numbers[i + 1] == 5 ? 2 : 4;
    } else {
      seen.names.insert("sgr:" + std::to_string(numbers[i]));
    }
  }
}

void see_go_to(char letter, std::string_view parameters, Seen& seen) {
  const std::size_t semicolon = parameters.find(';');
  // Without a semicolon the position is npos, and substr then gives the whole text as the row.
  const std::string_view row = parameters.substr(0, semicolon);
  std::string name = std::string(1, letter) + ':' + (row.empty() ? "" : "row");
  if (semicolon != std::string_view::npos) {
    // A semicolon with nothing after it reads as column 0, so "5;" notes both "H:row;col" and
    // "column 0".
    const unsigned column = numbers_of(parameters.substr(semicolon + 1))[0];
    name += ";col";
    if (column == 0) seen.names.insert("column 0");
    if (column > 80) seen.names.insert("column past 80");
  }
  // An omitted row is told apart from a written 0: only the written one counts as "row 0".
  if (!row.empty() && numbers_of(row)[0] == 0) seen.names.insert("row 0");
  seen.names.insert(name);
}

// Needs a whole sequence: ESC, '[', any parameters and a final letter, so at least three bytes.
// see() checks that before calling.
void see_sequence(std::string_view sequence, Seen& seen) {
  const char letter = sequence.back();
  // Drops the two opening bytes and the letter: ESC[2J has four bytes, which leaves one, the "2".
  const std::string_view parameters = sequence.substr(2, sequence.size() - 3);
  if (std::string_view("ABCD").find(letter) != std::string_view::npos) {
    seen.names.insert(std::string(1, letter) + ':' + count_form(parameters));
  } else if (letter == 'H' || letter == 'f') {
    see_go_to(letter, parameters, seen);
  } else if (letter == 'm') {
    see_sgr(parameters, seen);
  } else if (letter == 't') {
    seen.names.insert("t:" + std::to_string(numbers_of(parameters).size()));
  } else {
    seen.names.insert(std::string(sequence.substr(2)));  // "2J", "K", "s", "?7l", "7h"
  }
}

// Letters only, narrower than what a terminal accepts: a sequence ending in '@' would be reported
// as broken.
bool is_final(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool is_parameter(char c) {
  return (c >= '0' && c <= '9') || c == ';' || c == '?';
}

// The screen's bytes up to a SAUCE record at its end, which is noted.
std::string_view without_sauce(std::string_view screen, Seen& seen) {
  // The size has to be checked first: on a shorter screen the subtraction would wrap round and
  // substr would throw.
  if (screen.size() < sauce_size || screen.substr(screen.size() - sauce_size, 7) != "SAUCE00") {
    return screen;
  }
  const auto flags = static_cast<unsigned char>(screen[screen.size() - sauce_size + 105]);
  seen.names.insert("sauce flags " + std::to_string(unsigned{flags}));
  return screen.substr(0, screen.size() - sauce_size);
}

// Cuts off a closing SAUCE record, then walks the remaining bytes once, noting control bytes, long
// runs and sequences. Names are added to what seen already holds, so one Seen can gather many
// screens.
void see(const Bytes& bytes, Seen& seen) {
  // The views below point into this copy, so it has to live until the walk is over.
  const std::string text(bytes.begin(), bytes.end());
  const std::string_view screen = without_sauce(text, seen);
  // The record at the end is already gone, so any match left is one inside the screen.
  if (screen.find("SAUCE00") != std::string_view::npos) seen.broken.emplace_back("inner SAUCE");
  std::size_t run = 0;
  for (std::size_t at = 0; at < screen.size(); ++at) {
    const char c = screen[at];
    run = at > 0 && screen[at - 1] == c ? run + 1 : 1;
    // Equality notes a long run once, as it reaches 1000, however far it goes on.
    if (run == 1000) seen.names.insert("run of 1000");
    if (c != '\x1B') {
      // Where char is signed, bytes from 0x80 up are negative and would pass for control bytes
      // without the cast.
      if (static_cast<unsigned char>(c) < 0x20)
        seen.names.insert("byte:" + to_hex({Bytes{static_cast<std::uint8_t>(c)}}));
      continue;
    }
    std::size_t end = at + 1;
    if (end < screen.size() && screen[end] == '[') {
      for (++end; end < screen.size() && is_parameter(screen[end]); ++end) {
      }
    }
    // The end check comes first because it guards both reads after it: for an ESC in the last
    // byte, end equals the size.
    if (end >= screen.size() || screen[at + 1] != '[' || !is_final(screen[end])) {
      seen.broken.emplace_back(screen.substr(at, end - at));
      // Goes on right after the ESC, so the rest of a broken sequence is still looked at as
      // ordinary bytes.
      continue;
    }
    see_sequence(screen.substr(at, end + 1 - at), seen);
    // Stops on the final letter; the loop's own step then moves past it.
    at = end;
  }
}

// A piece byte for each piece there is.
std::vector<unsigned> a_byte_for_each_piece() {
  std::vector<unsigned> bytes;
  std::set<structured_ansi::Piece> pieces;
  for (unsigned byte = 0; byte < 256; ++byte) {
    // insert reports true only for a piece not met before, so the lowest byte of each piece is
    // kept.
    if (pieces.insert(structured_ansi::piece_for(byte)).second) bytes.push_back(byte);
  }
  return bytes;
}

// Every piece from a piece byte and the two bytes after it: all values of
// one of them, a spread of the other.
TEST(StructuredAnsi, ReachesEveryPieceItPromises) {
  constexpr unsigned spread[] = {0, 1, 2, 3, 9, 81, 255};
  Seen seen;
  const auto see_input = [&seen](unsigned piece, unsigned first, unsigned second) {
    const std::uint8_t input[] = {static_cast<std::uint8_t>(piece),
                                  static_cast<std::uint8_t>(first),
                                  static_cast<std::uint8_t>(second), 3, 200};
    // All screens share one Seen, since no single input could show every form.
    see(structured_ansi_screen(input), seen);
  };
  for (const unsigned piece : a_byte_for_each_piece()) {
    for (unsigned all = 0; all < 256; ++all) {
      // Each piece is tried with 256 * 7 * 2 = 3584 inputs, against 65,536 for every pair of
      // bytes.
      for (const unsigned some : spread) {
        see_input(piece, all, some);
        see_input(piece, some, all);
      }
    }
  }
  // These names must match the spelling see() produces. The check goes one way: a form seen but
  // not listed here does not fail the test, so a new piece needs its names added.
  std::vector<std::string> expected = {"A:none",
                                       "A:0",
                                       "A:count",
                                       "B:none",
                                       "B:0",
                                       "B:count",
                                       "C:none",
                                       "C:0",
                                       "C:count",
                                       "D:none",
                                       "D:0",
                                       "D:count",
                                       "H:",
                                       "H:row",
                                       "H:;col",
                                       "H:row;col",
                                       "f:",
                                       "f:row;col",
                                       "row 0",
                                       "column 0",
                                       "column past 80",
                                       "J",
                                       "0J",
                                       "1J",
                                       "2J",
                                       "K",
                                       "0K",
                                       "1K",
                                       "2K",
                                       "s",
                                       "u",
                                       "?7l",
                                       "?7h",
                                       "7h",
                                       "?33h",
                                       "?33l",
                                       "t:4",
                                       "sgr:none",
                                       "sgr:more than four",
                                       "sgr:38;5",
                                       "sgr:48;5",
                                       "sgr:38;2",
                                       "sgr:48;2",
                                       "byte:0D",
                                       "byte:0A",
                                       "byte:08",
                                       "byte:09",
                                       "byte:07",
                                       "byte:00",
                                       "byte:0C",
                                       "byte:16",
                                       "byte:19",
                                       "byte:1A",
                                       "run of 1000",
                                       "sauce flags 0",
                                       "sauce flags 1"};
  // Read from the generator's own table, so a value added there is expected here as well.
  for (const std::uint8_t value : structured_ansi::sgr_values) {
    expected.push_back("sgr:" + std::to_string(value));
  }
  for (const std::string& name : expected) EXPECT_TRUE(seen.names.contains(name)) << name;
  // The message is evaluated only on failure, so front() is never called on an empty vector.
  EXPECT_TRUE(seen.broken.empty()) << seen.broken.front();
}

// Long random inputs: whole pieces only, within the size asked.
TEST(StructuredAnsi, BuildsWholePiecesWithinItsSize) {
  Random random(9);
  for (int round = 0; round < 200; ++round) {
    Bytes input(random.between(0, 4000));
    for (std::uint8_t& byte : input) byte = static_cast<std::uint8_t>(random.next());
    const Bytes screen = structured_ansi_screen(input, 8'000);
    // A fresh Seen each round ties a broken sequence to the round that made it.
    Seen seen;
    see(screen, seen);
    EXPECT_TRUE(seen.broken.empty()) << "round " << round << ": " << seen.broken.front();
    // The size asked for is not a hard cap: up to 1,100 bytes more are accepted, 9,100 in all.
    EXPECT_LE(screen.size(), 8'000 + 1'100) << "round " << round;
  }
  const std::uint8_t input[] = {1, 2, 3, 250, 7};
  // The same input must give the same screen, or a fuzzing failure could not be replayed.
  EXPECT_EQ(structured_ansi_screen(input), structured_ansi_screen(input));
}

}  // namespace
}  // namespace ravlin::testing
