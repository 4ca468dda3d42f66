// Which files a successful run reads and writes, named from its one argument.
#include <tuple>

#include "program_test.hpp"

namespace ravlin::testing {
namespace {

struct NamingCase {
  const char* label;
  std::string subfolder;  // where the program runs, within the scratch folder
  std::string argument;
  // Relative to the scratch folder:
  std::string input;  // the file the argument stands for
  std::string backup;
  std::string bbs;
};

const NamingCase naming_cases[] = {
    {"NoDotReadsBbsName", "", "MENU", "MENU.Bbs", "MENU.Bak", "MENU.Bbs"},
    {"GbsExtension", "", "MENU.GBS", "MENU.GBS", "MENU.Bak", "MENU.Bbs"},
    {"UpperCaseBbsExtension", "", "MENU.BBS", "MENU.BBS", "MENU.Bak", "MENU.Bbs"},
    {"EverythingFromFirstDotReplaced", "", "A.B.C", "A.B.C", "A.Bak", "A.Bbs"},
    {"DotsInFolderPartIgnored", "work", "../ART/MENU.GBS", "ART/MENU.GBS", "ART/MENU.Bak",
     "ART/MENU.Bbs"},
    {"DottedFolderNoDotInName", "", "art.d/MENU", "art.d/MENU.Bbs", "art.d/MENU.Bak",
     "art.d/MENU.Bbs"},
    {"DottedFolderAndExtension", "", "art.d/MENU.GBS", "art.d/MENU.GBS", "art.d/MENU.Bak",
     "art.d/MENU.Bbs"},
    // The longest names that fit: 79 characters with the extension.
    {"LongestDotlessName", "", std::string(75, 'D'), std::string(75, 'D') + ".Bbs",
     std::string(75, 'D') + ".Bak", std::string(75, 'D') + ".Bbs"},
    {"LongestNameWithExtension", "", std::string(75, 'E') + ".GBS", std::string(75, 'E') + ".GBS",
     std::string(75, 'E') + ".Bak", std::string(75, 'E') + ".Bbs"},
};

class Naming : public InScratch,
               public ::testing::WithParamInterface<std::tuple<Edition, NamingCase>> {};

// Plain text is copied; the five blanks become one repeat command.
const Bytes screen = from_text("Hi     there\r\n");
const Bytes converted = from_hex("48 69 19 20 05 74 68 65 72 65 0D 0A");

TEST_P(Naming, InputMovesToBackupAndBbsHoldsConversion) {
  const auto& [edition, names] = GetParam();
  folder.write(names.input, screen);
  if (!names.subfolder.empty()) folder.make_folder(names.subfolder);
  Snapshot expected = snapshot(folder);
  expected.erase(names.input);
  expected[names.backup] = to_hex(screen);
  expected[names.bbs] = to_hex(converted);

  const RunResult result = run(edition, {names.argument}, names.subfolder);

  EXPECT_EQ(result.status, 0) << result;
  EXPECT_EQ(result.out, edition.banner);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(snapshot(folder), expected);
}

INSTANTIATE_TEST_SUITE_P(, Naming,
                         ::testing::Combine(::testing::ValuesIn(both_editions),
                                            ::testing::ValuesIn(naming_cases)),
                         edition_and_label<NamingCase>);

}  // namespace
}  // namespace ravlin::testing
