// The classic naming rule in process: the names one argument stands for,
// and the names that do not fit.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "case_label.hpp"
#include "editions/classic_names.hpp"

namespace ravlin::testing {
namespace {

// The tests check how one command line argument becomes the names a run works with, without
// starting the program. Each row of this type pairs an argument with the input, backup and BBS
// names that derive_names must return for it. Two further tests call set_extension and
// oversized_name directly, the latter on names that derive_names made.
struct NamesCase {
  const char* label;
  std::string argument;
  std::string input;
  std::string backup;
  std::string bbs;
};

// The input differs from the argument only where the last component has no dot: MENU is read as
// MENU.Bbs, while "MENU." already has one and stays. Backup and BBS names are cut at the first dot
// after the last slash, so art.d/MENU.GBS gives art.d/MENU.Bak.
const NamesCase names_cases[] = {
    // The table of the README.
    {"NoDotReadsBbsName", "MENU", "MENU.Bbs", "MENU.Bak", "MENU.Bbs"},
    {"GbsExtension", "MENU.GBS", "MENU.GBS", "MENU.Bak", "MENU.Bbs"},
    {"EverythingFromFirstDotReplaced", "A.B.C", "A.B.C", "A.Bak", "A.Bbs"},
    {"FolderPartKept", "../ART/MENU.GBS", "../ART/MENU.GBS", "../ART/MENU.Bak", "../ART/MENU.Bbs"},
    // Edge cases of the rule.
    {"UpperCaseBbsExtension", "MENU.BBS", "MENU.BBS", "MENU.Bak", "MENU.Bbs"},
    {"BbsNameIsItsOwnInput", "MENU.Bbs", "MENU.Bbs", "MENU.Bak", "MENU.Bbs"},
    {"DotsInFolderPartIgnored", "art.d/MENU", "art.d/MENU.Bbs", "art.d/MENU.Bak", "art.d/MENU.Bbs"},
    {"DottedFolderAndExtension", "art.d/MENU.GBS", "art.d/MENU.GBS", "art.d/MENU.Bak",
     "art.d/MENU.Bbs"},
    {"TrailingDot", "MENU.", "MENU.", "MENU.Bak", "MENU.Bbs"},
    {"LeadingDotIsTheExtension", ".profile", ".profile", ".Bak", ".Bbs"},
    {"FolderOnlyGetsEmptyName", "art/", "art/.Bbs", "art/.Bak", "art/.Bbs"},
    {"AbsolutePath", "/srv/bbs/MENU.ANS", "/srv/bbs/MENU.ANS", "/srv/bbs/MENU.Bak",
     "/srv/bbs/MENU.Bbs"},
    {"SpaceInName", "MY MENU.GBS", "MY MENU.GBS", "MY MENU.Bak", "MY MENU.Bbs"},
};

class ClassicNames : public ::testing::TestWithParam<NamesCase> {};

TEST_P(ClassicNames, ArgumentStandsForInputBackupAndBbs) {
  const NamesCase& c = GetParam();
  const editions::FileNames names = editions::derive_names(c.argument);
  EXPECT_EQ(names.input, c.input);
  EXPECT_EQ(names.backup, c.backup);
  EXPECT_EQ(names.bbs, c.bbs);
}

INSTANTIATE_TEST_SUITE_P(, ClassicNames, ::testing::ValuesIn(names_cases), label_name);

TEST(SetExtension, ReplacesFromTheFirstDotOfTheLastComponent) {
  struct Case {
    std::string name;
    std::string_view ext;
    std::string expected;
  };
  const Case cases[] = {
      {"MENU", ".Bak", "MENU.Bak"},
      {"A.B.C", ".Bbs", "A.Bbs"},
      {"a.b/c.d/MENU", ".Bak", "a.b/c.d/MENU.Bak"},
      {"a.b/c.d/MENU.X.Y", ".Bak", "a.b/c.d/MENU.Bak"},
      {"MENU.GBS", "", "MENU"},
  };
  // Each case is copied because set_extension changes the name in place and the table is const.
  for (Case c : cases) {
    editions::set_extension(c.name, c.ext);
    EXPECT_EQ(c.name, c.expected) << "extension " << c.ext;
  }
}

TEST(OversizedName, TheFirstNameOverTheLimit) {
  struct Case {
    const char* label;
    std::string argument;
    std::optional<std::string> expected;  // the name refused, or none
  };
  const std::size_t limit = editions::max_name_length;
  // A name without a dot gains four characters, so limit - 4 letters end exactly at the limit and
  // limit - 3 end one over it.
  const std::string dotless_fits(limit - 4, 'D');
  const std::string dotless_over(limit - 3, 'D');
  // The input fits, its backup and BBS names (".Bak" for ".G") do not.
  const std::string short_extension = std::string(limit - 3, 'E') + ".G";
  // The expected names pin the order of the check: input, backup, BBS. With short_extension the
  // input has limit - 1 characters and both derived names limit + 1, and the backup is reported.
  const Case cases[] = {
      {"LongestDotlessName", dotless_fits, std::nullopt},
      {"LongestNameWithExtension", std::string(limit - 4, 'E') + ".GBS", std::nullopt},
      {"DotlessInputOverByOne", dotless_over, dotless_over + ".Bbs"},
      {"BackupOverWhenInputFits", short_extension, std::string(limit - 3, 'E') + ".Bak"},
      {"LongFolderPartCounts", std::string(limit, 'F') + "/M.GBS",
       std::string(limit, 'F') + "/M.GBS"},
  };
  for (const Case& c : cases) {
    // The names stay in a local variable while the refused one is compared, since a string_view
    // owns no characters.
    const editions::FileNames names = editions::derive_names(c.argument);
    const std::optional<std::string_view> refused = editions::oversized_name(names);
    EXPECT_EQ(refused ? std::optional<std::string>(*refused) : std::nullopt, c.expected) << c.label;
  }
}

}  // namespace
}  // namespace ravlin::testing
