// What the end-to-end tests of ravlin share: the built programs, art-like
// screens, the classic editions' output for comparison, and readers of the
// report and of the folders left behind.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "case_label.hpp"
#include "hex.hpp"
#include "program_run.hpp"
#include "scratch_folder.hpp"
#include "screen_fixtures.hpp"

namespace ravlin::testing {

inline constexpr const char* ravlin_program = RAVLIN_PROGRAM;

struct Classic {
  const char* label;    // as in test names
  const char* edition;  // the value of -e
  const char* program;
  std::string_view banner;
};

inline constexpr Classic classic_1_2{"Edition1_2", "1.2", RAVLIN_1_2_PROGRAM, "Ravlin [1.2]\r\n"};
inline constexpr Classic classic_1_1{"Edition1_1", "1.1", RAVLIN_1_1_PROGRAM, "Ravlin [1.1]\r\n"};

// Colour art as drawing programs write it: colour changes every few
// characters, shade blocks, runs of blanks, cursor moves, CR LF lines, now
// and then a line longer than a read, of text and runs only. Only
// sequences both editions know; edition 1.1 cuts its shorter reads through
// some of them.
Bytes art_screen(std::uint64_t seed, std::size_t size);

// What a classic edition made of one input, run on a copy of it.
struct ClassicResult {
  int status;
  std::string console;  // standard output after the banner
  Bytes bbs;
};
ClassicResult convert_with_classic(const Classic& classic, const Bytes& input);

// The report's rows, header included, split at tabs.
using Rows = std::vector<std::vector<std::string>>;
Rows read_report(const std::string& text);
// The field in the column named column of the row whose path is path, or
// "(none)" when the report has no such row or column.
std::string field_of(const Rows& rows, const std::string& path, const std::string& column);

// Relative paths of everything under folder, sorted; folders end in "/".
std::vector<std::string> entries_under(const std::filesystem::path& folder);
// Those of them whose name has the temporaries' suffix.
std::vector<std::string> temporaries_under(const std::filesystem::path& folder);

// A test that runs ravlin in a fresh scratch folder.
class RavlinTest : public ::testing::Test {
 protected:
  RunResult ravlin(const std::vector<std::string>& args, RunOptions options = {}) {
    options.working_folder = folder.path();
    return run_program(ravlin_program, args, options);
  }
  std::string text_of(const std::filesystem::path& name) const {
    const auto bytes = folder.read(name);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
  }

  ScratchFolder folder;
};

}  // namespace ravlin::testing
