// SGR sequences: set-attribute and blink commands, and the current
// attribute that edition 1.2 carries and edition 1.1 restarts.
#include <string_view>

#include "cases.hpp"

namespace ravlin::testing {
namespace {

// In edition 1.2 the sequences in before set the current attribute first;
// they write before_1_2. Edition 1.1 converts the sequence alone, since it
// carries nothing (checked on its own below).
struct SgrCase {
  // Shown as the trace of a failing row, where "from 07" or "from 9E" names the attribute edition
  // 1.2 holds when the sequence begins. Edition 1.1 begins at 00 in every row.
  std::string_view what;
  std::string_view before;
  // What the sequences in before write, needed because the comparison covers the whole output. Its
  // last byte is also the carried attribute, bit 7 included: after 87, ESC[30;40;5m clears the
  // colours to 80, which is not 0, so edition 1.2 still writes a set-attribute command ahead of
  // the blink.
  std::string_view before_1_2;
  // Its parameters apply from left to right, so order matters: 31 then 7 ends at F0, since 7
  // replaces the whole attribute, while 7 then 31 ends at F4.
  std::string_view sequence;
  std::string_view output_1_2;
  // Differs from output_1_2 where the starting attribute shows through. ESC[1m after 84 adds the
  // intensity bit in edition 1.2 and gives 8C; edition 1.1 applies it to 00, where bold on black
  // gives 8F.
  std::string_view output_1_1;
};

// From 07, the 1 gives 0F, the 33 puts 6 in the low three bits for 0E, and the 44 makes it 1E; bit
// 7 is set when it is written, hence 9E. From 00 the 1 gives 0F as well, so both editions agree.
constexpr std::string_view bright_yellow_on_blue = "1B 5B 31 3B 33 33 3B 34 34 6D";  // 9E

// A blink is a command of its own, 16 02, written once and after the set-attribute command even
// when the 5 comes first, as in ESC[5;31m. The set-attribute command is left out only when the
// sequence blinks and the attribute is 0; without a blink, an attribute of 0 is still written, as
// 80.
constexpr SgrCase sgr_cases[] = {
    {"ESC[1;33;44m from 07", "", "", bright_yellow_on_blue, "16 01 10 9E", "16 01 10 9E"},
    {"ESC[31m from 07", "", "", "1B 5B 33 31 6D", "16 01 10 84", "16 01 10 84"},
    {"ESC[1m from 07", "", "", "1B 5B 31 6D", "16 01 10 8F", "16 01 10 8F"},
    {"ESC[1m from 84", "1B 5B 33 31 6D", "16 01 10 84", "1B 5B 31 6D", "16 01 10 8C",
     "16 01 10 8F"},
    {"ESC[m from 9E", bright_yellow_on_blue, "16 01 10 9E", "1B 5B 6D", "16 01 10 9E",
     "16 01 10 80"},
    {"ESC[5m from 07", "", "", "1B 5B 35 6D", "16 01 10 87 16 02", "16 02"},
    {"ESC[0;5m from 9E", bright_yellow_on_blue, "16 01 10 9E", "1B 5B 30 3B 35 6D",
     "16 01 10 87 16 02", "16 01 10 87 16 02"},
    {"ESC[30;40;5m from 87", "1B 5B 6D", "16 01 10 87", "1B 5B 33 30 3B 34 30 3B 35 6D",
     "16 01 10 80 16 02", "16 02"},
    {"ESC[4m from 07", "", "", "1B 5B 34 6D", "16 01 10 81", "16 01 10 81"},
    {"ESC[7m from 9E", bright_yellow_on_blue, "16 01 10 9E", "1B 5B 37 6D", "16 01 10 F0",
     "16 01 10 F0"},

    {"ESC[m at the start of the run", "", "", "1B 5B 6D", "16 01 10 87", "16 01 10 80"},
    {"ESC[;m has no parameter either", bright_yellow_on_blue, "16 01 10 9E", "1B 5B 3B 6D",
     "16 01 10 9E", "16 01 10 80"},

    {"ESC[30;1m: bold on black is bright white", "", "", "1B 5B 33 30 3B 31 6D", "16 01 10 8F",
     "16 01 10 8F"},
    {"ESC[1;30m: black keeps the intensity", "", "", "1B 5B 31 3B 33 30 6D", "16 01 10 88",
     "16 01 10 88"},
    {"ESC[44;30;1m: bold looks at the low four bits only", "", "", "1B 5B 34 34 3B 33 30 3B 31 6D",
     "16 01 10 9F", "16 01 10 9F"},
    {"ESC[1m on black with bit 7 set", "1B 5B 33 30 6D", "16 01 10 80", "1B 5B 31 6D",
     "16 01 10 8F", "16 01 10 8F"},
    {"ESC[32m keeps intensity, background and bit 7", "1B 5B 31 3B 34 34 6D", "16 01 10 9F",
     "1B 5B 33 32 6D", "16 01 10 9A", "16 01 10 82"},
    {"ESC[41m keeps foreground, intensity and bit 7", "1B 5B 31 3B 33 32 6D", "16 01 10 8A",
     "1B 5B 34 31 6D", "16 01 10 CA", "16 01 10 C0"},
    {"ESC[4m: underline is a blue foreground", "1B 5B 31 3B 34 32 6D", "16 01 10 AF", "1B 5B 34 6D",
     "16 01 10 A9", "16 01 10 81"},
    {"ESC[1;4m", "", "", "1B 5B 31 3B 34 6D", "16 01 10 89", "16 01 10 89"},
    {"ESC[0m replaces the whole byte", "1B 5B 31 3B 34 34 6D", "16 01 10 9F", "1B 5B 30 6D",
     "16 01 10 87", "16 01 10 87"},
    {"ESC[31;0m: slot order", "", "", "1B 5B 33 31 3B 30 6D", "16 01 10 87", "16 01 10 87"},
    {"ESC[31;7m: slot order", "", "", "1B 5B 33 31 3B 37 6D", "16 01 10 F0", "16 01 10 F0"},
    {"ESC[7;31m: slot order", "", "", "1B 5B 37 3B 33 31 6D", "16 01 10 F4", "16 01 10 F4"},

    {"ESC[2;3;6;8m change nothing", "", "", "1B 5B 32 3B 33 3B 36 3B 38 6D", "16 01 10 87",
     "16 01 10 80"},
    {"ESC[29;38;39m change nothing", "", "", "1B 5B 32 39 3B 33 38 3B 33 39 6D", "16 01 10 87",
     "16 01 10 80"},
    {"ESC[48m is above 47", "", "", "1B 5B 34 38 6D", "16 01 10 87", "16 01 10 80"},
    {"ESC[100;31m: only the 100 is skipped", "", "", "1B 5B 31 30 30 3B 33 31 6D", "16 01 10 84",
     "16 01 10 84"},
    {"ESC[65535m wraps to -1, which is skipped", "", "", "1B 5B 36 35 35 33 35 6D", "16 01 10 87",
     "16 01 10 80"},
    {"ESC[32768;31m: a wrapped negative is skipped", "", "", "1B 5B 33 32 37 36 38 3B 33 31 6D",
     "16 01 10 84", "16 01 10 84"},
    {"ESC[65567m wraps to 31", "", "", "1B 5B 36 35 35 36 37 6D", "16 01 10 84", "16 01 10 84"},
    {"ESC[65537m wraps to 1", "", "", "1B 5B 36 35 35 33 37 6D", "16 01 10 8F", "16 01 10 8F"},

    {"ESC[5;31m", "", "", "1B 5B 35 3B 33 31 6D", "16 01 10 84 16 02", "16 01 10 84 16 02"},
    {"ESC[5;5;5;5m blinks once", "", "", "1B 5B 35 3B 35 3B 35 3B 35 6D", "16 01 10 87 16 02",
     "16 02"},
    {"ESC[7;5m", "", "", "1B 5B 37 3B 35 6D", "16 01 10 F0 16 02", "16 01 10 F0 16 02"},
    {"ESC[0;30;5m: blink alone when the attribute is 0", "", "", "1B 5B 30 3B 33 30 3B 35 6D",
     "16 02", "16 02"},
    {"ESC[m after a blink alone: the attribute is 0", "1B 5B 30 3B 33 30 3B 35 6D", "16 02",
     "1B 5B 6D", "16 01 10 80", "16 01 10 80"},
    {"ESC[5m after a blink alone: bit 7 was not set", "1B 5B 30 3B 33 30 3B 35 6D", "16 02",
     "1B 5B 35 6D", "16 02", "16 02"},
};

TEST(Attribute, SgrSequences) {
  for (const SgrCase& c : sgr_cases) {
    SCOPED_TRACE(c.what);
    // Both parts go into one conversion because the carried attribute does not outlive its input:
    // converted apart, the sequence would start from 07 again.
    expect_conversion(edition_1_2, from_hex(c.before) + from_hex(c.sequence),
                      from_hex(c.before_1_2) + from_hex(c.output_1_2));
    expect_conversion(edition_1_1, c.sequence, c.output_1_1);
  }
}

// Each colour number on its own: 1.2 starts from 07, 1.1 from 00.
TEST(Attribute, ColourNumbers) {
  // Attributes number the colours with red and blue swapped against SGR: 31 gives 4 and 34 gives
  // 1, so 33 gives 6 and 36 gives 3.
  struct {
    std::string_view sequence;
    // A background number keeps the 7 of the starting 07, so 41 gives 47 and, with bit 7, C7. A
    // foreground number overwrites that 7, which is why the rows for 30 to 37 are the same in both
    // editions.
    std::string_view attribute_1_2;
    std::string_view attribute_1_1;
  } const cases[] = {
      {"1B 5B 33 30 6D", "80", "80"}, {"1B 5B 33 31 6D", "84", "84"},
      {"1B 5B 33 32 6D", "82", "82"}, {"1B 5B 33 33 6D", "86", "86"},
      {"1B 5B 33 34 6D", "81", "81"}, {"1B 5B 33 35 6D", "85", "85"},
      {"1B 5B 33 36 6D", "83", "83"}, {"1B 5B 33 37 6D", "87", "87"},
      {"1B 5B 34 30 6D", "87", "80"}, {"1B 5B 34 31 6D", "C7", "C0"},
      {"1B 5B 34 32 6D", "A7", "A0"}, {"1B 5B 34 33 6D", "E7", "E0"},
      {"1B 5B 34 34 6D", "97", "90"}, {"1B 5B 34 35 6D", "D7", "D0"},
      {"1B 5B 34 36 6D", "B7", "B0"}, {"1B 5B 34 37 6D", "F7", "F0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sequence);
    // The table holds just the attribute byte; the rest of the command is put in front here. The
    // whole output must match, so a second command or a blink would fail the row.
    expect_conversion(edition_1_2, from_hex(c.sequence),
                      from_hex("16 01 10") + from_hex(c.attribute_1_2));
    expect_conversion(edition_1_1, from_hex(c.sequence),
                      from_hex("16 01 10") + from_hex(c.attribute_1_1));
  }
}

// The current attribute over several lines and reads.
TEST(Attribute, CarriedInEdition12Only) {
  // Each input holds several sequences, so a later command shows what the earlier ones left
  // behind. In the first case 44 turns 8C into 9C in edition 1.2, but gives 90 in edition 1.1,
  // which starts again from 00.
  struct {
    std::string_view what;
    Bytes input;
    std::string_view output_1_2;
    std::string_view output_1_1;
  } const cases[] = {
      {"across lines",
       from_hex("1B 5B 31 3B 33 31 6D 41 0D 0A 1B 5B 34 34 6D 42 0D 0A 1B 5B 31 6D 0D 0A"),
       "16 01 10 8C 41 0D 0A 16 01 10 9C 42 0D 0A 16 01 10 9C 0D 0A",
       "16 01 10 8C 41 0D 0A 16 01 10 90 42 0D 0A 16 01 10 8F 0D 0A"},
      {"only 0 and 7 replace it",
       from_hex("1B 5B 31 3B 33 31 6D 1B 5B 33 32 6D 1B 5B 30 6D 1B 5B 33 32 6D 1B 5B 37 6D "
                "1B 5B 33 32 6D"),
       "16 01 10 8C 16 01 10 8A 16 01 10 87 16 01 10 82 16 01 10 F0 16 01 10 F2",
       "16 01 10 8C 16 01 10 82 16 01 10 87 16 01 10 82 16 01 10 F0 16 01 10 82"},
      {"a 0x00 that drops the rest of a read does not reset it",
       from_hex("1B 5B 33 31 6D 00 41 0A 1B 5B 31 6D"), "16 01 10 84 16 01 10 8C",
       "16 01 10 84 16 01 10 8F"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // In the 0x00 case the last byte tells the two outcomes apart: bold on the carried 84 gives
    // 8C, while a reset to 07 would give 8F.
    expect_conversion(edition_1_2, c.input, from_hex(c.output_1_2));
    expect_conversion(edition_1_1, c.input, from_hex(c.output_1_1));
  }
}

// Across a boundary of full reads in edition 1.2: the filler and ESC[1m
// fill the first read exactly. Edition 1.1 cuts the same bytes after the
// ESC, so its "[1m" is text.
TEST(Attribute, CarriedAcrossFullReads) {
  // 1019 + 4 bytes make the 1023 of one edition 1.2 read. In edition 1.1 four reads of 255 end at
  // byte 1020, which is the first ESC, so the filler length suits both editions and cannot be
  // changed for one alone.
  const Bytes input = filler(1019) + from_hex("1B 5B 31 6D 1B 5B 34 34 6D");
  // 9F proves the carry: 44 applied to 8F keeps the bright white foreground, where a fresh 07
  // would give 97.
  expect_conversion(edition_1_2, input, filler(1019) + from_hex("16 01 10 8F 16 01 10 9F"));
  // The first ESC leaves no output, and its "[1m" sets nothing. The second sequence lies whole
  // within the fifth read, so it is converted, from 00 to 90.
  expect_conversion(edition_1_1, input, filler(1019) + from_hex("5B 31 6D 16 01 10 90"));
}

}  // namespace
}  // namespace ravlin::testing
