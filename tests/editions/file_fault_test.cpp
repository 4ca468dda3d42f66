// Runs refused before or while opening the files: each ends with one line on
// standard error and status 1, and the input is still on disk.
#include <functional>
#include <tuple>

#include "program_test.hpp"

namespace ravlin::testing {
namespace {

const Bytes screen = from_text("Hi there\r\n");

using FileFault = EachEdition;

// The backup name must not be the input itself: moving it there would
// delete the only copy.
struct OwnBackupCase {
  const char* label;
  std::function<void(const ScratchFolder&)> prepare;
  std::string argument;
  std::string message;
};

const OwnBackupCase own_backup_cases[] = {
    {"ArgumentIsTheBackupName", [](const ScratchFolder& f) { f.write("MENU.Bak", screen); },
     "MENU.Bak", cant("rename", "MENU.Bak", "File is its own backup")},
    {"HardLinkToTheBackupName",
     [](const ScratchFolder& f) {
       f.write("MENU.GBS", screen);
       f.link("MENU.GBS", "MENU.Bak");
     },
     "MENU.GBS", cant("rename", "MENU.GBS", "File is its own backup")},
    {"SymlinkToTheBackupName",
     [](const ScratchFolder& f) {
       f.write("MENU.Bak", screen);
       f.symlink("MENU.Bak", "MENU.GBS");
     },
     "MENU.GBS", cant("rename", "MENU.GBS", "File is its own backup")},
};

class OwnBackup : public InScratch,
                  public ::testing::WithParamInterface<std::tuple<Edition, OwnBackupCase>> {};

TEST_P(OwnBackup, IsRefusedBeforeAnythingIsTouched) {
  const auto& [edition, refused] = GetParam();
  refused.prepare(folder);
  expect_refused_untouched(edition, refused.argument, refused.message);
}

INSTANTIATE_TEST_SUITE_P(, OwnBackup,
                         ::testing::Combine(::testing::ValuesIn(both_editions),
                                            ::testing::ValuesIn(own_backup_cases)),
                         edition_and_label<OwnBackupCase>);

// A backup name that is a symbolic link is replaced as a link: the file it
// leads to is not the input's only copy, and the run converts.
struct LinkedBackupCase {
  const char* label;
  std::function<void(const ScratchFolder&)> prepare;  // makes MENU.GBS and MENU.Bak
  Snapshot after;                                     // besides MENU.Bbs
};

// Five blanks become one repeat command, so the BBS file differs from the input.
const Bytes spaced_screen = from_text("Hi     there\r\n");
const Bytes spaced_converted = from_hex("48 69 19 20 05 74 68 65 72 65 0D 0A");

const LinkedBackupCase linked_backup_cases[] = {
    {"BackupIsLinkToInput",
     [](const ScratchFolder& f) {
       f.write("MENU.GBS", spaced_screen);
       f.symlink("MENU.GBS", "MENU.Bak");
     },
     {{"MENU.Bak", to_hex(spaced_screen)}}},
    {"BothAreLinksToOneFile",
     [](const ScratchFolder& f) {
       f.write("art/SCREEN", spaced_screen);
       f.symlink("art/SCREEN", "MENU.GBS");
       f.symlink("art/SCREEN", "MENU.Bak");
     },
     {{"art", "folder"},
      {"art/SCREEN", to_hex(spaced_screen)},
      {"MENU.Bak", "link -> art/SCREEN"}}},
    {"BackupIsLinkToAnotherFile",
     [](const ScratchFolder& f) {
       f.write("MENU.GBS", spaced_screen);
       f.write("OTHER", screen);
       f.symlink("OTHER", "MENU.Bak");
     },
     {{"MENU.Bak", to_hex(spaced_screen)}, {"OTHER", to_hex(screen)}}},
};

class LinkedBackup : public InScratch,
                     public ::testing::WithParamInterface<std::tuple<Edition, LinkedBackupCase>> {};

TEST_P(LinkedBackup, IsReplacedAndTheInputConverted) {
  const auto& [edition, linked] = GetParam();
  linked.prepare(folder);
  Snapshot expected = linked.after;
  expected["MENU.Bbs"] = to_hex(spaced_converted);

  const RunResult result = run(edition, {"MENU.GBS"});

  EXPECT_EQ(result.status, 0) << result;
  EXPECT_EQ(result.out, edition.banner);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(snapshot(folder), expected);
}

INSTANTIATE_TEST_SUITE_P(, LinkedBackup,
                         ::testing::Combine(::testing::ValuesIn(both_editions),
                                            ::testing::ValuesIn(linked_backup_cases)),
                         edition_and_label<LinkedBackupCase>);

// Creating the BBS file must not empty the input through another of its
// names. The run is refused before the rename, so that an old backup is
// kept as it was.
struct BbsIsInputCase {
  const char* label;
  std::function<void(const ScratchFolder&)> prepare;
};

const BbsIsInputCase bbs_is_input_cases[] = {
    {"HardLinkToInput", [](const ScratchFolder& f) { f.link("MENU.GBS", "MENU.Bbs"); }},
    {"SymlinkToInput", [](const ScratchFolder& f) { f.symlink("MENU.GBS", "MENU.Bbs"); }},
    {"SymlinkToALinkToInput",
     [](const ScratchFolder& f) {
       f.symlink("MENU.GBS", "ALIAS");
       f.symlink("ALIAS", "MENU.Bbs");
     }},
};

class BbsIsInput : public InScratch,
                   public ::testing::WithParamInterface<std::tuple<Edition, BbsIsInputCase>> {};

TEST_P(BbsIsInput, IsRefusedAndTheOldBackupKept) {
  const auto& [edition, linked] = GetParam();
  folder.write("MENU.GBS", screen);
  folder.write("MENU.Bak", from_text("the only copy of an earlier screen"));
  linked.prepare(folder);
  expect_refused_untouched(edition, "MENU.GBS",
                           cant("create", "MENU.Bbs", "File is the input under another name"));
}

INSTANTIATE_TEST_SUITE_P(, BbsIsInput,
                         ::testing::Combine(::testing::ValuesIn(both_editions),
                                            ::testing::ValuesIn(bbs_is_input_cases)),
                         edition_and_label<BbsIsInputCase>);

// Writing the BBS file through a link would change a file under another
// name: a BBS name that is a symbolic link, or a file with other hard links,
// is refused before the rename, and nothing is touched.
struct LinkedBbsCase {
  const char* label;
  std::function<void(const ScratchFolder&)> prepare;  // makes MENU.Bbs
  std::string reason;
};

const LinkedBbsCase linked_bbs_cases[] = {
    {"SymlinkToAnotherFile",
     [](const ScratchFolder& f) {
       f.write("OTHER.GBS", from_text("another original"));
       f.symlink("OTHER.GBS", "MENU.Bbs");
     },
     "File is a symbolic link"},
    // It would lead to the input once the input is renamed.
    {"SymlinkToTheBackupName", [](const ScratchFolder& f) { f.symlink("MENU.Bak", "MENU.Bbs"); },
     "File is a symbolic link"},
    {"DanglingSymlink", [](const ScratchFolder& f) { f.symlink("elsewhere/MENU", "MENU.Bbs"); },
     "File is a symbolic link"},
    {"SymlinkToADevice", [](const ScratchFolder& f) { f.symlink("/dev/null", "MENU.Bbs"); },
     "File is a symbolic link"},
    {"HardLinkToAnotherFile",
     [](const ScratchFolder& f) {
       f.write("OTHER.GBS", from_text("another original"));
       f.link("OTHER.GBS", "MENU.Bbs");
     },
     "File has other links"},
    {"HardLinkToTheOldBackup", [](const ScratchFolder& f) { f.link("MENU.Bak", "MENU.Bbs"); },
     "File has other links"},
};

class LinkedBbs : public InScratch,
                  public ::testing::WithParamInterface<std::tuple<Edition, LinkedBbsCase>> {};

TEST_P(LinkedBbs, IsRefusedBeforeAnythingIsTouched) {
  const auto& [edition, linked] = GetParam();
  folder.write("MENU.GBS", screen);
  folder.write("MENU.Bak", from_text("the only copy of an earlier screen"));
  linked.prepare(folder);
  expect_refused_untouched(edition, "MENU.GBS", cant("create", "MENU.Bbs", linked.reason));
}

INSTANTIATE_TEST_SUITE_P(, LinkedBbs,
                         ::testing::Combine(::testing::ValuesIn(both_editions),
                                            ::testing::ValuesIn(linked_bbs_cases)),
                         edition_and_label<LinkedBbsCase>);

// When the argument names the BBS file itself, the rename moves that entry
// away, link or not, and the BBS file written is a new one.
TEST_P(FileFault, LinkedInputUnderTheBbsNameIsConverted) {
  folder.write("OTHER", spaced_screen);
  folder.link("OTHER", "MENU.Bbs");
  folder.symlink("OTHER", "LINKED.Bbs");

  const RunResult hard_linked = run({"MENU"});
  const RunResult symlinked = run({"LINKED"});

  EXPECT_EQ(hard_linked.status, 0) << hard_linked;
  EXPECT_EQ(symlinked.status, 0) << symlinked;
  EXPECT_EQ(snapshot(folder), (Snapshot{{"OTHER", to_hex(spaced_screen)},
                                        {"MENU.Bak", to_hex(spaced_screen)},
                                        {"MENU.Bbs", to_hex(spaced_converted)},
                                        {"LINKED.Bak", "link -> OTHER"},
                                        {"LINKED.Bbs", to_hex(spaced_converted)}}));
}

// Names longer than 79 characters, given or derived, are refused whole.
struct LongNameCase {
  const char* label;
  std::string argument;
  std::string file;   // the input the argument stands for
  std::string verb;   // what the message says could not be done
  std::string named;  // the name it gives
};

const LongNameCase long_name_cases[] = {
    {"ArgumentOf80", std::string(76, 'A') + ".GBS", std::string(76, 'A') + ".GBS", "rename",
     std::string(76, 'A') + ".GBS"},
    {"ArgumentOf200", std::string(196, 'A') + ".GBS", std::string(196, 'A') + ".GBS", "rename",
     std::string(196, 'A') + ".GBS"},
    {"DotlessNameGrowsTo80", std::string(76, 'B'), std::string(76, 'B') + ".Bbs", "rename",
     std::string(76, 'B') + ".Bbs"},
    {"BackupNameGrowsPast79", std::string(78, 'C') + ".", std::string(78, 'C') + ".", "rename",
     std::string(78, 'C') + ".Bak"},
};

class LongName : public InScratch,
                 public ::testing::WithParamInterface<std::tuple<Edition, LongNameCase>> {};

TEST_P(LongName, IsRefusedBeforeAnythingIsTouched) {
  const auto& [edition, name] = GetParam();
  folder.write(name.file, screen);
  expect_refused_untouched(edition, name.argument,
                           cant(name.verb, name.named, "File name too long"));
}

INSTANTIATE_TEST_SUITE_P(, LongName,
                         ::testing::Combine(::testing::ValuesIn(both_editions),
                                            ::testing::ValuesIn(long_name_cases)),
                         edition_and_label<LongNameCase>);

// An input that exists but does not lead to a regular file is refused
// before the rename, which would otherwise replace the old backup with it.
struct UnreadableInputCase {
  const char* label;
  std::function<void(const ScratchFolder&)> prepare;  // makes MENU.GBS
  std::string reason;
};

const UnreadableInputCase unreadable_input_cases[] = {
    {"DanglingSymlink", [](const ScratchFolder& f) { f.symlink("UNMOUNTED/MENU.GBS", "MENU.GBS"); },
     "No such file or directory"},
    {"SymlinkLoop",
     [](const ScratchFolder& f) {
       f.symlink("LOOP", "MENU.GBS");
       f.symlink("MENU.GBS", "LOOP");
     },
     "Too many levels of symbolic links"},
    {"SymlinkThroughAFile",
     [](const ScratchFolder& f) {
       f.write("NOTES", screen);
       f.symlink("NOTES/MENU.GBS", "MENU.GBS");
     },
     "Not a directory"},
    {"Fifo", [](const ScratchFolder& f) { f.make_fifo("MENU.GBS"); }, "Not a regular file"},
    {"SymlinkToFifo",
     [](const ScratchFolder& f) {
       f.make_fifo("PIPE");
       f.symlink("PIPE", "MENU.GBS");
     },
     "Not a regular file"},
    {"Socket", [](const ScratchFolder& f) { f.make_socket("MENU.GBS"); }, "Not a regular file"},
    {"Directory", [](const ScratchFolder& f) { f.make_folder("MENU.GBS"); }, "Not a regular file"},
    {"SymlinkToDirectory", [](const ScratchFolder& f) { f.symlink(".", "MENU.GBS"); },
     "Not a regular file"},
    {"SymlinkToDevice", [](const ScratchFolder& f) { f.symlink("/dev/null", "MENU.GBS"); },
     "Not a regular file"},
};

class UnreadableInput
    : public InScratch,
      public ::testing::WithParamInterface<std::tuple<Edition, UnreadableInputCase>> {};

TEST_P(UnreadableInput, IsRefusedAndTheOldBackupKept) {
  const auto& [edition, unreadable] = GetParam();
  folder.write("MENU.Bak", from_text("the only copy of an earlier screen"));
  unreadable.prepare(folder);
  expect_refused_untouched(edition, "MENU.GBS", cant("open", "MENU.GBS", unreadable.reason));
}

INSTANTIATE_TEST_SUITE_P(, UnreadableInput,
                         ::testing::Combine(::testing::ValuesIn(both_editions),
                                            ::testing::ValuesIn(unreadable_input_cases)),
                         edition_and_label<UnreadableInputCase>);

// The message names the file read, also when the argument has no dot.
TEST_P(FileFault, UnreadableInputIsNamedAsRead) {
  folder.make_folder("MENU.Bbs");
  const Snapshot before = snapshot(folder);

  const RunResult result = run({"MENU"});

  EXPECT_EQ(result.status, 1) << result;
  EXPECT_EQ(result.err, cant("open", "MENU.Bbs", "Not a regular file"));
  EXPECT_EQ(snapshot(folder), before);
}

// /proc/self/mem is a regular file whose first read fails: the program
// reads its own memory from address 0, which is never mapped.
TEST_P(FileFault, InputThatFailsToReadIsReported) {
  folder.symlink("/proc/self/mem", "MENU.GBS");

  const RunResult result = run({"MENU.GBS"});

  EXPECT_EQ(result.status, 1) << result;
  EXPECT_EQ(result.out, edition().banner);
  EXPECT_EQ(result.err, cant("read", "MENU.Bak", "Input/output error"));
  EXPECT_EQ(snapshot(folder), (Snapshot{{"MENU.Bak", "link -> /proc/self/mem"}, {"MENU.Bbs", ""}}));
}

TEST_P(FileFault, BbsNameThatIsADirectoryFailsToCreate) {
  folder.write("MENU.GBS", screen);
  folder.make_folder("MENU.Bbs");

  const RunResult result = run({"MENU.GBS"});

  EXPECT_EQ(result.status, 1) << result;
  EXPECT_EQ(result.out, edition().banner);
  EXPECT_EQ(result.err, cant("create", "MENU.Bbs", "Is a directory"));
  EXPECT_EQ(snapshot(folder), (Snapshot{{"MENU.Bak", to_hex(screen)}, {"MENU.Bbs", "folder"}}));
}

INSTANTIATE_TEST_SUITE_P(, FileFault, ::testing::ValuesIn(both_editions), label_name);

}  // namespace
}  // namespace ravlin::testing
