// What the faithful rules change against the editions': for each way the
// editions' BBS files show art differently from the original, a small
// screen that the edition's lenient rules draw differently and the faithful
// rules draw as the original; and the bytes a BBS terminal would take as
// commands, drawn as glyphs.
#include <gtest/gtest.h>

#include <string>

#include "case_label.hpp"
#include "converter/converter.hpp"
#include "editions/profiles.hpp"
#include "hex.hpp"
#include "in_memory.hpp"
#include "real_art.hpp"
#include "screens/ansi_terminal.hpp"
#include "screens/bbs_terminal.hpp"
#include "screens/screen_compare.hpp"
#include "screens/screen_render.hpp"

namespace ravlin::testing {
namespace {

const converter::EditionProfile faithful_rules = converter::faithful(editions::edition_1_2);

Bytes convert_by(const converter::EditionProfile& profile, const Bytes& input) {
  return convert_in_memory(profile, input).output;
}

screens::ScreenDifference difference_by(const converter::EditionProfile& profile,
                                        const Bytes& input) {
  return screens::compare_screens(screens::draw_ansi(input),
                                  screens::draw_bbs(convert_by(profile, input)));
}

struct CauseCase {
  std::string label;
  Bytes input;
  converter::EditionProfile rules;  // an edition's rules, which show it otherwise
};

std::vector<CauseCase> cause_cases() {
  const auto text = [](std::string_view bytes) { return Bytes(bytes.begin(), bytes.end()); };
  const converter::EditionProfile lenient_1_2 = converter::lenient(editions::edition_1_2);
  return {
      {"bold on a black foreground is dark grey", text("\x1B[0;30;1mX"), lenient_1_2},
      {"blink stays on through an SGR without a 5", text("\x1B[5mA\x1B[31mB"), lenient_1_2},
      {"0x00 is a blank cell, and the read goes on", text(std::string_view("A\0B\r\nC", 6)),
       lenient_1_2},
      {"an ESC at a read's end goes on in the next read",
       text(std::string(1022, 'x') + "\x1B[1;44;33mY"), editions::edition_1_2},
      {"0x0C, 0x16 and 0x19 are glyphs",
       text("A\x0C"
            "B\x16"
            "C\x19"
            "D"),
       lenient_1_2},
      {"TAB moves to the next multiple of 8", text("A\tB"), lenient_1_2},
      {"every SGR sequence starts again in 1.1, not on a terminal", text("\x1B[31mA\x1B[1mB"),
       converter::lenient(editions::edition_1_1)},
  };
}

class CauseTest : public ::testing::TestWithParam<CauseCase> {};

TEST_P(CauseTest, TheEditionShowsItOtherwiseTheFaithfulRulesDoNot) {
  const CauseCase& c = GetParam();
  EXPECT_GT(difference_by(c.rules, c.input).cells, 0U);
  const screens::ScreenDifference faithful = difference_by(faithful_rules, c.input);
  EXPECT_EQ(faithful.cells, 0U) << screens::describe_first_difference(faithful);
}

INSTANTIATE_TEST_SUITE_P(Causes, CauseTest, ::testing::ValuesIn(cause_cases()), label_name);

// A glyph byte a BBS terminal takes as a command is written as a repeat of
// one; TAB, like BS and the other moves, becomes a move.
struct GlyphCase {
  std::string label;
  std::string input;
  std::string bbs;     // the faithful BBS bytes, in hexadecimal
  std::string screen;  // what the BBS terminal draws, as text
};

const GlyphCase glyph_cases[] = {
    {"0x0C",
     "A\x0C"
     "B",
     "41 19 0C 01 42", "A\u2640B"},
    {"0x16",
     "A\x16"
     "B",
     "41 19 16 01 42", "A\u25ACB"},
    {"0x19",
     "A\x19"
     "B",
     "41 19 19 01 42", "A\u2193B"},
    {"a run of them", std::string(6, '\x16'), "19 16 06", "\u25AC\u25AC\u25AC\u25AC\u25AC\u25AC"},
    {"TAB", "A\tB", "41 19 20 07 42", "A       B"},
    {"TAB past the last stop", std::string(77, 'x') + "\tB", "19 78 4D 20 20 42",
     std::string(77, 'x') + "  B"},
    {"BS", "AB\bC", "41 42 16 05 43", "AC"},
};

class GlyphTest : public ::testing::TestWithParam<GlyphCase> {};

TEST_P(GlyphTest, IsWrittenSoTheTerminalDrawsIt) {
  const GlyphCase& c = GetParam();
  const Bytes input(c.input.begin(), c.input.end());
  const Bytes bbs = convert_by(faithful_rules, input);
  EXPECT_EQ(to_hex(bbs), c.bbs);
  std::string shown = screens::render_screen(screens::draw_bbs(bbs));
  while (!shown.empty() && (shown.back() == '\n' || shown.back() == ' ')) shown.pop_back();
  // render_screen colours its text; the glyphs are what is compared
  std::string glyphs;
  for (std::size_t at = 0; at < shown.size(); ++at) {
    if (shown[at] == '\x1B') {
      while (at < shown.size() && shown[at] != 'm') ++at;
      continue;
    }
    glyphs += shown[at];
  }
  EXPECT_EQ(glyphs, c.screen);
}

INSTANTIATE_TEST_SUITE_P(Glyphs, GlyphTest, ::testing::ValuesIn(glyph_cases), label_name);

// Real art, with what the editions stop on or show otherwise, keeps its
// screen: at the end, and (for those that clear) a file drawn in stages.
TEST(FaithfulRealArt, EveryGeneratedFileShowsAsTheOriginal) {
  Random random(2024);
  for (int file = 0; file < 150; ++file) {
    std::string art;
    append_real_art_file(art, 2000 + static_cast<std::size_t>(file) * 40, random);
    const Bytes input(art.begin(), art.end());
    const screens::ScreenDifference difference = difference_by(faithful_rules, input);
    EXPECT_EQ(difference.otherwise(), 0U)
        << "file " << file << ": " << screens::describe_first_difference(difference);
  }
}

}  // namespace
}  // namespace ravlin::testing
