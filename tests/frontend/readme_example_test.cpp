// The README's collection example, run as the README gives it: the summaries
// it shows are those the program writes, but for the time taken.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "frontend_test.hpp"

namespace ravlin::testing {
namespace {

const std::filesystem::path source_folder = RAVLIN_SOURCE_DIR;
constexpr std::string_view example_program = "build/debug/frontend/ravlin";
constexpr std::string_view example_start = "    build/debug/frontend/ravlin convert -o scratch/bbs";

std::vector<std::string> lines_of(const std::filesystem::path& file) {
  std::ifstream stream(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// The command and the two blocks of output shown after it, as the README
// has them (its indented lines, the indentation taken off).
struct Example {
  std::vector<std::string> args;
  std::vector<std::string> outputs;
};

Example readme_example() {
  const std::vector<std::string> lines = lines_of(source_folder / "README.md");
  Example example;
  std::size_t at = 0;
  while (at < lines.size() && !lines[at].starts_with(example_start)) ++at;
  if (at == lines.size()) return example;
  std::istringstream words(lines[at].substr(4 + example_program.size()));
  for (std::string word; words >> word;) example.args.push_back(word);
  std::string block;
  for (++at; at < lines.size() && example.outputs.size() < 2; ++at) {
    if (lines[at].starts_with("    ")) {
      block += lines[at].substr(4) + "\n";
    } else if (!block.empty()) {
      example.outputs.push_back(std::exchange(block, {}));
    }
  }
  return example;
}

// The time a run took is the one figure that varies.
std::string without_time(const std::string& text) {
  return std::regex_replace(text, std::regex(R"(, \d+\.\d s)"), ", T s");
}

class ReadmeExample : public RavlinTest {};

TEST_F(ReadmeExample, GivesTheSummariesTheReadmeShows) {
  const Example example = readme_example();
  ASSERT_FALSE(example.args.empty()) << "no example in the README";
  ASSERT_EQ(example.outputs.size(), 2U);
  std::filesystem::copy(source_folder / "samples", folder / "samples");
  std::filesystem::create_directory(folder / "scratch");

  const RunResult first = ravlin(example.args);
  const RunResult again = ravlin(example.args);

  EXPECT_EQ(first.status, 0) << first;
  EXPECT_EQ(without_time(first.err), without_time(example.outputs[0]));
  EXPECT_EQ(again.status, 0) << again;
  EXPECT_EQ(without_time(again.err), without_time(example.outputs[1]));
  // The manual page shows the same summary.
  const std::vector<std::string> page = lines_of(source_folder / "docs/ravlin.1");
  const std::string summary = example.outputs[0].substr(0, example.outputs[0].size() - 1);
  EXPECT_NE(std::find(page.begin(), page.end(), summary), page.end()) << summary;
}

}  // namespace
}  // namespace ravlin::testing
