// Which names a folder walk takes, and the names written: tables of cases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/extension_set.hpp"
#include "frontend/output_naming.hpp"

namespace ravlin::frontend {
namespace {

// One input file name and the exact name expected for it; spelling and case both count in the
// comparison.
struct NameCase {
  const char* input;
  const char* expected;
};

// The extension starts at the last dot, so APATHY13.MEM.ans gives up only .ans and keeps .MEM. A
// dot in first place starts no extension, so .profile gains .Bbs whole, while a name ending in a
// dot, like X., has an empty extension to replace.
TEST(BbsName, ReplacesTheLastExtension) {
  const NameCase cases[] = {
      {"MENU.GBS", "MENU.Bbs"},
      {"APATHY13.MEM.ans", "APATHY13.MEM.Bbs"},
      {"README", "README.Bbs"},
      {"X.", "X.Bbs"},
      {".profile", ".profile.Bbs"},  // a hidden name, not an extension
      {".X.ans", ".X.Bbs"},
      {"MENU.BBS", "MENU.Bbs"},
      {"with space.ans", "with space.Bbs"},
  };
  for (const NameCase& c : cases) EXPECT_EQ(bbs_name(c.input), c.expected) << c.input;
}

// An empty output folder means beside the input: the whole input path stays and just its last part
// is renamed. Otherwise the result is the output folder plus the relative path, and the input path
// has no part in it. Dots in folder names are no extensions, as a.b and a.dir show.
TEST(OutputPath, BesideTheInputOrUnderTheOutputFolder) {
  struct Case {
    const char* input_path;
    const char* relative;  // below the folder argument, or the file name
    const char* output_folder;
    const char* expected;
  };
  const Case cases[] = {
      {"art/pack/X.ans", "pack/X.ans", "", "art/pack/X.Bbs"},
      {"X.ans", "X.ans", "", "X.Bbs"},
      {"/abs/a.b/README", "README", "", "/abs/a.b/README.Bbs"},
      {"art/pack/X.ans", "pack/X.ans", "OUT", "OUT/pack/X.Bbs"},
      {"art/pack/X.ans", "pack/X.ans", "OUT/", "OUT/pack/X.Bbs"},
      {"../a/b/X.GBS", "X.GBS", "/tmp/out", "/tmp/out/X.Bbs"},  // a file argument
      {"art/a.dir/b/X.ans", "a.dir/b/X.ans", "o", "o/a.dir/b/X.Bbs"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(output_path(c.input_path, c.relative, c.output_folder), c.expected)
        << c.input_path << " below " << c.output_folder;
  }
}

// The list may give an extension with or without its dot and in either case, so ".GBS" takes
// X.gbs. The whole last extension must match: ansi is not ans.
TEST(ExtensionSet, TakesListedExtensionsInAnyCase) {
  struct Case {
    const char* name;
    bool taken;
  };
  const ExtensionSet set({"ans", ".GBS"});
  const Case cases[] = {
      {"X.ans", true},
      {"X.ANS", true},
      {"X.Ans", true},
      {"X.gbs", true},
      {"APATHY13.MEM.ans", true},
      {"X.ans.txt", false},
      {"X.txt", false},
      {"README", false},
      {".ans", false},  // hidden, no extension
      {"X.ansi", false},
      {"ans", false},
      {".X.ans", true},
  };
  for (const Case& c : cases) EXPECT_EQ(set.takes(c.name), c.taken) << c.name;
}

// Both extensions are listed here, so a refusal can come only from the rule about the program's
// own files. It goes by exact case: .Bbs is refused, .bbs and .BBS are taken.
TEST(ExtensionSet, NeverTakesItsOwnOutputsOrTemporaries) {
  const ExtensionSet set({"bbs", "ravlin-tmp"});
  EXPECT_TRUE(set.takes("X.bbs"));
  EXPECT_TRUE(set.takes("X.BBS"));
  EXPECT_FALSE(set.takes("X.Bbs"));
  EXPECT_FALSE(set.takes(".X.Bbs.12-3.ravlin-tmp"));
}

TEST(TemporaryName, HiddenWithItsOwnSuffixAndWithinTheLengthLimit) {
  EXPECT_EQ(temporary_name("MENU.Bbs", "12-3", 255), ".MENU.Bbs.12-3.ravlin-tmp");
  const std::string long_name(250, 'x');
  // The name is 254 bytes, the leading dot 1 and ".4321-17.ravlin-tmp" 19, which makes 274. To fit
  // 255 the name gives way, leaving 235 bytes between dot and suffix, and the suffix stays whole.
  const std::string shortened = temporary_name(long_name + ".Bbs", "4321-17", 255);
  EXPECT_EQ(shortened.size(), 255U);
  EXPECT_TRUE(shortened.starts_with(".xxx"));
  EXPECT_TRUE(shortened.ends_with(".4321-17.ravlin-tmp"));
}

TEST(PathParts, FileNameAndFolder) {
  EXPECT_EQ(file_name_of("art/pack/MENU.GBS"), "MENU.GBS");
  // The folder keeps its slash, so folder and file name put together give the path again, also
  // when the folder is empty.
  EXPECT_EQ(folder_of("art/pack/MENU.GBS"), "art/pack/");
  EXPECT_EQ(file_name_of("MENU.GBS"), "MENU.GBS");
  EXPECT_EQ(folder_of("MENU.GBS"), "");
  EXPECT_EQ(join_path("art", "a/X.ans"), "art/a/X.ans");
  EXPECT_EQ(join_path("art/", "a/X.ans"), "art/a/X.ans");
}

}  // namespace
}  // namespace ravlin::frontend
