// ESC [ parameters letter: cursor, goto, clear screen, save and restore, and
// the sequences that stop the run.
#include <string_view>

#include "cases.hpp"

namespace ravlin::testing {
namespace {

// Checks how ESC [ sequences become output bytes, or stop the run with a message, in both
// editions. Table rows hold hex input with the hex output and console text expected from it, and
// the tests hand them to expect_conversion once per edition. A stopped run is expected to keep the
// output written before the bad sequence. Inputs built from filler or line feeds put a sequence at
// a chosen place in the reads, because a read boundary cuts a sequence and messages count reads.
// The last test drives a Converter directly, since expect_conversion does not look at the sequence
// a ParseError carries.
struct SequenceCase {
  std::string_view what;
  std::string_view input;
  // A cursor move comes out as one pair per step, so ESC[3k gives 16 07 three times. A goto is 16
  // 08 followed by a row and a column byte: row 300 keeps its low 8 bits, 300 - 256 = 44, hence
  // 2C.
  std::string_view output;
  // Empty means the run must finish without a parse error. Otherwise this is the exact message,
  // and output holds only what came before the sequence that stopped the run.
  std::string console = "";  // NOLINT(readability-redundant-string-init): optional in the tables
};

// Sequences that come out the same in both editions.
const SequenceCase sequence_cases[] = {
    {"ESC[2J", "1B 5B 32 4A", "0C"},
    {"ESC[J", "1B 5B 4A", "0C"},
    {"ESC[1;2J ignores its parameters", "1B 5B 31 3B 32 4A", "0C"},
    {"ESC[10C", "1B 5B 31 30 43", "16 06 16 06 16 06 16 06 16 06 16 06 16 06 16 06 16 06 16 06"},
    {"ESC[C", "1B 5B 43", "16 06"},
    {"ESC[0C", "1B 5B 30 43", "16 06"},
    {"ESC[0;5C takes slot 0 as the count", "1B 5B 30 3B 35 43", "16 06"},
    {"ESC[;5C: the empty parameter takes no slot", "1B 5B 3B 35 43",
     "16 06 16 06 16 06 16 06 16 06"},
    {"ESC[0000003C", "1B 5B 30 30 30 30 30 30 33 43", "16 06 16 06 16 06"},
    {"ESC[2A", "1B 5B 32 41", "16 03 16 03"},
    {"ESC[B", "1B 5B 42", "16 04"},
    {"ESC[4D", "1B 5B 34 44", "16 05 16 05 16 05 16 05"},
    {"ESC[3k", "1B 5B 33 6B", "16 07 16 07 16 07"},
    {"ESC[5;10H", "1B 5B 35 3B 31 30 48", "16 08 05 0A"},
    {"ESC[H", "1B 5B 48", "16 08 00 00"},
    {"ESC[;7H", "1B 5B 3B 37 48", "16 08 07 00"},
    {"ESC[12;1f", "1B 5B 31 32 3B 31 66", "16 08 0C 01"},
    {"ESC[7f", "1B 5B 37 66", "16 08 07 00"},
    {"ESC[;;;;5;;10H", "1B 5B 3B 3B 3B 3B 35 3B 3B 31 30 48", "16 08 05 0A"},
    {"ESC[1;2;3;4H: four numbers", "1B 5B 31 3B 32 3B 33 3B 34 48", "16 08 01 02"},
    {"ESC[1;2;3;4;H: a trailing empty parameter", "1B 5B 31 3B 32 3B 33 3B 34 3B 48",
     "16 08 01 02"},
    {"ESC[1;2;3;45H: digits continue one number", "1B 5B 31 3B 32 3B 33 3B 34 35 48",
     "16 08 01 02"},
    {"ESC[300;5H: low 8 bits of the row", "1B 5B 33 30 30 3B 35 48", "16 08 2C 05"},
    {"ESC[255;256H", "1B 5B 32 35 35 3B 32 35 36 48", "16 08 FF 00"},
    {"ESC[26;1H: a goto may hold 0x1A", "1B 5B 32 36 3B 31 48 41", "16 08 1A 01 41"},
    {"ESC[1;26H", "1B 5B 31 3B 32 36 48", "16 08 01 1A"},
    {"ESC[65536;65537H: numbers wrap at 16 bits", "1B 5B 36 35 35 33 36 3B 36 35 35 33 37 48",
     "16 08 00 01"},
    {"ESC[65836;1H wraps to row 300", "1B 5B 36 35 38 33 36 3B 31 48", "16 08 2C 01"},
    {"ESC[40000;1H: a negative row counts as 0", "1B 5B 34 30 30 30 30 3B 31 48", "16 08 00 01"},
    {"ESC[65539C wraps to 3", "1B 5B 36 35 35 33 39 43", "16 06 16 06 16 06"},
    {"ESC[65536C wraps to 0", "1B 5B 36 35 35 33 36 43", "16 06"},
    {"ESC[32768C wraps negative", "1B 5B 33 32 37 36 38 43", "16 06"},
    {"ESC(0 drops the ESC", "1B 28 30", "28 30"},
    {"ESC ESC[C", "1B 1B 5B 43", "16 06"},
    {"ESC before a line end", "41 1B 0A 42", "41 0A 42"},
    {"ESC before a 0x00", "41 1B 00 42 0A 43", "41 43"},
    {"ESC last in the input", "41 1B", "41"},
    {"sequences back to back", "1B 5B 41 1B 5B 42", "16 03 16 04"},
    {"scanning resumes after the letter", "1B 5B 32 4A 41 41 41 41 41", "0C 19 41 05"},

    {"ESC[K", "1B 5B 4B", "", unknown_command(1)},
    {"ESC[2K", "1B 5B 32 4B", "", unknown_command(1)},
    {"ESC[h", "1B 5B 68", "", unknown_command(1)},
    {"ESC[l", "1B 5B 6C", "", unknown_command(1)},
    {"ESC[6n", "1B 5B 36 6E", "", unknown_command(1)},
    {"ESC[R", "1B 5B 52", "", unknown_command(1)},
    {"ESC[p", "1B 5B 70", "", unknown_command(1)},
    {"ESC[F: only lower-case f is a goto", "1B 5B 46", "", unknown_command(1)},
    {"ESC[M", "1B 5B 4D", "", unknown_command(1)},
    {"ESC[S", "1B 5B 53", "", unknown_command(1)},
    {"ESC[U", "1B 5B 55", "", unknown_command(1)},
    {"ESC[?7h", "1B 5B 3F 37 68", "", unknown_command(1)},
    {"ESC[:", "1B 5B 3A", "", unknown_command(1)},
    {"ESC[<", "1B 5B 3C", "", unknown_command(1)},
    {"ESC[=3h", "1B 5B 3D 33 68", "", unknown_command(1)},
    {"ESC[>c", "1B 5B 3E 63", "", unknown_command(1)},
    {"ESC[@", "1B 5B 40", "", unknown_command(1)},
    {"ESC[1@", "1B 5B 31 40", "", unknown_command(1)},
    {"ESC[ then 0x01", "1B 5B 01 43", "", unknown_command(1)},
    {"ESC[ then a tab", "1B 5B 09 43", "", unknown_command(1)},
    {"ESC[1 then the line end", "1B 5B 31 0D 0A", "", unknown_command(1)},
    {"ESC[ then ESC", "1B 5B 1B 5B 43", "", unknown_command(1)},
    {"ESC[1 then 0x1A, which ends nothing here", "1B 5B 31 1A 41", "", unknown_command(1)},
    {"ESC[ then 0x00", "1B 5B 00 43 0A", "", unknown_command(1)},
    {"ESC[1 then 0xB9", "1B 5B 31 B9", "", unknown_command(1)},
    {"ESC[ then 0x80", "1B 5B 80", "", unknown_command(1)},
    {"ESC[ then 0xC1, A with bit 7", "1B 5B C1", "", unknown_command(1)},
    {"ESC[1 then 0xED, m with bit 7", "1B 5B 31 ED", "", unknown_command(1)},
    {"ESC[; then 0xC8, H with bit 7", "1B 5B 3B C8", "", unknown_command(1)},
    {"ESC[ then 0xFF", "1B 5B FF", "", unknown_command(1)},
    {"ESC[ cut off by the end of the input", "41 1B 5B", "41", unknown_command(1)},
    {"ESC[1;2 cut off by the end of the input", "41 1B 5B 31 3B 32", "41", unknown_command(1)},

    {"ESC[1;2;3;4;5m: a fifth number", "1B 5B 31 3B 32 3B 33 3B 34 3B 35 6D", "",
     too_complicated(1)},
    {"the fifth number is met before the bad letter", "1B 5B 31 3B 32 3B 33 3B 34 3B 35 4B", "",
     too_complicated(1)},
    {"four numbers and a bad letter", "1B 5B 31 3B 32 3B 33 3B 34 3B 4B", "", unknown_command(1)},
    {"a fifth number cut off by the end of the input", "1B 5B 31 3B 32 3B 33 3B 34 3B 35", "",
     too_complicated(1)},

    {"output before an unknown command is kept", "41 42 1B 5B 31 6D 43 1B 5B 4B 44",
     "41 42 16 01 10 8F 43", unknown_command(1)},
    {"output before a fifth number is kept",
     "41 41 41 41 41 1B 5B 32 43 1B 5B 31 3B 32 3B 33 3B 34 3B 35 43 41", "19 41 05 16 06 16 06",
     too_complicated(1)},
    {"the third read", "0A 0A 1B 5B 4B", "0A 0A", unknown_command(3)},
    {"the second read", "41 0D 0A 1B 5B 31 3B 32 3B 33 3B 34 3B 35 6D", "41 0D 0A",
     too_complicated(2)},
};

// A row belongs here only if both editions give the same result for it. Counts wrap to signed 16
// bits: 65539 becomes 3 and gives three moves, while 32768 becomes negative and gives one move, as
// a count of 0 does.
TEST(EscapeParser, SequencesInBothEditions) {
  for (const SequenceCase& c : sequence_cases) {
    // The checks sit in a shared helper, so without this label a failure would show the edition
    // and piece size but not the row.
    SCOPED_TRACE(c.what);
    expect_conversion(edition_1_2, c.input, c.output, c.console);
    expect_conversion(edition_1_1, c.input, c.output, c.console);
  }
}

// One input with an expectation for each edition, for sequences that one carries out and the other
// rejects. On the rejecting side the output ends where the sequence began: 41 1B 5B 75 42 gives 41
// 42 in edition 1.2 but only 41 in edition 1.1.
struct EditionCase {
  std::string_view what;
  std::string_view input;
  std::string_view output_1_2;
  std::string console_1_2;
  std::string_view output_1_1;
  std::string console_1_1;
};

// ESC[s and ESC[u are commands in edition 1.2 only.
const EditionCase save_restore_cases[] = {
    {"ESC[u writes nothing", "41 1B 5B 75 42", "41 42", "", "41", unknown_command(1)},
    {"ESC[s drops the rest of the read, line end included", "41 1B 5B 73 42 43 0D 0A 44 0D 0A",
     "41 44 0D 0A", "", "41", unknown_command(1)},
    {"ESC[s drops a 0x1A after it", "1B 5B 73 1A 0A 41", "41", "", "", unknown_command(1)},
    {"ESC[s drops a bad sequence after it", "1B 5B 73 1B 5B 4B 0A 41", "41", "", "",
     unknown_command(1)},
    {"ESC[s right before the line end", "41 1B 5B 73 0A 42", "41 42", "", "41", unknown_command(1)},
    {"ESC[5s ignores its parameter", "1B 5B 35 73 41 0A 42", "42", "", "", unknown_command(1)},
    {"ESC[u in the second read", "0A 1B 5B 75", "0A", "", "0A", unknown_command(2)},
};

// After ESC[s the dropping has to last until the read ends, even when the rest of the read arrives
// in later feed calls, as it does with pieces of one byte. The line end is dropped too, so the
// text before the sequence and the next line join up: 41 is followed directly by 44.
TEST(EscapeParser, SaveAndRestoreByEdition) {
  for (const EditionCase& c : save_restore_cases) {
    SCOPED_TRACE(c.what);
    expect_conversion(edition_1_2, c.input, c.output_1_2, c.console_1_2);
    expect_conversion(edition_1_1, c.input, c.output_1_1, c.console_1_1);
  }
}

// Sequences at the end of a full read: 1023 bytes in edition 1.2, 255 in
// edition 1.1. The filler before them puts the boundary in place for one
// edition; the other reads the sequence whole.
TEST(EscapeParser, SequencesAtTheEndOfARead) {
  struct {
    std::string_view what;
    // Also the offset of the tail's first byte. After 1022 bytes the ESC is byte 1023, the last of
    // the first read in edition 1.2. In edition 1.1 the fifth read starts at offset 4 * 255 =
    // 1020, so the same tail lies whole inside it.
    std::size_t filler;
    std::string_view tail;
    // Expected output of the tail alone; the filler in front of it is added when the case is run.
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
    // The filler holds no line end, so only the read limit can end a read before the tail.
    const Bytes input = filler(c.filler) + from_hex(c.tail);
    // A filler converts to itself, so it can stand unchanged in front of the expected tail. It is
    // expected even where the tail stops the run.
    expect_conversion(edition_1_2, input, filler(c.filler) + from_hex(c.output_1_2), c.console_1_2);
    expect_conversion(edition_1_1, input, filler(c.filler) + from_hex(c.output_1_1), c.console_1_1);
  }
}

// Messages name the read, not the line: a 600-byte line without line end is
// one read in edition 1.2 and reads 1 to 3 in edition 1.1.
TEST(EscapeParser, MessagesCountReads) {
  struct {
    // Offset of the ESC in the 600-byte input.
    std::size_t before;
    // Equals before / 255 + 1 in whole numbers: 300 / 255 + 1 = 2 and 597 / 255 + 1 = 3. The three
    // bytes of the sequence must fall in one read, or the boundary would cut it and change the
    // outcome.
    unsigned read_1_1;
  } const cases[] = {{100, 1}, {300, 2}, {597, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE("ESC[K after " + std::to_string(c.before) + " bytes");
    // The sequence takes 3 bytes and the two fillers share the other 597, so the length stays the
    // same wherever the sequence goes. The second filler must not show up in the output, as the
    // run has stopped by then.
    const Bytes input = filler(c.before) + from_hex("1B 5B 4B") + filler(597 - c.before);
    ASSERT_EQ(input.size(), 600U);
    expect_conversion(edition_1_2, input, filler(c.before), unknown_command(1));
    expect_conversion(edition_1_1, input, filler(c.before), unknown_command(c.read_1_1));
  }
}

// The read counter does not wrap at 16 bits.
TEST(EscapeParser, MessagesCountReadsPastSixteenBits) {
  struct {
    std::size_t lines;
    std::string_view sequence;
    std::string console;
  } const cases[] = {
      {32768, "1B 5B 4B", unknown_command(32769)},
      {32768, "1B 5B 31 3B 32 3B 33 3B 34 3B 35 6D", too_complicated(32769)},
      {65536, "1B 5B 4B", unknown_command(65537)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.console);
    const Bytes input = repeated(0x0A, c.lines) + from_hex(c.sequence);
    expect_conversion(edition_1_2, input, repeated(0x0A, c.lines), c.console);
    expect_conversion(edition_1_1, input, repeated(0x0A, c.lines), c.console);
  }
}

// Repeats the given bytes count times, to build the expected output of a long cursor move; a count
// of 0 gives no bytes.
Bytes pairs(std::string_view pair_hex, std::size_t count) {
  const Bytes pair = from_hex(pair_hex);
  Bytes bytes;
  for (std::size_t i = 0; i < count; ++i) bytes.insert(bytes.end(), pair.begin(), pair.end());
  return bytes;
}

// The largest count a slot holds moves the cursor that many times.
TEST(EscapeParser, LargestCursorCount) {
  // 32767 is the largest signed 16-bit value; one more wraps negative and moves only once. The
  // output is 2 * 32767 = 65534 bytes from 8 bytes of input.
  expect_conversion(edition_1_2, from_hex("1B 5B 33 32 37 36 37 43"), pairs("16 06", 32767));
  // The first 41 is the letter that ends the sequence, cursor up; the second is plain text, which
  // shows that scanning goes on after the long move.
  expect_conversion(edition_1_1, from_hex("1B 5B 33 32 37 36 37 41 41"),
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
    // The digits of a number stay together and other bytes stand apart, with a space and bytes
    // outside printable ASCII written as hex. Text around the sequence is left out: AB and xy do
    // not appear for ESC[2K.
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
    const Bytes input = from_text(c.input);
    MemoryDrain drain;
    ByteSink sink(drain);
    // A new converter for each case, because a parse error ends the run of the one before.
    Converter converter(edition_1_2, sink);
    try {
      converter.feed(input);
      // Needed for the two cut-off inputs: after feed alone more bytes could still follow, so only
      // the end of the input shows that the sequence is incomplete.
      converter.finish();
      // Reached only when neither call threw. It records a failure without leaving the loop, so
      // the remaining inputs are still tried.
      ADD_FAILURE() << "no parse error";
    } catch (const ParseError& error) {
      EXPECT_EQ(error.sequence(), c.sequence);
    }
  }
}

}  // namespace
}  // namespace ravlin::testing
