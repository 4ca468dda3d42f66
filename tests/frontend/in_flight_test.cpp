// Runs watched while files are in flight: convert and render stopped by
// SIGINT, SIGTERM or SIGHUP remove their temporaries, tell the files done
// before it and exit with 128 + the signal, and what stands under an
// output's name is complete; a BBS file that
// appears meanwhile is not overwritten without -f; a folder replaced by a
// link after the walk is never followed; a temporary that cannot be
// removed is named.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>

#include "frontend_test.hpp"
#include "png_decode.hpp"

namespace ravlin::testing {
namespace {

constexpr int distinct_screens = 4;
constexpr int screen_count = 240;

struct StopCase {
  const char* label;
  int signal;
  int status;
};

const StopCase stop_cases[] = {
    {"Sigterm", SIGTERM, 143},
    {"Sigint", SIGINT, 130},
    {"Sighup", SIGHUP, 129},
};

// What a whole run of the command writes for one screen.
using WholeOutput = Bytes (*)(const ScratchFolder& scratch, const Bytes& screen);

Bytes converted_by_edition(const ScratchFolder& /*scratch*/, const Bytes& screen) {
  return convert_with_classic(classic_1_2, screen).bbs;
}

Bytes rendered_alone(const ScratchFolder& scratch, const Bytes& screen) {
  scratch.write("alone/ALONE.ans", screen);
  RunOptions options;
  options.working_folder = scratch.path();
  const RunResult result =
      run_program(ravlin_program, {"render", "-o", "-", "alone/ALONE.ans"}, options);
  EXPECT_EQ(result.status, 0) << result;
  return {result.out.begin(), result.out.end()};
}

// A command that writes a file for each input through a temporary.
struct StoppedCommand {
  const char* label;
  std::vector<std::string> options;  // before the inputs
  const char* output_ending;         // NAME.ans gives NAME and this
  // The input is written to its temporary as it is read, so that the
  // pipe's temporary is in flight while the test holds the pipe.
  bool streams;
  const char* kept_line;  // the line told for KEPT.ans, whose output exists
  WholeOutput whole;
  const char* pictures = nullptr;  // a folder of pictures it writes too, if any
};

const StoppedCommand stopped_commands[] = {
    {"Convert",
     {"convert", "-v", "-e", "1.2", "-j", "2"},
     ".Bbs",
     true,
     "ravlin: KEPT.ans: skipped: KEPT.Bbs exists\n",
     converted_by_edition},
    {"ConvertWithGallery",
     {"convert", "-v", "-e", "1.2", "--verify", "--gallery", "gallery", "--gallery-all", "-j", "2"},
     ".Bbs",
     true,
     "ravlin: KEPT.ans: skipped: KEPT.Bbs exists\n",
     converted_by_edition,
     "gallery"},
    {"Render",
     {"render", "-j", "2"},
     ".ans.png",
     false,
     "ravlin render: KEPT.ans: skipped: KEPT.ans.png exists\n",
     rendered_alone},
};

// Watches the scratch folder while the program runs.
class WatchedRun : public RavlinTest {
 protected:
  // Some file of that ending stands under the folder, which may not
  // exist yet.
  bool any_under(const char* name, std::string_view ending) const {
    if (!std::filesystem::exists(folder / name)) return false;
    return std::ranges::any_of(entries_under(folder / name), [ending](const std::string& entry) {
      return entry.ends_with(ending);
    });
  }
  bool pipe_temporary_exists(std::string_view ending = ".Bbs") const {
    const std::string start = ".PIPE" + std::string(ending) + ".";
    return std::ranges::any_of(entries_under(folder.path()), [&start](const std::string& entry) {
      return entry.starts_with(start) && entry.ends_with(".ravlin-tmp");
    });
  }
};

class Stopped : public WatchedRun,
                public ::testing::WithParamInterface<std::tuple<StoppedCommand, StopCase>> {};

// One worker reads a named pipe that the test keeps open, so that the run
// is certainly still going when the signal comes (and, for convert, the
// pipe's temporary in flight); the other works through a large folder.
// The file before the pipe is told, and nothing after it.
TEST_P(Stopped, MidRunLeavesNoTemporaryAndNoPartialFile) {
  const StoppedCommand& command = std::get<0>(GetParam());
  const StopCase& stop = std::get<1>(GetParam());
  std::vector<Bytes> screens;
  screens.reserve(distinct_screens);
  for (int i = 0; i < distinct_screens; ++i) screens.push_back(art_screen(40 + i, 200'000));
  for (int i = 0; i < screen_count; ++i) {
    folder.write("art/S" + std::to_string(1000 + i) + ".ans", screens[i % distinct_screens]);
  }
  const std::string ending = command.output_ending;
  folder.write("KEPT.ans", screens[0]);
  folder.write("KEPT" + ending, from_text("an earlier run's"));
  ASSERT_EQ(::mkfifo((folder / "PIPE.ans").c_str(), 0600), 0);
  const int pipe_fd = ::open((folder / "PIPE.ans").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(pipe_fd, 0);
  const Bytes start = art_screen(50, 4000);
  ASSERT_EQ(::write(pipe_fd, start.data(), start.size()), static_cast<ssize_t>(start.size()));

  std::vector<std::string> args = command.options;
  args.insert(args.end(), {"KEPT.ans", "PIPE.ans", "art"});
  RunOptions options;
  options.working_folder = folder.path();
  RunningProgram running(ravlin_program, args, options);
  const auto under_way = [&] {
    return any_under("art", ending) && (!command.streams || pipe_temporary_exists(ending)) &&
           (command.pictures == nullptr || any_under(command.pictures, ".png"));
  };
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!under_way() && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(under_way());
  ::kill(running.pid(), stop.signal);
  const RunResult result = running.wait();
  ::close(pipe_fd);

  EXPECT_EQ(result.signal, 0) << result;
  EXPECT_EQ(result.status, stop.status) << result;
  EXPECT_EQ(result.err, command.kept_line);
  EXPECT_EQ(temporaries_under(folder.path()), std::vector<std::string>{});
  EXPECT_FALSE(folder.read("PIPE" + ending));
  EXPECT_TRUE(holds(folder, "KEPT" + ending, from_text("an earlier run's")));
  ScratchFolder scratch;
  std::vector<Bytes> expected;
  expected.reserve(screens.size());
  for (const Bytes& screen : screens) expected.push_back(command.whole(scratch, screen));
  int written = 0;
  for (int i = 0; i < screen_count; ++i) {
    const std::string output = "art/S" + std::to_string(1000 + i) + ending;
    if (!folder.read(output)) continue;
    ++written;
    EXPECT_TRUE(holds(folder, output, expected[i % distinct_screens]));
  }
  EXPECT_GT(written, 0);
  EXPECT_LT(written, screen_count) << "the run ended before the signal: make the folder larger";
  if (command.pictures == nullptr) return;
  const std::vector<std::string> pictures = entries_under(folder / command.pictures);
  EXPECT_FALSE(pictures.empty());
  for (const std::string& picture : pictures) {
    EXPECT_EQ(decode_png(*folder.read(std::filesystem::path(command.pictures) / picture)).error, "")
        << picture;
  }
}

INSTANTIATE_TEST_SUITE_P(, Stopped,
                         ::testing::Combine(::testing::ValuesIn(stopped_commands),
                                            ::testing::ValuesIn(stop_cases)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).label) +
                                  std::get<1>(info.param).label;
                         });

// A BBS file that appears while its input is being converted: kept unless
// -f, in which case the conversion replaces it. The input is a named pipe,
// so that the test decides when the conversion ends.
struct AppearingCase {
  const char* label;
  std::vector<std::string> options;
  bool replaced;
  const char* outcome;
};

const AppearingCase appearing_cases[] = {
    {"Kept", {}, false, "skipped"},
    {"ReplacedWithForce", {"-f"}, true, "converted"},
};

class AppearingBbsFile : public WatchedRun, public ::testing::WithParamInterface<AppearingCase> {};

TEST_P(AppearingBbsFile, KeptUnlessForced) {
  const AppearingCase& appearing = GetParam();
  ASSERT_EQ(::mkfifo((folder / "PIPE.ans").c_str(), 0600), 0);
  const int pipe_fd = ::open((folder / "PIPE.ans").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(pipe_fd, 0);
  const Bytes screen = art_screen(60, 8000);
  ASSERT_EQ(::write(pipe_fd, screen.data(), screen.size()), static_cast<ssize_t>(screen.size()));

  std::vector<std::string> args{"convert", "-e", "1.2", "--report", "report.tsv"};
  args.insert(args.end(), appearing.options.begin(), appearing.options.end());
  args.emplace_back("PIPE.ans");
  RunOptions options;
  options.working_folder = folder.path();
  RunningProgram running(ravlin_program, args, options);
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!pipe_temporary_exists() && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(pipe_temporary_exists());
  const Bytes meanwhile = from_text("written meanwhile");
  folder.write("PIPE.Bbs", meanwhile);
  ::close(pipe_fd);  // the end of the input
  const RunResult result = running.wait();

  EXPECT_EQ(result.status, 0) << result;
  EXPECT_TRUE(
      holds(folder, "PIPE.Bbs",
            appearing.replaced ? convert_with_classic(classic_1_2, screen).bbs : meanwhile));
  EXPECT_EQ(temporaries_under(folder.path()), std::vector<std::string>{});
  const Rows rows = read_report(text_of("report.tsv"));
  ASSERT_EQ(rows.size(), 2U);
  EXPECT_EQ(rows[1][1], appearing.outcome);
}

INSTANTIATE_TEST_SUITE_P(, AppearingBbsFile, ::testing::ValuesIn(appearing_cases), label_name);

// A run held by a named pipe given first, so that the walk is over and the
// files after it not yet converted while the test changes the folders.
class HeldRun : public WatchedRun {
 protected:
  // The pipe's temporary, beside it or under an output folder.
  bool held_temporary_exists() const {
    return std::ranges::any_of(entries_under(folder.path()), [](const std::string& entry) {
      return std::filesystem::path(entry).filename().string().starts_with(".PIPE.Bbs.");
    });
  }
  // Starts the run and returns once its pipe's temporary stands.
  void start(const std::vector<std::string>& args) {
    ASSERT_EQ(::mkfifo((folder / "PIPE.ans").c_str(), 0600), 0);
    pipe_fd_ = ::open((folder / "PIPE.ans").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(pipe_fd_, 0);
    const Bytes start = art_screen(70, 2000);
    ASSERT_EQ(::write(pipe_fd_, start.data(), start.size()), static_cast<ssize_t>(start.size()));
    RunOptions options;
    options.working_folder = folder.path();
    running_.emplace(ravlin_program, args, options);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!held_temporary_exists() && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(held_temporary_exists());
  }
  // Ends the pipe's input and waits for the end of the run.
  RunResult finish() {
    ::close(pipe_fd_);
    return running_->wait();
  }
  // Stops the run with the signal while the pipe's input has not ended.
  RunResult stop(int signal) {
    ::kill(running_->pid(), signal);
    RunResult result = running_->wait();
    ::close(pipe_fd_);
    return result;
  }
  void replace_with_link(const std::string& name, const std::string& target) {
    std::filesystem::rename(folder / name, folder / (name + ".old"));
    folder.symlink(target, name);
  }

  int pipe_fd_ = -1;
  std::optional<RunningProgram> running_;
};

struct SwapCase {
  const char* label;
  std::vector<std::string> output_options;
  const char* replaced;     // by a link to victim/
  const char* link_target;  // the link's text
  const char* outcome;      // of art/sub/X.ans
  const char* reason;       // the start of its reason
  const char* bbs_file;     // where its BBS file stands, if anywhere
};

const SwapCase swap_cases[] = {
    {"InputFolder",
     {},
     "art/sub",
     "../victim",
     "failed",
     "Can't open folder art/sub: replaced since the walk, not followed",
     nullptr},
    {"OutputFolderBelowTheOutputFolder",
     {"-o", "out"},
     "out/sub",
     "../victim",
     "failed",
     "Can't create folder out/sub: ",
     nullptr},
    {"OutputFolderItself", {"-o", "out"}, "out", "victim", "converted", "", "out.old/sub/X.Bbs"},
};

class SwappedFolder : public HeldRun, public ::testing::WithParamInterface<SwapCase> {};

TEST_P(SwappedFolder, AfterTheWalkIsNeverFollowed) {
  const SwapCase& swap = GetParam();
  const Bytes screen = art_screen(71, 3000);
  folder.write("art/sub/X.ans", screen);
  folder.write("out/sub/OLD.Bbs", from_text("an earlier run's"));
  folder.write("victim/X.ans", from_text("\x1B[2Jnot the walked file"));
  folder.write("victim/X.Bbs", from_text("precious"));
  folder.write("victim/sub/X.Bbs", from_text("precious too"));
  std::vector<std::string> args{"convert", "-e", "1.2", "-f", "-j", "1", "--report", "report.tsv"};
  args.insert(args.end(), swap.output_options.begin(), swap.output_options.end());
  args.insert(args.end(), {"PIPE.ans", "art"});
  start(args);
  replace_with_link(swap.replaced, swap.link_target);
  const RunResult result = finish();

  EXPECT_EQ(result.signal, 0) << result;
  EXPECT_TRUE(holds(folder, "victim/X.Bbs", from_text("precious")));
  EXPECT_TRUE(holds(folder, "victim/sub/X.Bbs", from_text("precious too")));
  EXPECT_FALSE(folder.read("victim/sub/sub/X.Bbs"));
  EXPECT_EQ(temporaries_under(folder.path()), std::vector<std::string>{});
  const Rows rows = read_report(text_of("report.tsv"));
  EXPECT_EQ(field_of(rows, "art/sub/X.ans", "result"), swap.outcome) << text_of("report.tsv");
  EXPECT_TRUE(field_of(rows, "art/sub/X.ans", "reason").starts_with(swap.reason))
      << text_of("report.tsv");
  if (swap.bbs_file != nullptr) {
    EXPECT_TRUE(holds(folder, swap.bbs_file, convert_with_classic(classic_1_2, screen).bbs));
  }
}

INSTANTIATE_TEST_SUITE_P(, SwappedFolder, ::testing::ValuesIn(swap_cases), label_name);

// A signal while the worker converts the pipe, given after a folder of
// art: its temporary is in another folder than those of the files before
// it, and it is removed from there.
struct ChangedFolderCase {
  const char* label;
  std::vector<std::string> output_options;
  const char* outputs;       // the folder the art's BBS files are under
  const char* pipe_outputs;  // the folder the pipe's BBS file goes to
};

const ChangedFolderCase changed_folder_cases[] = {
    {"BesideTheInputs", {}, "art/", ""},
    {"UnderAnOutputFolder", {"-o", "out"}, "out/", "out"},
};

class StoppedAfterAFolderChange : public HeldRun,
                                  public ::testing::WithParamInterface<ChangedFolderCase> {};

TEST_P(StoppedAfterAFolderChange, RemovesTheTemporaryFromTheFolderItIsIn) {
  const ChangedFolderCase& change = GetParam();
  const std::vector<std::string> converted = {"a/A", "a/B", "b/C"};
  for (std::size_t i = 0; i < converted.size(); ++i) {
    folder.write("art/" + converted[i] + ".ans", art_screen(80 + i, 3000));
  }
  std::vector<std::string> args{"convert", "-e", "1.2", "-j", "1"};
  args.insert(args.end(), change.output_options.begin(), change.output_options.end());
  args.insert(args.end(), {"art", "PIPE.ans"});
  start(args);
  const std::vector<std::string> in_flight = temporaries_under(folder.path());
  ASSERT_EQ(in_flight.size(), 1U);
  EXPECT_EQ(std::filesystem::path(in_flight[0]).parent_path(), change.pipe_outputs);
  const RunResult result = stop(SIGTERM);

  EXPECT_EQ(result.status, 143) << result;
  EXPECT_EQ(temporaries_under(folder.path()), std::vector<std::string>{});
  EXPECT_FALSE(folder.read(std::filesystem::path(change.pipe_outputs) / "PIPE.Bbs"));
  for (std::size_t i = 0; i < converted.size(); ++i) {
    const std::string bbs = change.outputs + converted[i] + ".Bbs";
    EXPECT_TRUE(holds(folder, bbs, convert_with_classic(classic_1_2, art_screen(80 + i, 3000)).bbs))
        << bbs;
  }
}

INSTANTIATE_TEST_SUITE_P(, StoppedAfterAFolderChange, ::testing::ValuesIn(changed_folder_cases),
                         label_name);

// The rename fails (the BBS name is a folder that is not empty) and so
// does the clean-up (the temporary was replaced by a folder meanwhile):
// the message names the temporary that stays.
TEST_F(HeldRun, ATemporaryThatCannotBeRemovedIsNamed) {
  folder.write("PIPE.Bbs/KEEP", from_text("a folder under the BBS name"));
  start({"convert", "-e", "1.2", "-f", "PIPE.ans"});
  const std::vector<std::string> temporaries = temporaries_under(folder.path());
  ASSERT_EQ(temporaries.size(), 1U);
  const std::string& temporary = temporaries[0];
  std::filesystem::remove(folder / temporary);
  folder.write(temporary + "/KEEP", from_text("a folder under the temporary's name"));
  const RunResult result = finish();

  EXPECT_EQ(result.status, 1) << result;
  EXPECT_NE(result.err.find("ravlin: PIPE.ans: failed: Can't create PIPE.Bbs: "), std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("; Can't remove " + temporary + ": Is a directory, which stays\n"),
            std::string::npos)
      << result.err;
}

}  // namespace
}  // namespace ravlin::testing
