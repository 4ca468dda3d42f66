// How a conversion ends: at the end of the file, at the end-of-input byte,
// or at a sequence it cannot translate, where the BBS file keeps exactly
// what was converted before it and the input stays under its backup name.
#include <algorithm>
#include <tuple>

#include "program_test.hpp"

namespace ravlin::testing {
namespace {

// Long enough to take several of the program's reads from the file.
const Bytes long_text = plain_text(std::size_t{300} * 1024);
const auto long_text_lines = std::count(long_text.begin(), long_text.end(), '\n');

const EndCase end_cases[] = {
    {"UnknownCommandOnFirstLine", from_hex("41 42 1B 5B 4B 43 0D 0A"), from_hex("41 42"),
     "Unknown ANSI command, line 1\n", 1},
    {"UnknownCommandOnSecondLine", from_hex("41 42 0D 0A 43 1B 5B 4B 44 0D 0A"),
     from_hex("41 42 0D 0A 43"), "Unknown ANSI command, line 2\n", 1},
    {"FifthNumberIsTooComplicated", from_text("X\x1b[1;2;3;4;5mY"), from_hex("58"),
     "Too complicated, line 1", 1},
    {"RunBeforeTheError", from_text("     \x1b[K"), from_hex("19 20 05"),
     "Unknown ANSI command, line 1\n", 1},
    {"ErrorFarIntoTheFile", long_text + from_text("Z\x1b[K"), long_text + from_text("Z"),
     "Unknown ANSI command, line " + std::to_string(long_text_lines + 1) + "\n", 1},
    {"EndOfInputByteEndsConversion", from_hex("41 42 1A 43 44 0D 0A 1B 5B 4B"), from_hex("41 42"),
     "", 0},
    {"EndOfInputByteOnLaterLine", from_hex("41 0D 0A 42 1A 0D 0A 43"), from_hex("41 0D 0A 42"), "",
     0},
    {"WholeLongFileConverted", long_text, long_text, "", 0},
};

class ConversionEnd : public EndTest,
                      public ::testing::WithParamInterface<std::tuple<Edition, EndCase>> {};

TEST_P(ConversionEnd, BbsFileHoldsWhatWasConverted) {
  const auto& [edition, end] = GetParam();
  convert_and_check(edition, end);
}

INSTANTIATE_TEST_SUITE_P(, ConversionEnd,
                         ::testing::Combine(::testing::ValuesIn(both_editions),
                                            ::testing::ValuesIn(end_cases)),
                         edition_and_label<EndCase>);

// Where the editions part: the size of one read, and ESC [ s.
struct EditionEndCase {
  const char* label;
  Edition edition;
  EndCase end;
};

// 600 bytes without a line end: one read in edition 1.2, three in 1.1.
const Bytes long_line = [] {
  Bytes line;
  while (line.size() < 600) line = line + from_text("0123456789");
  return line;
}();

const EditionEndCase edition_end_cases[] = {
    {"LongLineIsOneRead",
     edition_1_2,
     {"", long_line + from_text("\x1b[K"), long_line, "Unknown ANSI command, line 1\n", 1}},
    {"LongLineIsThreeReads",
     edition_1_1,
     {"", long_line + from_text("\x1b[K"), long_line, "Unknown ANSI command, line 3\n", 1}},
    {"SaveDropsRestOfRead",
     edition_1_2,
     {"", from_text("AB\x1b[sCD\r\nEF"), from_text("ABEF"), "", 0}},
    {"SaveIsUnknown",
     edition_1_1,
     {"", from_text("AB\x1b[sCD\r\nEF"), from_text("AB"), "Unknown ANSI command, line 1\n", 1}},
};

class EditionEnd : public EndTest, public ::testing::WithParamInterface<EditionEndCase> {};

TEST_P(EditionEnd, BbsFileHoldsWhatWasConverted) {
  convert_and_check(GetParam().edition, GetParam().end);
}

INSTANTIATE_TEST_SUITE_P(, EditionEnd, ::testing::ValuesIn(edition_end_cases),
                         [](const auto& info) {
                           return std::string(info.param.edition.label) + "_" + info.param.label;
                         });

}  // namespace
}  // namespace ravlin::testing
