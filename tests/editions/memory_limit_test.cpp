// Runs with too little memory: the program either refuses before it touches
// anything or converts as usual; it never stops half way with the input
// renamed and no BBS file.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "program_test.hpp"

namespace ravlin::testing {
namespace {

// Several of the program's read blocks, so that a conversion that needed
// more memory part-way through would fail at some limit of the sweep.
const Bytes screen = plain_text(std::size_t{300} * 1024) + from_text("Hi     there\r\n");
const Bytes converted =
    plain_text(std::size_t{300} * 1024) + from_hex("48 69 19 20 05 74 68 65 72 65 0D 0A");
const Bytes old_backup = from_text("the only copy of an earlier screen");

enum class Outcome { not_started, refused, converted };

// The names in the folder, with what each must hold.
using Files = std::map<std::string, const Bytes*>;

// Passes when the folder holds exactly these files.
::testing::AssertionResult holds_exactly(const ScratchFolder& folder, const Files& files) {
  std::vector<std::string> names;
  for (const auto& [name, described] : snapshot(folder)) names.push_back(name);
  std::vector<std::string> expected;
  for (const auto& [name, bytes] : files) expected.push_back(name);
  if (names != expected) {
    return ::testing::AssertionFailure() << "the folder holds " << ::testing::PrintToString(names)
                                         << ", expected " << ::testing::PrintToString(expected);
  }
  for (const auto& [name, bytes] : files) {
    if (auto held = holds(folder, name, *bytes); !held) return held;
  }
  return ::testing::AssertionSuccess();
}

// One run with an address-space limit, in a folder of its own holding the
// input and an old backup. Adds a failure unless the run did one of the
// three things allowed: not start at all (too little memory to load and
// start the program: the loader or the C runtime gives up before the banner),
// refuse and touch nothing, or convert.
Outcome run_under(const Edition& edition, rlim_t limit) {
  const ScratchFolder folder;
  const Files before{{"MENU.GBS", &screen}, {"MENU.Bak", &old_backup}};
  folder.write("MENU.GBS", screen);
  folder.write("MENU.Bak", old_backup);

  const RunResult result =
      run_program(edition.program, {"MENU.GBS"},
                  {.working_folder = folder.path(), .address_space_limit = limit});

  const std::string context = "limit " + std::to_string(limit) + ": ";
  if (result.out.empty()) {
    EXPECT_NE(result.status, 0) << context << result;
    EXPECT_TRUE(holds_exactly(folder, before)) << context << result;
    return Outcome::not_started;
  }
  EXPECT_EQ(result.out, edition.banner) << context << result;
  if (result.status == 0) {
    EXPECT_EQ(result.err, "") << context << result;
    EXPECT_TRUE(holds_exactly(folder, {{"MENU.Bak", &screen}, {"MENU.Bbs", &converted}}))
        << context << result;
    return Outcome::converted;
  }
  EXPECT_EQ(result.status, 1) << context << result;
  EXPECT_EQ(result.err, cant("rename", "MENU.GBS", "Cannot allocate memory")) << context << result;
  EXPECT_TRUE(holds_exactly(folder, before)) << context << result;
  return Outcome::refused;
}

constexpr rlim_t step = rlim_t{16} * 1024;
constexpr rlim_t plenty = rlim_t{1024} * 1024 * 1024;
constexpr rlim_t swept_below = rlim_t{1024} * 1024;
constexpr rlim_t swept_above = rlim_t{64} * 1024;

using MemoryLimit = EachEdition;

// Where the limits that matter lie depends on the build (debug or release,
// static or not), so the test finds them: the lowest limit that converts,
// by halving, then every limit from a megabyte below it to a little above.
TEST_P(MemoryLimit, RefusesOrConvertsAndNeverLosesTheInput) {
#ifdef RAVLIN_PROGRAMS_SANITIZED
  GTEST_SKIP() << "the sanitizers reserve more address space than a limit can leave";
#endif
  ASSERT_EQ(run_under(edition(), plenty), Outcome::converted);
  rlim_t too_low = step;
  rlim_t enough = plenty;
  while (enough - too_low > step) {
    const rlim_t middle = too_low + (enough - too_low) / (2 * step) * step;
    (run_under(edition(), middle) == Outcome::converted ? enough : too_low) = middle;
  }

  bool refused = false;
  for (rlim_t limit = enough - std::min(enough - step, swept_below); limit <= enough + swept_above;
       limit += step) {
    refused = run_under(edition(), limit) == Outcome::refused || refused;
  }
  EXPECT_TRUE(refused) << "no limit let the program start but left too little to convert";
}

INSTANTIATE_TEST_SUITE_P(, MemoryLimit, ::testing::ValuesIn(both_editions), label_name);

}  // namespace
}  // namespace ravlin::testing
