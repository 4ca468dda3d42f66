// Runs started with standard descriptors closed: the input and the BBS file
// must not take their places, or a console message would end up in the BBS
// file.
#include <algorithm>
#include <functional>
#include <tuple>
#include <vector>

#include "program_test.hpp"

namespace ravlin::testing {
namespace {

// An unknown command on the second line: its message goes to standard output.
void screen_with_error(const ScratchFolder& f) {
  f.write("MENU.GBS", from_hex("41 42 0D 0A 43 1B 5B 4B 44 0D 0A"));
}
const Bytes converted_before_error = from_hex("41 42 0D 0A 43");
const std::string error_message = "Unknown ANSI command, line 2\n";

// A regular file whose first read fails: its message goes to standard error.
void unreadable_screen(const ScratchFolder& f) {
  f.symlink("/proc/self/mem", "MENU.GBS");
}
const std::string read_failure = cant("read", "MENU.Bak", "Input/output error");

struct ClosedDescriptorCase {
  const char* label;
  std::vector<int> closed;
  std::function<void(const ScratchFolder&)> prepare;  // makes MENU.GBS
  Bytes bbs;
  std::string out;  // after the banner, when standard output is open
  std::string err;  // when standard error is open
};

// Which descriptors the input and the BBS file would take, first free first.
const ClosedDescriptorCase closed_descriptor_cases[] = {
    {"InputAndOutputClosed", {0, 1}, screen_with_error, converted_before_error, error_message, ""},
    {"AllThreeClosed", {0, 1, 2}, screen_with_error, converted_before_error, error_message, ""},
    {"InputAndErrorClosed", {0, 2}, unreadable_screen, {}, "", read_failure},
    {"OutputAndErrorClosed", {1, 2}, unreadable_screen, {}, "", read_failure},
};

class ClosedDescriptors
    : public InScratch,
      public ::testing::WithParamInterface<std::tuple<Edition, ClosedDescriptorCase>> {};

bool closes(const ClosedDescriptorCase& run, int fd) {
  return std::find(run.closed.begin(), run.closed.end(), fd) != run.closed.end();
}

TEST_P(ClosedDescriptors, KeepMessagesOutOfTheBbsFile) {
  const auto& [edition, closed] = GetParam();
  closed.prepare(folder);

  const RunResult result = run_with(edition, {"MENU.GBS"}, {.closed_descriptors = closed.closed});

  EXPECT_EQ(result.status, 1) << result;
  EXPECT_TRUE(holds(folder, "MENU.Bbs", closed.bbs));
  EXPECT_EQ(result.out, closes(closed, 1) ? "" : std::string(edition.banner) + closed.out);
  EXPECT_EQ(result.err, closes(closed, 2) ? "" : closed.err);
}

INSTANTIATE_TEST_SUITE_P(, ClosedDescriptors,
                         ::testing::Combine(::testing::ValuesIn(both_editions),
                                            ::testing::ValuesIn(closed_descriptor_cases)),
                         edition_and_label<ClosedDescriptorCase>);

}  // namespace
}  // namespace ravlin::testing
