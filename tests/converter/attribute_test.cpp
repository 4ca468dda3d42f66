// SGR sequences: set-attribute and blink commands, and the current
// attribute that edition 1.2 carries and edition 1.1 restarts.
#include <string_view>

#include "cases.hpp"

namespace ravlin::testing {
namespace {

using namespace std::string_view_literals;

// In edition 1.2 the sequences in before set the current attribute first;
// they write before_1_2. Edition 1.1 converts the sequence alone, since it
// carries nothing (checked on its own below).
struct SgrCase {
  std::string_view sequence;
  // Raw text ahead of sequence in the same input; empty leaves edition 1.2 at its starting
  // attribute, 07.
  std::string_view before;
  // Hex of what before writes, expected in front of output_1_2; empty just where before is.
  std::string_view before_1_2;
  std::string_view note;
  std::string_view output_1_2;
  // Worked out from attribute 00, whatever before and note say: ESC[1m after ESC[31m gives 8C in
  // edition 1.2, but 8F here.
  std::string_view output_1_1;
};

// From 07, the 1 sets intensity (0F), 33 turns the low three bits into 6 (0E) and 44 makes the
// background 1 (1E); bit 7 on top gives 9E.
constexpr std::string_view bright_yellow_on_blue = "\x1b[1;33;44m";  // 9E

// The foreground is in bits 0-2, intensity in bit 3, the background in bits 4-6, and bit 7 is set
// in each attribute written. Parameters act from left to right: ESC[1;30m goes from 07 to 0F and
// then 08, written 88, while ESC[30;1m goes to 00 and then 0F, written 8F, as bold on a low half
// of zero gives 0F. With a blink, an attribute of 00 is left out and 16 02 stands alone; without
// one it is written as 80.
constexpr SgrCase sgr_cases[] = {
    {bright_yellow_on_blue, "", "", "from 07", "16 01 10 9E", "16 01 10 9E"},
    {"\x1b[31m", "", "", "from 07", "16 01 10 84", "16 01 10 84"},
    {"\x1b[1m", "", "", "from 07", "16 01 10 8F", "16 01 10 8F"},
    {"\x1b[1m", "\x1b[31m", "16 01 10 84", "from 84", "16 01 10 8C", "16 01 10 8F"},
    {"\x1b[m", bright_yellow_on_blue, "16 01 10 9E", "from 9E", "16 01 10 9E", "16 01 10 80"},
    {"\x1b[5m", "", "", "from 07", "16 01 10 87 16 02", "16 02"},
    {"\x1b[0;5m", bright_yellow_on_blue, "16 01 10 9E", "from 9E", "16 01 10 87 16 02",
     "16 01 10 87 16 02"},
    {"\x1b[30;40;5m", "\x1b[m", "16 01 10 87", "from 87", "16 01 10 80 16 02", "16 02"},
    {"\x1b[4m", "", "", "from 07", "16 01 10 81", "16 01 10 81"},
    {"\x1b[7m", bright_yellow_on_blue, "16 01 10 9E", "from 9E", "16 01 10 F0", "16 01 10 F0"},

    {"\x1b[m", "", "", "at the start of the run", "16 01 10 87", "16 01 10 80"},
    {"\x1b[;m", bright_yellow_on_blue, "16 01 10 9E", "has no parameter either", "16 01 10 9E",
     "16 01 10 80"},

    {"\x1b[30;1m", "", "", "bold on black is bright white", "16 01 10 8F", "16 01 10 8F"},
    {"\x1b[1;30m", "", "", "black keeps the intensity", "16 01 10 88", "16 01 10 88"},
    {"\x1b[44;30;1m", "", "", "bold looks at the low four bits only", "16 01 10 9F", "16 01 10 9F"},
    {"\x1b[1m", "\x1b[30m", "16 01 10 80", "on black with bit 7 set", "16 01 10 8F", "16 01 10 8F"},
    {"\x1b[32m", "\x1b[1;44m", "16 01 10 9F", "keeps intensity, background and bit 7",
     "16 01 10 9A", "16 01 10 82"},
    {"\x1b[41m", "\x1b[1;32m", "16 01 10 8A", "keeps foreground, intensity and bit 7",
     "16 01 10 CA", "16 01 10 C0"},
    {"\x1b[4m", "\x1b[1;42m", "16 01 10 AF", "underline is a blue foreground", "16 01 10 A9",
     "16 01 10 81"},
    {"\x1b[1;4m", "", "", "", "16 01 10 89", "16 01 10 89"},
    {"\x1b[0m", "\x1b[1;44m", "16 01 10 9F", "replaces the whole byte", "16 01 10 87",
     "16 01 10 87"},
    {"\x1b[31;0m", "", "", "slot order", "16 01 10 87", "16 01 10 87"},
    {"\x1b[31;7m", "", "", "slot order", "16 01 10 F0", "16 01 10 F0"},
    {"\x1b[7;31m", "", "", "slot order", "16 01 10 F4", "16 01 10 F4"},

    {"\x1b[2;3;6;8m", "", "", "change nothing", "16 01 10 87", "16 01 10 80"},
    {"\x1b[29;38;39m", "", "", "change nothing", "16 01 10 87", "16 01 10 80"},
    {"\x1b[48m", "", "", "is above 47", "16 01 10 87", "16 01 10 80"},
    {"\x1b[100;31m", "", "", "only the 100 is skipped", "16 01 10 84", "16 01 10 84"},
    {"\x1b[65535m", "", "", "wraps to -1, which is skipped", "16 01 10 87", "16 01 10 80"},
    {"\x1b[32768;31m", "", "", "a wrapped negative is skipped", "16 01 10 84", "16 01 10 84"},
    {"\x1b[65567m", "", "", "wraps to 31", "16 01 10 84", "16 01 10 84"},
    {"\x1b[65537m", "", "", "wraps to 1", "16 01 10 8F", "16 01 10 8F"},

    {"\x1b[5;31m", "", "", "", "16 01 10 84 16 02", "16 01 10 84 16 02"},
    {"\x1b[5;5;5;5m", "", "", "blinks once", "16 01 10 87 16 02", "16 02"},
    {"\x1b[7;5m", "", "", "", "16 01 10 F0 16 02", "16 01 10 F0 16 02"},
    {"\x1b[0;30;5m", "", "", "blink alone when the attribute is 0", "16 02", "16 02"},
    {"\x1b[m", "\x1b[0;30;5m", "16 02", "after a blink alone: the attribute is 0", "16 01 10 80",
     "16 01 10 80"},
    {"\x1b[5m", "\x1b[0;30;5m", "16 02", "after a blink alone: bit 7 was not set", "16 02",
     "16 02"},
};

// The large numbers expect signed 16-bit parameters: 65567 less 65536 is 31, red, while 32768
// turns negative and is skipped.
TEST(Attribute, SgrSequences) {
  for (const SgrCase& c : sgr_cases) {
    SCOPED_TRACE(describe(c.sequence, c.note));
    expect_conversion(editions::edition_1_2, from_text(c.before) + from_text(c.sequence),
                      from_hex(c.before_1_2) + from_hex(c.output_1_2));
    expect_conversion(editions::edition_1_1, from_text(c.sequence), from_hex(c.output_1_1));
  }
}

// Each colour number on its own: 1.2 starts from 07, 1.1 from 00.
TEST(Attribute, ColourNumbers) {
  // SGR and the attribute order the colour bits differently: red is 1 in 31 but 4 in 84. A
  // background puts the same value four bits higher and keeps the foreground, so 41 gives 80 + 40
  // + 07 = C7 in edition 1.2 and C0 in 1.1.
  struct {
    std::string_view sequence;
    std::string_view attribute_1_2;
    std::string_view attribute_1_1;
  } const cases[] = {
      {"\x1b[30m", "80", "80"}, {"\x1b[31m", "84", "84"}, {"\x1b[32m", "82", "82"},
      {"\x1b[33m", "86", "86"}, {"\x1b[34m", "81", "81"}, {"\x1b[35m", "85", "85"},
      {"\x1b[36m", "83", "83"}, {"\x1b[37m", "87", "87"}, {"\x1b[40m", "87", "80"},
      {"\x1b[41m", "C7", "C0"}, {"\x1b[42m", "A7", "A0"}, {"\x1b[43m", "E7", "E0"},
      {"\x1b[44m", "97", "90"}, {"\x1b[45m", "D7", "D0"}, {"\x1b[46m", "B7", "B0"},
      {"\x1b[47m", "F7", "F0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sequence);
    // The input has to go through from_text: the overload taking string views would read the
    // sequence itself as hex.
    expect_conversion(editions::edition_1_2, from_text(c.sequence),
                      from_hex("16 01 10") + from_hex(c.attribute_1_2));
    expect_conversion(editions::edition_1_1, from_text(c.sequence),
                      from_hex("16 01 10") + from_hex(c.attribute_1_1));
  }
}

// The current attribute over several lines and reads.
TEST(Attribute, CarriedInEdition12Only) {
  // In the first case 1;31 takes edition 1.2 from 07 to 0F and 0C (8C), 44 adds the blue
  // background (9C), and 1 finds the intensity already set (9C). Edition 1.1 begins each sequence
  // at 00, so 44 gives 90 and 1 gives 8F.
  struct {
    std::string_view what;
    // Bytes, since one input contains 0x00; its literal needs the sv suffix, or the text would end
    // at that byte.
    Bytes input;
    std::string_view output_1_2;
    std::string_view output_1_1;
  } const cases[] = {
      {"across lines", from_text("\x1b[1;31mA\r\n\x1b[44mB\r\n\x1b[1m\r\n"),
       "16 01 10 8C 41 0D 0A 16 01 10 9C 42 0D 0A 16 01 10 9C 0D 0A",
       "16 01 10 8C 41 0D 0A 16 01 10 90 42 0D 0A 16 01 10 8F 0D 0A"},
      {"only 0 and 7 replace it", from_text("\x1b[1;31m\x1b[32m\x1b[0m\x1b[32m\x1b[7m\x1b[32m"),
       "16 01 10 8C 16 01 10 8A 16 01 10 87 16 01 10 82 16 01 10 F0 16 01 10 F2",
       "16 01 10 8C 16 01 10 82 16 01 10 87 16 01 10 82 16 01 10 F0 16 01 10 82"},
      {"met again, from what came before (1.2) or from black (1.1)",
       from_text("\x1b[1m\x1b[1m\x1b[44m\x1b[44m\x1b[1m"),
       "16 01 10 8F 16 01 10 8F 16 01 10 9F 16 01 10 9F 16 01 10 9F",
       "16 01 10 8F 16 01 10 8F 16 01 10 90 16 01 10 90 16 01 10 8F"},
      {"a 0x00 that drops the rest of a read does not reset it",
       from_text("\x1b[31m\0A\n\x1b[1m"sv), "16 01 10 84 16 01 10 8C", "16 01 10 84 16 01 10 8F"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    expect_conversion(editions::edition_1_2, c.input, from_hex(c.output_1_2));
    expect_conversion(editions::edition_1_1, c.input, from_hex(c.output_1_1));
  }
}

// Across a boundary of full reads in edition 1.2: the filler and ESC[1m
// fill the first read exactly. Edition 1.1 cuts the same bytes after the
// ESC, so its "[1m" is text.
TEST(Attribute, CarriedAcrossFullReads) {
  // The filler's 1019 bytes and the 4 of ESC[1m make 1023, a full read of edition 1.2; one of
  // edition 1.1 ends at 1020, just after the ESC.
  const Bytes input = filler(1019) + from_text("\x1b[1m\x1b[44m");
  // The 9F proves the carrying: 44 from a fresh 07 would give 97.
  expect_conversion(editions::edition_1_2, input,
                    filler(1019) + from_hex("16 01 10 8F 16 01 10 9F"));
  // 5B 31 6D is the "[1m" as text, its ESC gone; ESC[44m is met whole and starts from 00, giving
  // 90.
  expect_conversion(editions::edition_1_1, input, filler(1019) + from_hex("5B 31 6D 16 01 10 90"));
}

}  // namespace
}  // namespace ravlin::testing
