// Numbers, sizes and escaped names as messages and the report write them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

#include "frontend/help_formatter.hpp"
#include "frontend/run_report.hpp"
#include "frontend/text_format.hpp"

namespace ravlin::frontend {
namespace {

// Checks the text helpers and the run's totals by direct calls, without starting the program or
// touching a file. Most tests walk a table of inputs and exact expected strings with EXPECT, so
// one wrong row does not hide the rows after it. The summary tests fill a Totals, by hand or
// through add(), and format it with a RunKind that decides which optional parts of the line
// appear.
TEST(FormatCount, ThousandsSeparators) {
  struct Case {
    std::uint64_t count;
    const char* text;
  };
  const Case cases[] = {
      {0, "0"},
      {7, "7"},
      {999, "999"},
      {1000, "1,000"},
      {1275, "1,275"},
      {999999, "999,999"},
      {1000000, "1,000,000"},
      {18446744073709551615ULL, "18,446,744,073,709,551,615"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_count(c.count), c.text) << c.count;
}

TEST(FormatSize, DecimalUnitsWithOneDecimal) {
  struct Case {
    std::uint64_t bytes;
    const char* text;
  };
  // Units are powers of 1000: 15,360 bytes are 15.4 kB, where 1024 would give 15.0. A size moves
  // up as soon as it rounds to 1.0 in the next unit: 949,999 bytes are 0.949999 MB, which rounds
  // to 0.9, so they stay in kB, while 999,949 round to 1.0 MB. Halves round up, as 67,450,000
  // shows. TB is the last unit here, so its number grows past 1,000 and takes separators.
  const Case cases[] = {
      {0, "0 bytes"},
      {1, "1 byte"},
      {949, "949 bytes"},
      {950, "1.0 kB"},  // rounded, never "950 bytes" next to "1.0 kB"
      {15'360, "15.4 kB"},
      {949'999, "950.0 kB"},
      {999'949, "1.0 MB"},  // rounding reaches the next unit
      {1'000'000, "1.0 MB"},
      {53'100'000, "53.1 MB"},
      {67'449'999, "67.4 MB"},
      {67'450'000, "67.5 MB"},
      {3'000'000'000, "3.0 GB"},
      {1'234'500'000'000'000, "1,234.5 TB"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_size(c.bytes), c.text) << c.bytes;
}

TEST(EscapeField, TabsLineEndsBackslashesAndControlBytes) {
  struct Case {
    const char* label;
    // A std::string, as the nul case holds a 0x00 inside its text; it is built with an explicit
    // length because a plain literal would end there.
    std::string text;
    const char* escaped;
  };
  // Bytes 0x80 to 0x9F stay only as part of a well-formed UTF-8 character outside U+0080 to
  // U+009F. In a broken sequence each byte is judged alone: of ED A0 80, ED and A0 lie above the
  // range and stay, and 80 is escaped. Some literals are split after \x9B because a hex escape
  // would take the following 2 as one more digit.
  const Case cases[] = {
      {"plain", "art/MENU.GBS", "art/MENU.GBS"},
      {"space", "with space.ans", "with space.ans"},
      {"tab", "a\tb", "a\\tb"},
      {"line feed", "a\nb", "a\\nb"},
      {"carriage return", "a\rb", "a\\rb"},
      {"backslash", "a\\b", "a\\\\b"},
      {"backslash before n", "a\\nb", "a\\\\nb"},  // stays apart from an escaped line feed
      {"escape byte", "a\x1B[2Jb", "a\\x1B[2Jb"},
      {"delete", "a\x7F", "a\\x7F"},
      {"nul", std::string("a\0b", 3), "a\\x00b"},
      {"utf-8 unchanged", "\xC3\xA9t\xC3\xA9.ans", "\xC3\xA9t\xC3\xA9.ans"},
      {"raw c1 control sequence introducer",
       "a\x9B"
       "2Jb",
       "a\\x9B2Jb"},
      {"raw c1 ends", "\x80\x9F", "\\x80\\x9F"},
      {"c1 control as utf-8",
       "a\xC2\x9B"
       "2Jb",
       "a\\xC2\\x9B2Jb"},
      {"first and last c1 as utf-8", "\xC2\x80\xC2\x9F", R"(\xC2\x80\xC2\x9F)"},
      {"no-break space after the c1 range", "\xC2\xA0", "\xC2\xA0"},
      {"continuation bytes in the c1 range inside characters",
       "\xC4\x80\xE2\x94\x80\xF0\x9F\x98\x80", "\xC4\x80\xE2\x94\x80\xF0\x9F\x98\x80"},
      {"overlong encoding", "\xE0\x80\x9B", "\xE0\\x80\\x9B"},
      {"character cut short", "\xE2\x94", "\xE2\\x94"},
      {"surrogate", "\xED\xA0\x80", "\xED\xA0\\x80"},
      {"high bytes of other code pages", "\xE9t\xE9 \xB0\xDB", "\xE9t\xE9 \xB0\xDB"},
  };
  for (const Case& c : cases) EXPECT_EQ(escape_field(c.text), c.escaped) << c.label;
}

TEST(SummaryLine, CountsSizesAndTime) {
  Totals totals;
  totals.files = 1275;
  totals.converted = 1270;
  totals.failed = 5;
  totals.bytes_in = 53'100'000;
  totals.bytes_out = 67'400'000;
  totals.with_lost = 21;
  EXPECT_EQ(summary_line(totals, 0.24, RunKind{}),
            "1,275 files: 1,270 converted, 5 failed, 0 skipped, 21 with input lost, 53.1 MB in, "
            "67.4 MB out, 0.2 s");
  // A count of one takes the singular "file", and the zero counts are still written out.
  Totals one;
  one.files = 1;
  one.skipped = 1;
  EXPECT_EQ(summary_line(one, 0,
                         [] {
                           // Only this field leaves its default, so the note in parentheses comes
                           // from it alone.
                           RunKind kind;
                           kind.dry_run = true;
                           return kind;
                         }()),
            "1 file: 0 converted, 0 failed, 1 skipped, 0 with input lost, 0 bytes in, 0 bytes out, "
            "0.0 s"
            " (dry run: nothing written)");
}

// The lenient and faithful rules count the files something was dropped in,
// every run those some input was lost in, --verify the ones whose screens
// differ.
TEST(SummaryLine, WhatLenientAndVerifyAdd) {
  Totals totals;
  const FileResult dropped{.outcome = Outcome::converted,
                           .input_bytes = 10,
                           .output_bytes = 12,
                           .dropped = 2,
                           .lost = 4};
  const FileResult differs{.outcome = Outcome::converted,
                           .input_bytes = 20,
                           .output_bytes = 22,
                           .verified = true,
                           .cells_differing = 3};
  // Verified without a differing cell, so it must not add to the screens that differ.
  const FileResult same{.outcome = Outcome::converted,
                        .input_bytes = 30,
                        .output_bytes = 32,
                        .verified = true,
                        .cells_differing = 0};
  // differs goes in twice, so bytes in are 10 + 20 + 30 + 20 = 80 and bytes out 12 + 22 + 32 + 22
  // = 88. Files are counted, not what happened in them: 2 dropped and 4 lost in one file give 1
  // each, and two files of 3 differing cells give 2 screens.
  for (const FileResult* result : {&dropped, &differs, &same, &differs}) totals.add(*result);
  EXPECT_EQ(summary_line(totals, 1, {.counts_dropped = true, .rules = "faithful rules"}),
            "4 files: 4 converted, 0 failed, 0 skipped, 1 with sequences dropped, 1 with input "
            "lost, 80 bytes in, 88 bytes out, 1.0 s, faithful rules");
  // The same totals still hold a file with dropped sequences, but without counts_dropped the line
  // leaves that part out.
  EXPECT_EQ(summary_line(totals, 1,
                         [] {
                           RunKind kind;
                           kind.verify = true;
                           return kind;
                         }()),
            "4 files: 4 converted, 0 failed, 0 skipped, 1 with input lost, 2 screens differ, 80 "
            "bytes in, 88 bytes out, 1.0 s");
}

TEST(Totals, SkippedFilesAreNotCountedAsRead) {
  Totals totals;
  totals.add({.outcome = Outcome::converted,
              .input_bytes = 10,
              .output_bytes = 7,
              .reason = {},
              .sequence = {}});
  // The 5 bytes of a failed file count as read, so bytes_in is 10 + 5 = 15; the 100 of the skipped
  // file stay out.
  totals.add(failed("Unknown ANSI command, line 1", 5));
  totals.add(skipped("X.Bbs exists", 100));
  EXPECT_EQ(totals.files, 3U);
  EXPECT_EQ(totals.converted, 1U);
  EXPECT_EQ(totals.failed, 1U);
  EXPECT_EQ(totals.skipped, 1U);
  EXPECT_EQ(totals.bytes_in, 15U);
  EXPECT_EQ(totals.bytes_out, 7U);
}

// Help descriptions wrap between words, their further lines indented.
TEST(WrapWords, BreaksBetweenWordsAndIndents) {
  struct Case {
    const char* label;
    std::string_view text;
    std::size_t indent;
    std::size_t width;
    std::string_view wrapped;
  };
  // The first line comes back without the indent; only the lines after it get it. The width is
  // inclusive, as "ab cd" fills 5 exactly, and counts characters: the last row is 7 characters but
  // 10 bytes, and would break if bytes were counted.
  const Case cases[] = {
      {"fits", "one two", 4, 20, "one two"},
      {"breaks before the word that does not fit", "one two three", 4, 12, "one two\n    three"},
      {"a word just fits", "ab cd", 0, 5, "ab cd"},
      {"a word longer than a line stands alone", "a abcdefghij b", 2, 6, "a\n  abcdefghij\n  b"},
      {"spaces between words count once", "one   two", 0, 20, "one two"},
      {"a line feed starts a line", "one\ntwo", 3, 20, "one\n   two"},
      {"characters, not bytes", "\u00D7\u00D7\u00D7 abc", 0, 7, "\u00D7\u00D7\u00D7 abc"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wrap_words(c.text, c.indent, c.width), c.wrapped) << c.label;
  }
}

}  // namespace
}  // namespace ravlin::frontend
