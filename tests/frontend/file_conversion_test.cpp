// One conversion into a folder that the conversion makes, where no BBS file
// is looked for before converting: one that appears there meanwhile is
// kept unless -f, and a link to the input under its name is refused. The
// input is a named pipe, so that the test decides when the conversion ends.
#include "frontend/file_conversion.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "case_label.hpp"
#include "editions/profiles.hpp"
#include "frontend/temporary_files.hpp"
#include "in_memory.hpp"
#include "scratch_folder.hpp"
#include "system/file_descriptor.hpp"

namespace ravlin::testing {
namespace {

namespace fs = std::filesystem;
using frontend::Outcome;

// What the test puts under the BBS file's name while the conversion is waiting for its input.
enum class Appears { file, link_to_the_input };

struct AppearingCase {
  const char* label;
  bool force;
  Appears appears;
  Outcome outcome;
  // For a failure the test also puts "refused: " before the path. For a converted file the reason
  // is not compared.
  const char* reason;  // after the BBS file's path
};

const AppearingCase appearing_cases[] = {
    {"FileKept", false, Appears::file, Outcome::skipped, " exists"},
    {"FileReplacedWithForce", true, Appears::file, Outcome::converted, ""},
    {"LinkToTheInputRefused", false, Appears::link_to_the_input, Outcome::failed,
     " is the input itself"},
};

// Short enough to fit in a pipe's buffer: it is written whole before there is a reader, and a
// longer one could block the test.
const Bytes screen = from_text("\x1B[2J\x1B[1;33mart\x1B[0m in a pipe\r\n");

class ConversionIntoAMadeFolder : public ::testing::TestWithParam<AppearingCase> {
 protected:
  // The entries of out/sub, none while it is not there.
  std::vector<std::string> made_folder_entries() const {
    std::vector<std::string> names;
    // Iterating over a folder that is not there would throw, and the test asks before the
    // conversion has made out/sub.
    if (!fs::exists(scratch / "out/sub")) return names;
    for (const fs::directory_entry& entry : fs::directory_iterator(scratch / "out/sub")) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }
  // The temporary stands in the folder of the BBS file, under a hidden name that begins with the
  // final one.
  bool temporary_stands() const {
    return std::ranges::any_of(made_folder_entries(), [](const std::string& name) {
      return name.starts_with(".PIPE.Bbs.");
    });
  }

  ScratchFolder scratch;
};

TEST_P(ConversionIntoAMadeFolder, ABbsFileThatAppearsMeanwhile) {
  const AppearingCase& appearing = GetParam();
  scratch.make_folder("in/sub");
  // out exists but out/sub does not: the conversion has to make it.
  scratch.make_folder("out");
  scratch.make_fifo("in/sub/PIPE.ans");
  // Opening a pipe for reading and writing does not wait for a partner on Linux. It also keeps a
  // writer in place, so the conversion does not see the end of its input until this descriptor is
  // closed.
  system::FileDescriptor pipe(::open((scratch / "in/sub/PIPE.ans").c_str(), O_RDWR | O_CLOEXEC));
  ASSERT_TRUE(pipe.is_open());
  ASSERT_EQ(::write(pipe.get(), screen.data(), screen.size()), static_cast<ssize_t>(screen.size()));
  const system::FileDescriptor output_root(
      ::open((scratch / "out").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(output_root.is_open());
  struct stat input_status {};
  struct stat folder_status {};
  ASSERT_EQ(::stat((scratch / "in/sub/PIPE.ans").c_str(), &input_status), 0);
  ASSERT_EQ(::stat((scratch / "in/sub").c_str(), &folder_status), 0);

  // The folder ends in a slash because the relative path follows it directly. The input holds a
  // pointer to this string, which must therefore outlive the worker.
  const std::string base = (scratch / "in").string() + "/";
  const frontend::Input input{.folder = &base,
                              .relative = "sub/PIPE.ans",
                              .size = 0,
                              .identity = frontend::identity_of(input_status),
                              .folder_identity = frontend::identity_of(folder_status),
                              .kind = frontend::InputKind::named};
  const frontend::ConversionSettings settings{.profile = &editions::edition_1_2,
                                              .output_folder = (scratch / "out").string(),
                                              .output_root = output_root.get(),
                                              .force = appearing.force,
                                              .dry_run = false,
                                              .verify = false};
  frontend::TemporaryFiles temporaries(1);
  frontend::FileConversion conversion(settings, temporaries, 0);
  // Written by the worker, so it may be read only after the join.
  frontend::FileResult result;
  std::thread worker([&] { result = conversion.convert(input); });
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // The temporary's appearance shows that the conversion has made the folder and begun its output.
  // The time limit keeps a conversion that fails early from hanging the test.
  while (!temporary_stands() && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Noted now but asserted after the join: an ASSERT that fails returns at once, and destroying a
  // thread not yet joined ends the whole program.
  const bool under_way = temporary_stands();
  const Bytes meanwhile = from_text("written meanwhile");
  if (appearing.appears == Appears::file) {
    scratch.write("out/sub/PIPE.Bbs", meanwhile);
  } else {
    scratch.link("in/sub/PIPE.ans", "out/sub/PIPE.Bbs");
  }
  pipe.close();  // the end of the input
  worker.join();
  ASSERT_TRUE(under_way);

  const std::string bbs = (scratch / "out/sub/PIPE.Bbs").string();
  EXPECT_EQ(result.outcome, appearing.outcome) << result.reason;
  if (appearing.outcome == Outcome::failed) {
    EXPECT_EQ(result.reason, "refused: " + bbs + appearing.reason);
  } else if (appearing.outcome == Outcome::skipped) {
    EXPECT_EQ(result.reason, bbs + appearing.reason);
  }
  EXPECT_EQ(made_folder_entries(), std::vector<std::string>{"PIPE.Bbs"});  // no temporary
  struct stat bbs_status {};
  // lstat looks at the entry itself, so a symbolic link put there would not pass for the file it
  // leads to.
  ASSERT_EQ(::lstat(bbs.c_str(), &bbs_status), 0);
  if (appearing.appears == Appears::link_to_the_input) {
    // The same inode shows that the link was left in place. Its content is not read: it is the
    // pipe, and opening it with no writer would block.
    EXPECT_EQ(bbs_status.st_ino, input_status.st_ino);
  } else {
    // With force the converted screen must have replaced the file; without it the bytes written
    // meanwhile must still be there.
    EXPECT_EQ(
        *scratch.read("out/sub/PIPE.Bbs"),
        appearing.force ? convert_in_memory(editions::edition_1_2, screen).output : meanwhile);
  }
}

INSTANTIATE_TEST_SUITE_P(, ConversionIntoAMadeFolder, ::testing::ValuesIn(appearing_cases),
                         label_name);

}  // namespace
}  // namespace ravlin::testing
