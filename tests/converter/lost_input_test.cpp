// The input bytes a conversion never converts are counted, and counting
// them changes no byte of the output.
#include <string>
#include <string_view>

#include "case_label.hpp"
#include "cases.hpp"
#include "converter/faithful_conversion.hpp"

namespace ravlin::testing {
namespace {

// A read of 1.1 (255 bytes) or 1.2 (1023) that ends in an ESC.
Bytes read_ending_in_escape(const converter::EditionProfile& profile) {
  return filler(profile.read_limit - 2) + from_hex("1B");
}

struct LostCase {
  const char* label;
  const converter::EditionProfile* profile;
  Bytes input;
  Bytes output;
  std::uint64_t lost;
};

const LostCase lost_cases[] = {
    {"NothingLostInPlainText", &e12, from_text("Hi\r\nthere"), from_text("Hi\r\nthere"), 0},
    // The rest of the read, its line end included; the next read is converted.
    {"ZeroDropsTheRestOfItsRead", &e12, from_text("AB") + from_hex("00") + from_text("CD\r\nEF"),
     from_text("ABEF"), 4},
    {"ZeroBeforeTheLineEnd", &e11, from_text("AB") + from_hex("00") + from_text("\r\n"),
     from_text("AB"), 2},
    {"ZeroLastInTheInput", &e12, from_text("AB") + from_hex("00"), from_text("AB"), 0},
    {"TwoZerosInOneRead", &e12, from_hex("41 00 42 00 43 0A"), from_text("A"), 4},
    {"SaveDropsTheRestOfItsRead", &e12, from_text("A\x1b[sxyz\r\nB"), from_text("AB"), 5},
    {"RestoreLosesNothing", &e12, from_text("A\x1b[uxyz"), from_text("Axyz"), 0},
    // The end-of-input byte ends the screen; what follows is not screen text.
    {"EndOfInputLosesNothing", &e12,
     from_text("AB\x1a"
               "CD\r\n"),
     from_text("AB"), 0},
    // The ESC is dropped at the end of its read, and the sequence it began
    // is drawn as text at the start of the next: all of it counts.
    {"EscapeEndsA1_1Read", &e11, read_ending_in_escape(e11) + from_text("[1;44;33mX\r\n"),
     filler(254) + from_text("[1;44;33mX\r\n"), 10},
    {"EscapeEndsA1_2Read", &e12, read_ending_in_escape(e12) + from_text("[2J\r\n"),
     filler(1022) + from_text("[2J\r\n"), 4},
    {"EscapeEndsAReadAndTheSequenceIsCut", &e11, read_ending_in_escape(e11) + from_text("[1;4"),
     filler(254) + from_text("[1;4"), 5},
    // An ESC not followed by "[" is dropped wherever it stands.
    {"EscapeEndsAReadWithoutASequence", &e11, read_ending_in_escape(e11) + from_text("(0X"),
     filler(254) + from_text("(0X"), 0},
    {"EscapeEndsTheInput", &e12, from_text("AB\x1b"), from_text("AB"), 0},
    // The lenient rules go on across reads, but a 0x00 still drops the rest
    // of its read, here the end of a sequence it cut.
    {"LenientSequenceGoesOnAcrossReads", &lenient_1_1,
     read_ending_in_escape(lenient_1_1) + from_text("[31mX"),
     filler(254) + from_hex("16 01 10 84") + from_text("X"), 0},
    {"LenientZeroInsideASequence", &lenient_1_2,
     from_text("\x1b[4") + from_hex("00") + from_text("1mX\r\nY"), from_text("Y"), 5},
    {"LenientSave", &lenient_1_2, from_text("A\x1b[sxyz\r\nB"), from_text("AB"), 5},
};

class LostInput : public ::testing::TestWithParam<LostCase> {};

TEST_P(LostInput, IsCountedWhateverThePieces) {
  const LostCase& lost = GetParam();
  for (const std::size_t piece : piece_sizes) {
    SCOPED_TRACE("pieces of " + std::to_string(piece));
    const Conversion result = convert(*lost.profile, lost.input, piece);
    EXPECT_EQ(result.console, "");
    EXPECT_EQ(to_hex(result.output), to_hex(lost.output));
    EXPECT_EQ(result.lost, lost.lost);
  }
}

INSTANTIATE_TEST_SUITE_P(, LostInput, ::testing::ValuesIn(lost_cases), label_name);

// The faithful rules draw every byte as an ANSI terminal does (a 0x00 is a
// blank there, and an ESC at any place starts its sequence), up to the
// screen's last row: what would go below it is lost.
TEST(FaithfulRules, LoseOnlyWhatGoesBelowTheLastRow) {
  constexpr std::size_t rows = converter::FaithfulConversion::max_rows;
  Bytes full_rows;
  for (std::size_t row = 0; row < rows; ++row) full_rows = full_rows + from_text("x\r\n");
  const Bytes wrapped_rows(rows * 80, 'w');
  struct {
    const char* note;
    Bytes input;
    std::uint64_t lost;
  } const cases[] = {
      {"a 0x00", from_text("AB") + from_hex("00") + from_text("CD\r\nEF"), 0},
      {"an ESC at the end of a read", read_ending_in_escape(e12) + from_text("[31mX\r\n"), 0},
      {"every row, the last line end included", full_rows, 0},
      {"a line after the last row", full_rows + from_text("tail"), 4},
      {"glyphs that wrap below the last row", wrapped_rows + from_text("yz"), 2},
  };
  for (const auto& c : cases) {
    for (const std::size_t piece : {0, 7, 4096}) {
      SCOPED_TRACE(std::string(c.note) + ", pieces of " + std::to_string(piece));
      const Conversion result = convert(faithful_1_2, c.input, piece);
      EXPECT_EQ(result.lost, c.lost);
      EXPECT_FALSE(result.ended);
    }
  }
}

}  // namespace
}  // namespace ravlin::testing
