// Copying reads, compressing runs, and the bytes 0x00 and 0x1A.
#include <string_view>
#include <vector>

#include "cases.hpp"

namespace ravlin::testing {
namespace {

struct ScanCase {
  std::string_view what;
  std::string_view input;
  std::string_view output;
  bool ended = false;
};

// The same in both editions: no read here comes near 255 bytes.
constexpr ScanCase scan_cases[] = {
    {"five equal bytes", "41 41 41 41 41", "19 41 05"},
    {"four equal bytes", "41 41 41 41", "41 41 41 41"},
    {"six equal bytes", "41 41 41 41 41 41", "19 41 06"},
    {"26 equal bytes: one literal and 25",
     "2D 2D 2D 2D 2D 2D 2D 2D 2D 2D 2D 2D 2D 2D 2D 2D 2D 2D 2D 2D 2D 2D 2D 2D 2D 2D",
     "2D 19 2D 19"},
    {"26 equal bytes, then the next byte",
     "2D 2D 2D 2D 2D 2D 2D 2D 2D 2D 2D 2D 2D 2D 2D 2D 2D 2D 2D 2D 2D 2D 2D 2D 2D 2D 41",
     "2D 19 2D 19 41"},
    {"27 equal bytes",
     "2D 2D 2D 2D 2D 2D 2D 2D 2D 2D 2D 2D 2D 2D 2D 2D 2D 2D 2D 2D 2D 2D 2D 2D 2D 2D 2D",
     "19 2D 1B"},
    {"thirty blanks and a line end",
     "20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 "
     "0D 0A",
     "19 20 1E 0D 0A"},
    {"runs between literals", "41 41 42 42 42 42 42 43 43 43 43 43 43 44",
     "41 41 19 42 05 19 43 06 44"},
    {"plain text is copied as it is", "48 65 6C 6C 6F 0D 0A 57 6F 72 6C 64",
     "48 65 6C 6C 6F 0D 0A 57 6F 72 6C 64"},
    {"command bytes are copied as literals", "16 01 10 8C 19 41 05 16 06 0C 16 08 02 01",
     "16 01 10 8C 19 41 05 16 06 0C 16 08 02 01"},
    {"four 0x16 stay literals", "16 16 16 16", "16 16 16 16"},
    {"five 0x16 are a run", "16 16 16 16 16", "19 16 05"},
    {"six 0x19 are a run", "19 19 19 19 19 19", "19 19 06"},
    {"bytes above 0x7F", "80 FE FF FF FF FF FF", "80 FE 19 FF 05"},
    {"line ends end every read, so they never form a run", "0A 0A 0A 0A 0A 0A",
     "0A 0A 0A 0A 0A 0A"},
    {"an ESC splits a run", "41 41 41 1B 5B 43 41 41 41", "41 41 41 16 06 41 41 41"},
    {"a dropped ESC splits a run", "41 41 41 1B 41 41 41", "41 41 41 41 41 41"},

    {"0x00 drops the rest of the read, line end included", "41 42 00 43 44 0D 0A 45 0D 0A",
     "41 42 45 0D 0A"},
    {"0x00 first in a read", "00 41 41 41 41 41 0D 0A 42", "42"},
    {"0x00 hides a later 0x1A of the same read", "41 00 1A 0A 42", "41 42"},
    {"0x00 right after a run", "42 42 42 42 42 00 43 0A", "19 42 05"},

    {"0x1A ends the conversion", "61 62 1A 63 64", "61 62", true},
    {"0x1A ends the later reads too", "41 0A 42 1A 43 0A 44", "41 0A 42", true},
    {"0x1A first", "1A 41 0A 42", "", true},
    {"0x1A after a run", "41 41 41 41 41 41 1A 41 41 41 41 41", "19 41 06", true},
    {"0x1A after a dropped ESC", "41 1B 1A 41", "41", true},
};

TEST(Scanner, WorkedExamplesAndEdgeCases) {
  for (const ScanCase& c : scan_cases) {
    SCOPED_TRACE(c.what);
    expect_conversion(editions::edition_1_2, c.input, c.output, "", c.ended);
    expect_conversion(editions::edition_1_1, c.input, c.output, "", c.ended);
  }
}

// A 0x00 loses the rest of its own read only: in edition 1.1 this line is
// two reads, and the second is converted.
TEST(Scanner, ZeroByteDropsItsReadOnly) {
  const Bytes after = filler(300);
  const Bytes input = filler(10) + from_hex("00") + after + from_hex("0A");
  expect_conversion(editions::edition_1_2, input, filler(10));
  // The first read is bytes 0 to 254; the second starts at input byte 255,
  // which is byte 244 of the filler after the 0x00.
  const Bytes second_read = Bytes(after.begin() + 244, after.end()) + from_hex("0A");
  expect_conversion(editions::edition_1_1, input, filler(10) + second_read);
}

// Bytes that a repeat command stands for, or a failure when the output holds
// anything but repeat commands of byte b with counts 5 to 255 other than 26.
::testing::AssertionResult decodes_to_run(const Bytes& output, std::uint8_t b, std::size_t run) {
  if (output.size() % 3 != 0) return ::testing::AssertionFailure() << "not whole commands";
  std::size_t total = 0;
  for (std::size_t i = 0; i < output.size(); i += 3) {
    const unsigned count = output[i + 2];
    if (output[i] != 0x19 || output[i + 1] != b) {
      return ::testing::AssertionFailure() << "not a repeat of the byte at " << i;
    }
    if (count < 5 || count == 26) {
      return ::testing::AssertionFailure() << "repeat count " << count << " at " << i;
    }
    total += count;
  }
  if (total != run) return ::testing::AssertionFailure() << "commands stand for " << total;
  // Greedy: no more commands than pieces of 255 the run needs.
  const std::size_t bound = 3 * ((run + 254) / 255);
  if (output.size() > bound) {
    return ::testing::AssertionFailure() << output.size() << " bytes, more than " << bound;
  }
  return ::testing::AssertionSuccess();
}

// Every run that fits one read of edition 1.2 (26 has its own form).
TEST(Scanner, LongRunsInEdition12) {
  for (std::size_t run = 5; run <= 1023; ++run) {
    if (run == 26) continue;
    SCOPED_TRACE("run of " + std::to_string(run));
    const Conversion result = convert(editions::edition_1_2, repeated(0x41, run));
    EXPECT_TRUE(decodes_to_run(result.output, 0x41, run));
  }
  EXPECT_EQ(convert(editions::edition_1_2, repeated(0x41, 1023)).output.size(), 15U);
}

TEST(Scanner, LongRunsAmongOtherBytesInEdition12) {
  for (const std::size_t run : {255, 256, 257, 258, 259, 260, 281, 510, 511, 536, 1021}) {
    SCOPED_TRACE("run of " + std::to_string(run));
    const Conversion result =
        convert(editions::edition_1_2, from_hex("30") + repeated(0x41, run) + from_hex("31 0D 0A"));
    ASSERT_GE(result.output.size(), 4U);
    EXPECT_EQ(result.output.front(), 0x30);
    EXPECT_EQ(to_hex(Bytes(result.output.end() - 3, result.output.end())), "31 0D 0A");
    EXPECT_TRUE(
        decodes_to_run(Bytes(result.output.begin() + 1, result.output.end() - 3), 0x41, run));
  }
}

// Edition 1.1 reads 255 bytes at a time, so every run fits one command and
// longer ones are cut by the reads.
TEST(Scanner, LongRunsInEdition11) {
  struct {
    std::size_t run;
    std::string_view output;
  } const cases[] = {
      {255, "19 41 FF"},
      {256, "19 41 FF 41"},
      {259, "19 41 FF 41 41 41 41"},
      {260, "19 41 FF 19 41 05"},
      {281, "19 41 FF 41 19 41 19"},
      {282, "19 41 FF 19 41 1B"},
      {510, "19 41 FF 19 41 FF"},
      {1023, "19 41 FF 19 41 FF 19 41 FF 19 41 FF 41 41 41"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("run of " + std::to_string(c.run));
    expect_conversion(editions::edition_1_1, repeated(0x41, c.run), from_hex(c.output));
  }
}

// Runs that straddle a read boundary are judged as two runs. The filler
// before them moves the boundary: 1023 bytes a read in edition 1.2, 255 in
// edition 1.1.
TEST(Scanner, RunsAcrossReadBoundaries) {
  struct {
    std::size_t filler;
    std::string_view tail;
    std::string_view output_1_2;
    std::string_view output_1_1;
  } const cases[] = {
      // 1.1: 25 + 5
      {230,
       "41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 "
       "41 41 0A",
       "19 41 1E 0A", "19 41 19 19 41 05 0A"},
      // 1.1: 3 + 4
      {252, "41 41 41 41 41 41 41 0A", "19 41 07 0A", "41 41 41 41 41 41 41 0A"},
      // 1.1: 26 + 4
      {229,
       "41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 "
       "41 41",
       "19 41 1E", "41 19 41 19 41 41 41 41"},
      // 1.2: 23 + 7; 1.1: 20 + 10
      {1000,
       "41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 "
       "41 41 0A",
       "19 41 17 19 41 07 0A", "19 41 14 19 41 0A 0A"},
      // 1.2: 3 + 4; 1.1: the filler is four whole reads
      {1020, "41 41 41 41 41 41 41 0A", "41 41 41 41 41 41 41 0A", "19 41 07 0A"},
      // 1.2: 26 + 4; 1.1: 23 + 7
      {997,
       "41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 "
       "41 41 0A",
       "41 19 41 19 41 41 41 41 0A", "19 41 17 19 41 07 0A"},
      // 1.2: 1 + 4; 1.1: all five in the fifth read
      {1022, "41 41 41 41 41", "41 41 41 41 41", "19 41 05"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("after " + std::to_string(c.filler) + " filler bytes");
    const Bytes input = filler(c.filler) + from_hex(c.tail);
    expect_conversion(editions::edition_1_2, input, filler(c.filler) + from_hex(c.output_1_2));
    expect_conversion(editions::edition_1_1, input, filler(c.filler) + from_hex(c.output_1_1));
  }
}

// Larger pieces than the table uses, around both read sizes, on an input
// that mixes long lines, runs, sequences and the byte 0x00.
TEST(Scanner, ResultDoesNotDependOnPieceSize) {
  const Bytes input = filler(1000) + repeated(0x41, 30) + from_hex("0A 1B 5B 31 3B 33 31 6D") +
                      repeated(0x2D, 300) + from_hex("0D 0A 00 61 62 0A") + filler(2000) +
                      from_hex("1B 5B 35 3B 35 48 0A 0A 0A") + repeated(0x42, 1023) +
                      from_hex("1B 5B 32 4A 61 0A") + filler(600) + from_hex("1B 5B 6D");
  for (const converter::EditionProfile* profile :
       {&editions::edition_1_2, &editions::edition_1_1}) {
    const Conversion whole = convert(*profile, input);
    ASSERT_EQ(whole.console, "");
    ASSERT_GT(whole.output.size(), 3000U);
    for (const std::size_t piece : {1, 3, 254, 255, 256, 1022, 1023, 1024, 1025, 4096}) {
      SCOPED_TRACE(std::string(edition_name(*profile)) + ", pieces of " + std::to_string(piece));
      const Conversion pieces = convert(*profile, input, piece);
      EXPECT_EQ(pieces.output, whole.output);
      EXPECT_EQ(pieces.console, whole.console);
    }
  }
}

}  // namespace
}  // namespace ravlin::testing
