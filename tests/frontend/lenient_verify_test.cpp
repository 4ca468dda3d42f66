// ravlin convert --lenient, which converts what real art holds and says
// what it dropped, and --verify, which says where a converted screen
// differs from its original.
#include <string>
#include <vector>

#include "frontend_test.hpp"

namespace ravlin::testing {
namespace {

using namespace std::string_view_literals;

// Letters without a run of five, so that none is compressed.
Bytes filler_line(std::size_t size) {
  Bytes line;
  for (std::size_t i = 0; i < size; ++i) line.push_back(static_cast<std::uint8_t>('a' + i % 26));
  return line;
}

// A line of 1,021 bytes and then a sequence that a read of 1,023 cuts.
Bytes cut_by_a_read() {
  return Bytes(1021, 'x') + from_text("\x1b[33mY\r\n");
}

class Lenient : public RavlinTest {};

TEST_F(Lenient, ConvertsWhatTheEditionStopsOnAndReportsWhatItDropped) {
  folder.write("art/MODES.ans", from_text("A\x1b[7hB\x1b[0;255;0;0tC\x1b[1;2;3;4tD\r\n"));
  folder.write("art/CUT.ans", cut_by_a_read());
  folder.write("art/SAUCED.ans", from_text("\x1b[31mHi\r\n") + sauce_record());
  folder.write("art/PLAIN.ans", read_screen_fixture("MENU.GBS"));

  const RunResult strict = ravlin({"convert", "-e", "1.2", "-n", "art"});
  EXPECT_EQ(strict.status, 1) << strict;  // MODES and CUT stop the edition

  const RunResult result =
      ravlin({"convert", "-e", "1.2", "--lenient", "--report", "report.tsv", "art"});

  EXPECT_EQ(result.status, 0) << result;
  EXPECT_NE(result.err.find("4 files: 4 converted, 0 failed, 0 skipped, 1 with sequences dropped,"),
            std::string::npos)
      << result.err;
  const Rows rows = read_report(text_of("report.tsv"));
  ASSERT_EQ(rows.size(), 5U);
  const auto dropped_of = [&rows](const std::string& path) {
    return field_of(rows, path, "dropped");
  };
  EXPECT_EQ(field_of(rows, "art/MODES.ans", "rules"), "edition 1.2 lenient rules");
  EXPECT_EQ(dropped_of("art/MODES.ans"), "3: ESC [ 7 h \u00D71, ESC [ \u2026 t \u00D72");
  EXPECT_EQ(dropped_of("art/CUT.ans"), "0");
  EXPECT_EQ(dropped_of("art/SAUCED.ans"), "0");
  EXPECT_EQ(dropped_of("art/PLAIN.ans"), "0");

  // What each BBS file holds: the cut sequence translated, the dropped
  // ones gone, the record left out, and a clean file as the edition has it.
  EXPECT_TRUE(holds(folder, "art/MODES.Bbs", from_text("ABCD\r\n")));
  EXPECT_TRUE(holds(folder, "art/CUT.Bbs",
                    convert_with_classic(classic_1_2, Bytes(1021, 'x')).bbs +
                        from_hex("16 01 10 86") + from_text("Y\r\n")));
  EXPECT_TRUE(holds(folder, "art/SAUCED.Bbs", from_hex("16 01 10 84") + from_text("Hi\r\n")));
  EXPECT_TRUE(holds(folder, "art/PLAIN.Bbs",
                    convert_with_classic(classic_1_2, read_screen_fixture("MENU.GBS")).bbs));
}

// Input an edition's rules never convert is counted in the lost column and
// in the summary, under each set of rules as it loses it.
TEST_F(Lenient, InputNeverConvertedIsCountedAsLost) {
  // A 0x00 inside a sequence: the lenient rules drop the rest of the read.
  folder.write("art/CUT_BY_ZERO.ans", from_text("\x1b[4\0"
                                                "1mX\r\nY\r\n"sv));
  // An ESC ends the first read: the edition draws the sequence as text.
  folder.write("art/ESCAPE_LAST.ans", filler_line(1022) + from_text("\x1b[1;44;33mZ\r\n"));
  folder.write("art/PLAIN.ans", read_screen_fixture("MENU.GBS"));
  struct {
    std::vector<std::string> rules;
    std::string cut_by_zero, escape_last, plain;  // the lost column
    std::string summary;
  } const runs[] = {
      {{"-e", "1.2"},
       "",
       "10",
       "0",
       "3 files: 2 converted, 1 failed, 0 skipped, 1 with input lost,"},
      {{"-e", "1.2", "--lenient"},
       "5",
       "0",
       "0",
       "3 files: 3 converted, 0 failed, 0 skipped, 1 with sequences dropped, 1 with input lost,"},
      {{},
       "0",
       "0",
       "0",
       "3 files: 3 converted, 0 failed, 0 skipped, 1 with sequences dropped, 0 with input lost,"},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.rules.empty() ? "faithful" : run.rules.back());
    std::vector<std::string> args{"convert", "-n", "--report", "report.tsv"};
    args.insert(args.end(), run.rules.begin(), run.rules.end());
    args.emplace_back("art");
    const RunResult result = ravlin(args);
    EXPECT_NE(result.err.find(run.summary), std::string::npos) << result.err;
    const Rows rows = read_report(text_of("report.tsv"));
    EXPECT_EQ(field_of(rows, "art/CUT_BY_ZERO.ans", "lost"), run.cut_by_zero);
    EXPECT_EQ(field_of(rows, "art/ESCAPE_LAST.ans", "lost"), run.escape_last);
    EXPECT_EQ(field_of(rows, "art/PLAIN.ans", "lost"), run.plain);
  }
}

class Verify : public RavlinTest {};

TEST_F(Verify, ReportsWhereTheScreensDiffer) {
  folder.write("art/BRIGHT.ans", from_text("Hello \x1b[30;1mX\r\n"));  // bold on black
  folder.write("art/FAITHFUL.ans", from_text("\x1b[2J\x1b[1;33;44mYes\x1b[0m\r\n\x1b[3Cno\r\n"));
  folder.write("art/ZERO.ans", from_text("AB\0CD\r\nEF\r\n"sv));  // 0x00 drops the rest of a read

  const RunResult result =
      ravlin({"convert", "-e", "1.2", "--verify", "--report", "report.tsv", "art"});

  EXPECT_EQ(result.status, 0) << result;  // a screen that differs is still converted
  EXPECT_NE(result.err.find(
                "3 files: 3 converted, 0 failed, 0 skipped, 1 with input lost, 2 screens differ,"),
            std::string::npos)
      << result.err;
  const Rows rows = read_report(text_of("report.tsv"));
  ASSERT_EQ(rows.size(), 4U);
  // "CD\r\n" after the 0x00 is never converted.
  EXPECT_EQ(field_of(rows, "art/ZERO.ans", "lost"), "4");
  EXPECT_EQ(field_of(rows, "art/BRIGHT.ans", "lost"), "0");
  const auto verdict = [&rows](const std::string& path) {
    return field_of(rows, path, "cells_differing") + " | " +
           field_of(rows, path, "first_difference");
  };
  EXPECT_EQ(verdict("art/BRIGHT.ans"),
            "1 | row 1, column 7: original 'X' dark grey on black, converted 'X' bright white on "
            "black");
  EXPECT_EQ(verdict("art/FAITHFUL.ans"), "0 | ");
  EXPECT_EQ(verdict("art/ZERO.ans"),
            "5 | row 1, column 3: original blank on black, converted 'E' white on black");
  EXPECT_TRUE(folder.read("art/BRIGHT.Bbs").has_value());
}

// With both, the original drawn is what the lenient rules convert: a SAUCE
// record left out of the BBS file is not drawn either.
TEST_F(Verify, UnderTheLenientRulesTheSauceRecordIsNotDrawn) {
  folder.write("art/SAUCED.ans", from_text("\x1b[31mHi\r\n") + sauce_record());

  const RunResult result =
      ravlin({"convert", "-e", "1.2", "--verify", "--lenient", "--report", "-", "art"});

  EXPECT_EQ(result.status, 0) << result;
  const Rows rows = read_report(result.out);
  ASSERT_EQ(rows.size(), 2U);
  EXPECT_EQ(field_of(rows, "art/SAUCED.ans", "cells_differing"), "0") << result.out;
}

}  // namespace
}  // namespace ravlin::testing

namespace ravlin::testing {
namespace {

class Faithful : public RavlinTest {};

// Without -e the faithful rules run: the screens that the editions' rules
// change show as the original does, sequences the rules do not draw are
// counted, and the rules are named in the report and the summary.
TEST_F(Faithful, AreTheDefaultAndKeepWhatTheEditionsChange) {
  folder.write("art/BRIGHT.ans", from_text("Hello \x1b[30;1mX\r\n"));       // bold on black
  folder.write("art/ZERO.ans", from_text("AB\0CD\r\nEF\r\n"sv));            // 0x00 is a blank
  folder.write("art/MODES.ans", from_text("A\x1b[7hB\x1b[?7lC\r\n"));       // a mode, then no wrap
  folder.write("art/BRIGHTBACK.ans", from_text("\x1b[104m  \x1b[0m\r\n"));  // no BBS attribute

  const RunResult result = ravlin({"convert", "--verify", "--report", "report.tsv", "art"});

  EXPECT_EQ(result.status, 0) << result;
  EXPECT_NE(result.err.find("4 files: 4 converted, 0 failed, 0 skipped, 1 with sequences dropped, "
                            "0 with input lost, 0 screens differ,"),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find(", faithful rules\n"), std::string::npos) << result.err;
  const Rows rows = read_report(text_of("report.tsv"));
  for (const char* path : {"art/BRIGHT.ans", "art/ZERO.ans", "art/MODES.ans"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(field_of(rows, path, "rules"), "faithful rules");
    EXPECT_EQ(field_of(rows, path, "cells_differing"), "0");
    EXPECT_EQ(field_of(rows, path, "cells_unshowable"), "0");
  }
  EXPECT_EQ(field_of(rows, "art/MODES.ans", "dropped"), "1: ESC [ 7 h \u00D71");
  EXPECT_EQ(field_of(rows, "art/BRIGHTBACK.ans", "cells_differing"), "0");
  EXPECT_EQ(field_of(rows, "art/BRIGHTBACK.ans", "cells_unshowable"), "2");
  // Dark grey: bold black, where the editions write bright white.
  EXPECT_TRUE(holds(folder, "art/BRIGHT.Bbs",
                    from_text("Hello ") + from_hex("16 01 10 88") + from_text("X")));
}

TEST_F(Faithful, StandardInputToStandardOutput) {
  folder.write("X.ans", from_text("\x1b[1;30mX"));
  RunOptions filter;
  filter.input_file = folder / "X.ans";
  const RunResult result = ravlin({"convert", "-"}, filter);
  EXPECT_EQ(result.status, 0) << result;
  EXPECT_EQ(to_hex(from_text(result.out)), "16 01 10 88 58");
}

TEST_F(Faithful, LenientNeedsAnEdition) {
  const RunResult result = ravlin({"convert", "--lenient", "art"});
  EXPECT_EQ(result.status, 2) << result;
  EXPECT_NE(result.err.find("--lenient needs -e"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace ravlin::testing
