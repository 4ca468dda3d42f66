// A converter begun again on another input converts it as a new converter
// would: only what the SGR sequences do is kept from the inputs before.
#include <string>
#include <vector>

#include "case_label.hpp"
#include "cases.hpp"

namespace ravlin::testing {
namespace {

const converter::EditionProfile* const all_rules[] = {&e12, &e11, &lenient_1_2, &lenient_1_1,
                                                      &faithful_1_2};

// Art without a line end for longer than a read of either edition, some of
// its sequences cut by a read's end: "ESC [ 1 ; 3 n m" and a few glyphs.
Bytes art_without_line_ends(std::size_t size) {
  Bytes bytes;
  for (std::size_t i = 0; bytes.size() < size; ++i) {
    const Bytes piece = from_text("\x1b[1;3" + std::to_string(i % 8) + "m") + filler(3 + i % 5);
    bytes.insert(bytes.end(), piece.begin(), piece.end());
  }
  return bytes;
}

struct InTurnCase {
  const char* label;
  std::vector<Bytes> inputs;  // converted in this order
};

const InTurnCase in_turn_cases[] = {
    // 1.2 carries the colour from one SGR sequence to the next, but not
    // into the next input; the "5" remembered in the first means the same
    // in the second.
    {"ColoursStartAfresh",
     {from_text("\x1b[1;34mA\x1b[5mB\r\n"), from_text("\x1b[5mC\x1b[1;34mD")}},
    {"AfterAFailure", {from_text("A\x1b[7hB\x1b[1m\r\n"), from_text("\x1b[1mC\r\nD")}},
    {"AfterTheEndOfInputByte",
     {from_text("AB\x1a"
                "CD"),
      from_text("EF\r\n")}},
    // What a sequence cut off by the end of an input began is not where the
    // next input begins.
    {"AfterASequenceCutOffByTheEnd", {from_text("A\x1b[1;3"), from_text("4mB\x1b[0m")}},
    {"AfterAnEscapeEndingTheInput", {filler(254) + from_hex("1B"), from_text("[1mX\r\n")}},
    {"AfterLostBytes", {from_text("AB") + from_hex("00") + from_text("CD\r\nEF"), from_text("GH")}},
    {"AfterASavedCursor", {from_text("A\x1b[sB\r\nC\x1b[2;5H"), from_text("D\x1b[uE")}},
    {"AfterAWrapTurnedOff", {from_text("\x1b[?7l\x1b[10;70H0123456789"), filler(90)}},
    {"LinesLongerThanAnyRead", {art_without_line_ends(3000), art_without_line_ends(2500)}},
    {"EmptyInputs", {Bytes{}, from_text("\x1b[31mA"), Bytes{}}},
};

class InTurn : public ::testing::TestWithParam<InTurnCase> {};

TEST_P(InTurn, EachInputConvertsAsWithANewConverter) {
  const std::vector<Bytes>& inputs = GetParam().inputs;
  for (const converter::EditionProfile* profile : all_rules) {
    for (const std::size_t piece : {std::size_t{0}, std::size_t{7}}) {
      for (const converter::InstructionSet instructions : instruction_sets) {
        const Feeding feeding = pieces_of(piece, 64, instructions);
        const std::vector<Conversion> in_turn = convert_in_turn(*profile, inputs, feeding);
        ASSERT_EQ(in_turn.size(), inputs.size());
        for (std::size_t i = 0; i < inputs.size(); ++i) {
          SCOPED_TRACE(std::string(edition_name(*profile)) + " rules " +
                       std::to_string(static_cast<int>(profile->rules)) + ", pieces of " +
                       std::to_string(piece) + ", " + instruction_set_name(instructions) +
                       ", input " + std::to_string(i));
          const Conversion alone = convert_in_memory(*profile, inputs[i], feeding);
          EXPECT_EQ(to_hex(in_turn[i].output), to_hex(alone.output));
          EXPECT_EQ(in_turn[i].console, alone.console);
          EXPECT_EQ(in_turn[i].ended, alone.ended);
          EXPECT_EQ(in_turn[i].reads, alone.reads);
          EXPECT_EQ(in_turn[i].dropped, alone.dropped);
          EXPECT_EQ(in_turn[i].lost, alone.lost);
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(, InTurn, ::testing::ValuesIn(in_turn_cases), label_name);

}  // namespace
}  // namespace ravlin::testing
