// Runs short of what the system gives: threads that cannot all start.
#include <string>
#include <vector>

#include "frontend_test.hpp"

namespace ravlin::testing {
namespace {

constexpr rlim_t megabyte = rlim_t{1024} * 1024;

const Bytes menu = read_screen_fixture("MENU.GBS");

struct ThreadCase {
  const char* label;
  RunOptions limits;
};

// Each thread reserves a stack of RLIMIT_STACK's size: with 200 wanted,
// an address-space limit lets some start; a stack larger than the limit,
// none.
const ThreadCase thread_cases[] = {
    {"SomeStart", {.address_space_limit = 400 * megabyte}},
    {"NoneStarts", {.address_space_limit = 600 * megabyte, .stack_limit = 1024 * megabyte}},
};

class ThreadsShort : public RavlinTest, public ::testing::WithParamInterface<ThreadCase> {};

TEST_P(ThreadsShort, TheThreadsThatStartConvertAndTheRunIsReported) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' shadow memory does not fit under an address-space limit";
#endif
  constexpr int file_count = 40;
  for (int i = 0; i < file_count; ++i) folder.write("art/S" + std::to_string(i) + ".ans", menu);

  const RunResult result = ravlin(
      {"convert", "-e", "1.2", "-j", "200", "--report", "report.tsv", "art"}, GetParam().limits);

  EXPECT_EQ(result.status, 0) << result;
  EXPECT_NE(result.err.find("40 files: 40 converted, 0 failed, 0 skipped,"), std::string::npos)
      << result;
  const Rows rows = read_report(text_of("report.tsv"));
  EXPECT_EQ(rows.size(), file_count + 1U) << text_of("report.tsv");
  const Bytes expected = convert_with_classic(classic_1_2, menu).bbs;
  for (int i = 0; i < file_count; ++i) {
    EXPECT_TRUE(holds(folder, "art/S" + std::to_string(i) + ".Bbs", expected)) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(, ThreadsShort, ::testing::ValuesIn(thread_cases), label_name);

using RenderThreadsShort = RavlinTest;

TEST_F(RenderThreadsShort, NoThreadStartsAndTheProgramsOwnThreadDraws) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' shadow memory does not fit under an address-space limit";
#endif
  folder.write("MENU.GBS", menu);

  const RunResult result = ravlin({"render", "-j", "4", "MENU.GBS"}, thread_cases[1].limits);

  EXPECT_EQ(result.status, 0) << result;
  EXPECT_TRUE(folder.read("MENU.GBS.png"));
}

}  // namespace
}  // namespace ravlin::testing
