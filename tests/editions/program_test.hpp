// What the end-to-end tests share: the two built programs, a scratch folder
// per test, and the texts the programs write.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "case_label.hpp"
#include "hex.hpp"
#include "program_run.hpp"
#include "scratch_folder.hpp"

namespace ravlin::testing {

struct Edition {
  const char* label;    // as it shows in test names
  const char* program;  // the built executable
  std::string_view banner;
};

inline constexpr Edition edition_1_2{"Edition1_2", RAVLIN_1_2_PROGRAM, "Ravlin [1.2]\r\n"};
inline constexpr Edition edition_1_1{"Edition1_1", RAVLIN_1_1_PROGRAM, "Ravlin [1.1]\r\n"};
inline constexpr std::array<Edition, 2> both_editions{edition_1_2, edition_1_1};

// Names a test of one case in one edition: "Edition1_2_Label".
template <typename Case>
std::string edition_and_label(const ::testing::TestParamInfo<std::tuple<Edition, Case>>& info) {
  return std::string(std::get<0>(info.param).label) + "_" + std::get<1>(info.param).label;
}

// The file-failure line on standard error.
inline std::string cant(std::string_view verb, std::string_view name, std::string_view reason) {
  return "Can't " + std::string(verb) + " " + std::string(name) + ": " + std::string(reason) +
         "\r\n";
}

// Lines of plain text, at least size bytes: nothing in it is compressed or
// translated, so its conversion is itself. Numbers stay below 10000 so that
// no five equal digits make a run.
inline Bytes plain_text(std::size_t size) {
  Bytes text;
  for (int line = 1; text.size() < size; ++line) {
    const std::string next = "Line " + std::to_string(line % 10000) + ": the quick brown fox\r\n";
    text.insert(text.end(), next.begin(), next.end());
  }
  return text;
}

// A test that runs the programs in a fresh scratch folder.
class InScratch : public ::testing::Test {
 protected:
  RunResult run(const Edition& edition, const std::vector<std::string>& args,
                const std::filesystem::path& subfolder = {}) {
    return run_program(edition.program, args,
                       {.working_folder = folder / subfolder, .file_size_limit = std::nullopt});
  }
  RunResult run_limited(const Edition& edition, const std::vector<std::string>& args,
                        rlim_t file_size_limit) {
    return run_program(edition.program, args,
                       {.working_folder = folder.path(), .file_size_limit = file_size_limit});
  }
  // Runs in the scratch folder with the rest of options as given.
  RunResult run_with(const Edition& edition, const std::vector<std::string>& args,
                     RunOptions options) {
    options.working_folder = folder.path();
    return run_program(edition.program, args, options);
  }

  // Runs the edition on argument in the folder as it is now: the run must
  // be refused with message on standard error and the banner alone on
  // standard output, and leave the folder as it was.
  void expect_refused_untouched(const Edition& edition, const std::string& argument,
                                const std::string& message) {
    const Snapshot before = snapshot(folder);
    const RunResult result = run(edition, {argument});
    EXPECT_EQ(result.status, 1) << result;
    EXPECT_EQ(result.out, edition.banner);
    EXPECT_EQ(result.err, message);
    EXPECT_EQ(snapshot(folder), before);
  }

  ScratchFolder folder;
};

// The same test in each edition.
class EachEdition : public InScratch, public ::testing::WithParamInterface<Edition> {
 protected:
  static const Edition& edition() { return GetParam(); }
  RunResult run(const std::vector<std::string>& args, const std::filesystem::path& subfolder = {}) {
    return InScratch::run(edition(), args, subfolder);
  }
  RunResult run_limited(const std::vector<std::string>& args, rlim_t file_size_limit) {
    return InScratch::run_limited(edition(), args, file_size_limit);
  }
};

// In the unnamed namespace, as the test files' own tables are, so that the
// label printer above finds these too.
namespace {

// A whole conversion of one input: what the BBS file, the console and the
// status must be.
struct EndCase {
  const char* label;
  Bytes input;
  Bytes bbs;
  std::string console;  // after the banner
  int status;
};

// Converts end.input as MENU.GBS and checks the outcome, and that the input
// is kept under the backup name.
class EndTest : public InScratch {
 protected:
  void convert_and_check(const Edition& edition, const EndCase& end) {
    folder.write("MENU.GBS", end.input);

    const RunResult result = run(edition, {"MENU.GBS"});

    EXPECT_EQ(result.status, end.status) << result;
    EXPECT_EQ(result.out, std::string(edition.banner) + end.console);
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(holds(folder, "MENU.Bbs", end.bbs));
    EXPECT_TRUE(holds(folder, "MENU.Bak", end.input));
    EXPECT_FALSE(folder.read("MENU.GBS"));
  }
};

}  // namespace

}  // namespace ravlin::testing
