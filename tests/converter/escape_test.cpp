// ESC [ parameters letter: cursor, goto, clear screen, save and restore, and
// the sequences that stop the run.
#include <string_view>

#include "cases.hpp"

namespace ravlin::testing {
namespace {

using namespace std::string_view_literals;

// Hands each input to expect_conversion with the output bytes and the console text expected of it,
// for both editions. An input that stops the run expects the bytes converted before the bad
// sequence and a message with the number of the read that holds it. A read ends after a line end
// or when it is full, so the filler or line feeds put before a sequence decide which read it falls
// into and where. The last test calls convert_in_memory itself, to compare the text that names the
// sequence.
struct SequenceCase {
  // The sv suffix keeps a 0x00 inside the input, which a plain literal turned into a view would
  // end at. Some control bytes are written in octal because a hex escape takes every hex digit
  // after it: \001C is 0x01 and then C, while \x01C would be the single byte 0x1C.
  std::string_view input;
  std::string_view note;
  // Hex of the whole output; for an input that stops the run, only what was written before the
  // sequence.
  std::string_view output;
  std::string console = "";  // NOLINT(readability-redundant-string-init): optional in the tables
};

// Sequences that come out the same in both editions.
const SequenceCase sequence_cases[] = {
    {"\x1b[2J"sv, "", "0C"},
    {"\x1b[J"sv, "", "0C"},
    {"\x1b[1;2J"sv, "ignores its parameters", "0C"},
    {"\x1b[10C"sv, "", "16 06 16 06 16 06 16 06 16 06 16 06 16 06 16 06 16 06 16 06"},
    {"\x1b[C"sv, "", "16 06"},
    {"\x1b[0C"sv, "", "16 06"},
    {"\x1b[0;5C"sv, "takes slot 0 as the count", "16 06"},
    {"\x1b[;5C"sv, "the empty parameter takes no slot", "16 06 16 06 16 06 16 06 16 06"},
    {"\x1b[0000003C"sv, "", "16 06 16 06 16 06"},
    {"\x1b[2A"sv, "", "16 03 16 03"},
    {"\x1b[B"sv, "", "16 04"},
    {"\x1b[4D"sv, "", "16 05 16 05 16 05 16 05"},
    {"\x1b[3k"sv, "", "16 07 16 07 16 07"},
    {"\x1b[5;10H"sv, "", "16 08 05 0A"},
    {"\x1b[H"sv, "", "16 08 00 00"},
    {"\x1b[;7H"sv, "", "16 08 07 00"},
    {"\x1b[12;1f"sv, "", "16 08 0C 01"},
    {"\x1b[7f"sv, "", "16 08 07 00"},
    {"\x1b[;;;;5;;10H"sv, "", "16 08 05 0A"},
    {"\x1b[1;2;3;4H"sv, "four numbers", "16 08 01 02"},
    {"\x1b[1;2;3;4;H"sv, "a trailing empty parameter", "16 08 01 02"},
    {"\x1b[1;2;3;45H"sv, "digits continue one number", "16 08 01 02"},
    {"\x1b[300;5H"sv, "low 8 bits of the row", "16 08 2C 05"},
    {"\x1b[255;256H"sv, "", "16 08 FF 00"},
    {"\x1b[26;1HA"sv, "ESC[26;1H: a goto may hold 0x1A", "16 08 1A 01 41"},
    {"\x1b[1;26H"sv, "", "16 08 01 1A"},
    {"\x1b[65536;65537H"sv, "numbers wrap at 16 bits", "16 08 00 01"},
    {"\x1b[65836;1H"sv, "wraps to row 300", "16 08 2C 01"},
    {"\x1b[40000;1H"sv, "a negative row counts as 0", "16 08 00 01"},
    {"\x1b[65539C"sv, "wraps to 3", "16 06 16 06 16 06"},
    {"\x1b[65536C"sv, "wraps to 0", "16 06"},
    {"\x1b[32768C"sv, "wraps negative", "16 06"},
    {"\x1b(0"sv, "drops the ESC", "28 30"},
    {"\x1b\x1b[C"sv, "ESC ESC[C", "16 06"},
    {"A\x1b\nB"sv, "ESC before a line end", "41 0A 42"},
    {"A\x1b\0B\nC"sv, "ESC before a 0x00", "41 43"},
    {"A\x1b"sv, "ESC last in the input", "41"},
    {"\x1b[A\x1b[B"sv, "sequences back to back", "16 03 16 04"},
    {"\x1b[2JAAAAA"sv, "scanning resumes after the letter", "0C 19 41 05"},

    {"\x1b[K"sv, "", "", unknown_command(1)},
    {"\x1b[2K"sv, "", "", unknown_command(1)},
    {"\x1b[h"sv, "", "", unknown_command(1)},
    {"\x1b[l"sv, "", "", unknown_command(1)},
    {"\x1b[6n"sv, "", "", unknown_command(1)},
    {"\x1b[R"sv, "", "", unknown_command(1)},
    {"\x1b[p"sv, "", "", unknown_command(1)},
    {"\x1b[F"sv, "only lower-case f is a goto", "", unknown_command(1)},
    {"\x1b[M"sv, "", "", unknown_command(1)},
    {"\x1b[S"sv, "", "", unknown_command(1)},
    {"\x1b[U"sv, "", "", unknown_command(1)},
    {"\x1b[?7h"sv, "", "", unknown_command(1)},
    {"\x1b[:"sv, "", "", unknown_command(1)},
    {"\x1b[<"sv, "", "", unknown_command(1)},
    {"\x1b[=3h"sv, "", "", unknown_command(1)},
    {"\x1b[>c"sv, "", "", unknown_command(1)},
    {"\x1b[@"sv, "", "", unknown_command(1)},
    {"\x1b[1@"sv, "", "", unknown_command(1)},
    {"\x1b[\001C"sv, "", "", unknown_command(1)},
    {"\x1b[\tC"sv, "", "", unknown_command(1)},
    {"\x1b[1\r\n"sv, "a line end", "", unknown_command(1)},
    {"\x1b[\x1b[C"sv, "", "", unknown_command(1)},
    {"\x1b[1\032A"sv, "0x1A ends nothing here", "", unknown_command(1)},
    {"\x1b[\0C\n"sv, "", "", unknown_command(1)},
    {"\x1b[1\xb9"sv, "", "", unknown_command(1)},
    {"\x1b[\x80"sv, "", "", unknown_command(1)},
    {"\x1b[\xc1"sv, "A with bit 7", "", unknown_command(1)},
    {"\x1b[1\xed"sv, "m with bit 7", "", unknown_command(1)},
    {"\x1b[;\xc8"sv, "H with bit 7", "", unknown_command(1)},
    {"\x1b[\xff"sv, "", "", unknown_command(1)},
    {"A\x1b["sv, "cut off by the end of the input", "41", unknown_command(1)},
    {"A\x1b[1;2"sv, "cut off by the end of the input", "41", unknown_command(1)},

    {"\x1b[1;2;3;4;5m"sv, "a fifth number", "", too_complicated(1)},
    {"\x1b[1;2;3;4;5K"sv, "the fifth number is met before the bad letter", "", too_complicated(1)},
    {"\x1b[1;2;3;4;K"sv, "four numbers and a bad letter", "", unknown_command(1)},
    {"\x1b[1;2;3;4;5"sv, "a fifth number cut off by the end of the input", "", too_complicated(1)},

    {"AB\x1b[1mC\x1b[KD"sv, "output before an unknown command is kept", "41 42 16 01 10 8F 43",
     unknown_command(1)},
    {"AAAAA\x1b[2C\x1b[1;2;3;4;5CA"sv, "output before a fifth number is kept",
     "19 41 05 16 06 16 06", too_complicated(1)},
    {"\n\n\x1b[K"sv, "the third read", "0A 0A", unknown_command(3)},
    {"A\r\n\x1b[1;2;3;4;5m"sv, "the second read", "41 0D 0A", too_complicated(2)},
};

// One expected output serves both editions because these inputs are far shorter than 255 bytes, so
// both cut them into the same reads. A longer input could split in edition 1.1 only and belongs in
// the boundary tests below.
TEST(EscapeParser, SequencesInBothEditions) {
  for (const SequenceCase& c : sequence_cases) {
    SCOPED_TRACE(describe(c.input, c.note));
    expect_conversion(editions::edition_1_2, from_text(c.input), from_hex(c.output), c.console);
    expect_conversion(editions::edition_1_1, from_text(c.input), from_hex(c.output), c.console);
  }
}

// An input with a result of its own for each edition. In the second row, edition 1.2 writes A,
// drops BC and its line end with the rest of the read, and goes on with D in the next: 41 44 0D
// 0A. Edition 1.1 stops at ESC[s with only 41 written.
struct EditionCase {
  std::string_view input;
  std::string_view note;
  std::string_view output_1_2;
  std::string console_1_2;
  std::string_view output_1_1;
  std::string console_1_1;
};

// ESC[s and ESC[u are commands in edition 1.2 only.
const EditionCase save_restore_cases[] = {
    {"A\x1b[uB"sv, "writes nothing", "41 42", "", "41", unknown_command(1)},
    {"A\x1b[sBC\r\nD\r\n"sv, "drops the rest of the read, line end included", "41 44 0D 0A", "",
     "41", unknown_command(1)},
    {"\x1b[s\x1a\nA"sv, "drops a 0x1A after it", "41", "", "", unknown_command(1)},
    {"\x1b[s\x1b[K\nA"sv, "drops a bad sequence after it", "41", "", "", unknown_command(1)},
    {"A\x1b[s\nB"sv, "right before the line end", "41 42", "", "41", unknown_command(1)},
    {"\x1b[5sA\nB"sv, "ignores its parameter", "42", "", "", unknown_command(1)},
    {"\n\x1b[u"sv, "in the second read", "0A", "", "0A", unknown_command(2)},
};

TEST(EscapeParser, SaveAndRestoreByEdition) {
  for (const EditionCase& c : save_restore_cases) {
    SCOPED_TRACE(describe(c.input, c.note));
    expect_conversion(editions::edition_1_2, from_text(c.input), from_hex(c.output_1_2),
                      c.console_1_2);
    expect_conversion(editions::edition_1_1, from_text(c.input), from_hex(c.output_1_1),
                      c.console_1_1);
  }
}

// Sequences at the end of a full read: 1023 bytes in edition 1.2, 255 in
// edition 1.1. The filler before them puts the boundary in place for one
// edition; the other reads the sequence whole.
TEST(EscapeParser, SequencesAtTheEndOfARead) {
  // A lone ESC at a read's end is dropped and the run goes on, but once the [ is in the same read,
  // the end of that read stops the run. The rows therefore cut right after the ESC, after the [
  // and after a first digit.
  struct {
    std::string_view what;
    // Also the offset of the tail's ESC. With 1022 it is the 1023rd byte, the last of the first
    // read in edition 1.2. In edition 1.1, 1022 is 4 * 255 + 2, so it is the third byte of the
    // fifth read and its sequence is not split.
    std::size_t filler;
    std::string_view tail;
    std::string_view output_1_2;
    std::string console_1_2;
    std::string_view output_1_1;
    std::string console_1_1;
  } const cases[] = {
      {"1.2: ESC last in a read, [ starts the next as a literal", 1022, "1B 5B 33 31 6D 41 0A",
       "5B 33 31 6D 41 0A", "", "16 01 10 84 41 0A", ""},
      {"1.1: ESC last in a read, [ starts the next as a literal", 254, "1B 5B 33 31 6D 41 0A",
       "16 01 10 84 41 0A", "", "5B 33 31 6D 41 0A", ""},
      {"1.1: ESC[K split by a read boundary is ESC and the text [K", 254, "1B 5B 4B", "",
       unknown_command(1), "5B 4B", ""},
      {"1.2: ESC[ cut off by the end of a read", 1021, "1B 5B 33 31 6D 0A", "", unknown_command(1),
       "16 01 10 84 0A", ""},
      {"1.1: ESC[ cut off by the end of a read", 253, "1B 5B 33 31 6D 0A", "16 01 10 84 0A", "", "",
       unknown_command(1)},
      {"1.2: ESC[1 cut off by the end of a read", 1020, "1B 5B 31 32 48", "", unknown_command(1),
       "16 08 0C 00", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes input = filler(c.filler) + from_hex(c.tail);
    // The filler is expected back byte for byte, so it must hold nothing that the conversion
    // shortens or rewrites.
    expect_conversion(editions::edition_1_2, input, filler(c.filler) + from_hex(c.output_1_2),
                      c.console_1_2);
    expect_conversion(editions::edition_1_1, input, filler(c.filler) + from_hex(c.output_1_1),
                      c.console_1_1);
  }
}

// Messages name the read, not the line: a 600-byte line without line end is
// one read in edition 1.2 and reads 1 to 3 in edition 1.1.
TEST(EscapeParser, MessagesCountReads) {
  struct {
    std::size_t before;
    // The offset divided by 255, plus 1: 300 lies in bytes 255 to 509, the second read, and 597 in
    // the third, which starts at 510. No offset may let the three bytes of ESC[K cross a multiple
    // of 255, or edition 1.1 would see a split sequence instead.
    unsigned read_1_1;
  } const cases[] = {{100, 1}, {300, 2}, {597, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE("ESC[K after " + std::to_string(c.before) + " bytes");
    // The parts add up to 600 bytes for every offset up to 597; a larger one would wrap the
    // unsigned subtraction.
    const Bytes input = filler(c.before) + from_hex("1B 5B 4B") + filler(597 - c.before);
    ASSERT_EQ(input.size(), 600U);
    // The filler after the sequence is missing from the output because the run has stopped.
    expect_conversion(editions::edition_1_2, input, filler(c.before), unknown_command(1));
    expect_conversion(editions::edition_1_1, input, filler(c.before), unknown_command(c.read_1_1));
  }
}

// The read counter does not wrap at 16 bits.
TEST(EscapeParser, MessagesCountReadsPastSixteenBits) {
  struct {
    // Each line feed is a read of its own, so the sequence stands in read lines + 1. A signed
    // 16-bit counter would show 32769 as -32767, and an unsigned one would show 65537 as 1.
    std::size_t lines;
    std::string_view sequence;
    std::string console;
  } const cases[] = {
      {32768, "1B 5B 4B", unknown_command(32769)},
      {32768, "1B 5B 31 3B 32 3B 33 3B 34 3B 35 6D", too_complicated(32769)},
      {65536, "1B 5B 4B", unknown_command(65537)},
      {40000, "1B 5B 4B", unknown_command(40001)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.console);
    // Last, or with lines after it, which are never converted.
    for (const std::size_t lines_after : {std::size_t{0}, std::size_t{300}}) {
      const Bytes input =
          repeated(0x0A, c.lines) + from_hex(c.sequence) + repeated(0x0A, lines_after);
      // The line feeds come out one by one, not as a repeat, since a run does not reach from one
      // read into the next.
      expect_conversion(editions::edition_1_2, input, repeated(0x0A, c.lines), c.console);
      expect_conversion(editions::edition_1_1, input, repeated(0x0A, c.lines), c.console);
    }
  }
}

// The bytes of pair_hex repeated count times, as a cursor count is written out: "16 06" and 2 give
// 16 06 16 06.
Bytes pairs(std::string_view pair_hex, std::size_t count) {
  const Bytes pair = from_hex(pair_hex);
  Bytes bytes;
  for (std::size_t i = 0; i < count; ++i) bytes.insert(bytes.end(), pair.begin(), pair.end());
  return bytes;
}

// The largest count a slot holds moves the cursor that many times.
TEST(EscapeParser, LargestCursorCount) {
  // The input is ESC[32767C, which gives 32767 pairs or 65534 bytes. One more, 32768, wraps
  // negative and moves only once, as the first table has it.
  expect_conversion(editions::edition_1_2, from_hex("1B 5B 33 32 37 36 37 43"),
                    pairs("16 06", 32767));
  // The first 41 is the letter that ends the sequence, the second a literal A, which must still
  // follow the last pair.
  expect_conversion(editions::edition_1_1, from_hex("1B 5B 33 32 37 36 37 41 41"),
                    pairs("16 03", 32767) + from_hex("41"));
}

}  // namespace
}  // namespace ravlin::testing

namespace ravlin::testing {
namespace {

// A parse error names the sequence it stopped on, as far as it was read.
TEST(EscapeParser, ErrorsNameTheSequence) {
  struct {
    std::string_view input;
    // The digits of a number stay together, the other parts are set apart by spaces, and a space,
    // control byte or byte with bit 7 is shown in hex. The text ends with the byte that ended the
    // sequence, so the xy after ESC[2K is left out.
    std::string_view sequence;
  } const cases[] = {
      {"\x1b[?7h", "ESC [ ? 7 h"},
      {"AB\x1b[2Kxy", "ESC [ 2 K"},
      {"\x1b[0;44;1;5;34m", "ESC [ 0 ; 44 ; 1 ; 5 ; 34 m"},
      {"\x1b[1\xb9", "ESC [ 1 0xB9"},
      {"\x1b[1;2\r\n", "ESC [ 1 ; 2 0x0D"},
      {"\x1b[ 1q", "ESC [ 0x20 1 q"},
      {"\x1b[12;3", "ESC [ 12 ; 3 (cut off by the end of a read)"},
      {"\x1b[=3", "ESC [ = 3 (cut off by the end of a read)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const Conversion result = convert_in_memory(editions::edition_1_2, from_text(c.input));
    // Checked apart from the text, so that a sequence reported without a console message fails
    // too.
    EXPECT_NE(result.console, "") << "no parse error";
    EXPECT_EQ(result.sequence, c.sequence);
  }
}

}  // namespace
}  // namespace ravlin::testing
