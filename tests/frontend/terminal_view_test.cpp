// ravlin view in a real terminal: tmux with an 80-column window, directly
// and through less -R. The tests read back what the window shows: the
// characters a person sees, and the colours of chosen cells.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "frontend_test.hpp"
#include "view_fixture.hpp"

namespace ravlin::testing {
namespace {

namespace fs = std::filesystem;

constexpr int window_rows = 30;

std::optional<fs::path> find_on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    const fs::path candidate = fs::path(folder.empty() ? "." : folder) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

std::string quoted(const std::string& word) {
  std::string out = "'";
  for (const char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  std::string line;
  while (std::getline(stream, line)) lines.push_back(line);
  return lines;
}

// A tmux server of the test's own, without any configuration file, so that
// it never meets the user's server or settings: its socket is in the test's
// scratch folder (tmux leaves a socket behind when its server is killed),
// and the server is killed when the test ends.
class Tmux {
 public:
  Tmux(fs::path program, const fs::path& working_folder)
      : program_(std::move(program)),
        working_folder_(working_folder),
        socket_((working_folder / "tmux.socket").string()) {}
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;
  ~Tmux() {
    if (started_) command({"kill-server"});
  }

  // tmux with the test's socket and no configuration.
  RunResult command(const std::vector<std::string>& args) const {
    std::vector<std::string> all{"-S", socket_, "-f", "/dev/null"};
    all.insert(all.end(), args.begin(), args.end());
    return run_program(program_, all, {.working_folder = working_folder_});
  }
  // The tmux command line that a shell in the window runs, quoted.
  std::string shell_command() const {
    return quoted(program_.string()) + " -S " + quoted(socket_) + " -f /dev/null";
  }

  // A detached window of 80 by 30 in which sh runs script, whatever shell
  // the user has.
  ::testing::AssertionResult start(const std::string& script) {
    const RunResult result =
        command({"new-session", "-d", "-x", "80", "-y", std::to_string(window_rows), "-s", "view",
                 "/bin/sh", "-c", script});
    if (result.status != 0) return ::testing::AssertionFailure() << "tmux new-session: " << result;
    started_ = true;
    return ::testing::AssertionSuccess();
  }

  // The window's text, one line a row; with_colours adds tmux's own SGR
  // sequences and keeps blanks written at the ends of rows.
  std::string capture(bool with_colours = false) const {
    std::vector<std::string> args{"capture-pane", "-p", "-t", "view"};
    if (with_colours) args.insert(args.end(), {"-e", "-N"});
    return command(args).out;
  }

 private:
  fs::path program_;
  fs::path working_folder_;
  std::string socket_;
  bool started_ = false;
};

// The colours of one cell as the terminal holds them: SGR numbers, 39 and
// 49 for the terminal's defaults.
struct CellColours {
  unsigned foreground = 39;
  unsigned background = 49;
  bool blink = false;

  bool operator==(const CellColours&) const = default;
};

std::ostream& operator<<(std::ostream& stream, const CellColours& colours) {
  return stream << colours.foreground << ";" << colours.background
                << (colours.blink ? ";blink" : "");
}

// The first rows of a capture with colours read back into the colours of
// each cell, a cell a UTF-8 character. SGR state runs on from row to row, as
// tmux writes it; in those rows, what ravlin view does not set fails the
// parse.
class ColourReader {
 public:
  ColourReader(const std::string& capture, std::size_t rows) {
    rows_.emplace_back();
    for (std::size_t at = 0; at < capture.size();) {
      const char c = capture[at];
      if (c == '\n') {
        if (rows_.size() == rows) break;
        rows_.emplace_back();
        ++at;
      } else if (c == '\x1B') {
        at = apply_sgr(capture, at);
      } else {
        rows_.back().push_back(state_);
        at += utf8_length(static_cast<unsigned char>(c));
      }
    }
  }

  const std::string& error() const { return error_; }
  std::optional<CellColours> at(std::size_t row, std::size_t column) const {
    if (row >= rows_.size() || column >= rows_[row].size()) return std::nullopt;
    return rows_[row][column];
  }

 private:
  static std::size_t utf8_length(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
  }

  std::size_t apply_sgr(const std::string& text, std::size_t at) {
    const std::size_t end = text.find('m', at);
    if (text.compare(at, 2, "\x1B[") != 0 || end == std::string::npos) {
      error_ = "not an SGR sequence at byte " + std::to_string(at);
      return text.size();
    }
    std::istringstream numbers(text.substr(at + 2, end - at - 2));
    std::string number;
    while (std::getline(numbers, number, ';')) apply(number.empty() ? 0 : std::stoul(number));
    return end + 1;
  }

  void apply(unsigned number) {
    if (number == 0) {
      state_ = {};
    } else if (number == 5 || number == 25) {
      state_.blink = number == 5;
    } else if ((number >= 30 && number <= 39) || (number >= 90 && number <= 97)) {
      state_.foreground = number;
    } else if ((number >= 40 && number <= 49) || (number >= 100 && number <= 107)) {
      state_.background = number;
    } else {
      error_ = "unexpected SGR " + std::to_string(number);
    }
  }

  std::vector<std::vector<CellColours>> rows_;
  CellColours state_;
  std::string error_;
};

class TerminalView : public RavlinTest {
 protected:
  void SetUp() override {
    const std::optional<fs::path> tmux_program = find_on_path("tmux");
    ASSERT_TRUE(tmux_program) << "these tests need tmux (Debian package tmux) on PATH";
    tmux_.emplace(*tmux_program, folder.path());
    folder.write("BOX.Bbs", box_screen());
  }

  std::string view_command() const {
    return quoted(ravlin_program) + " view " + quoted((folder / "BOX.Bbs").string());
  }

  // Waits until the window shows the box's last row where it belongs, or
  // ten seconds have passed, and returns what it shows.
  std::vector<std::string> wait_for_box() const {
    const std::size_t last = box_text().size() - 1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::vector<std::string> shown;
    do {
      shown = lines_of(tmux_->capture());
      if (shown.size() > last && shown[last] == box_text()[last]) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < deadline);
    return shown;
  }

  std::optional<Tmux> tmux_;
};

TEST_F(TerminalView, TheWindowShowsTheScreensGlyphsRowByRow) {
  // The shell in the window keeps the window open once ravlin is done, and
  // says so on a channel that the test waits on.
  ASSERT_TRUE(tmux_->start(view_command() + "; echo $? >" + quoted((folder / "status").string()) +
                           "; " + tmux_->shell_command() +
                           " wait-for -S view-done; exec sleep 120"));
  const RunResult waited = tmux_->command({"wait-for", "view-done"});
  ASSERT_EQ(waited.status, 0) << waited;
  EXPECT_EQ(text_of("status"), "0\n");

  std::vector<std::string> expected = box_text();
  expected.resize(window_rows);  // the rest of the window stays empty
  EXPECT_EQ(lines_of(tmux_->capture()), expected);

  struct Expected {
    std::size_t row;  // from 0, as is column
    std::size_t column;
    CellColours colours;
  };
  const Expected cells[] = {
      {0, 0, {96, 44, false}},   // ╔ bright cyan on blue
      {1, 2, {93, 44, false}},   // M bright yellow on blue
      {1, 11, {96, 44, false}},  // ║
      {3, 0, {31, 40, true}},    // G red on black, blinking
      {3, 3, {37, 40, false}},   // white on black, blink off
      {5, 0, {37, 40, false}},   // the blanks before the goto's column
      {5, 4, {32, 40, false}},   // ░ green
      {5, 8, {32, 40, false}},   // ☺
      {6, 2, {37, 44, false}},   // a blank on blue at the end of its row
      {7, 79, {97, 40, false}},  // the last block of the full row
      {8, 0, {97, 40, false}},   // A, wrapped to the row below
  };
  const ColourReader colours(tmux_->capture(true), box_text().size());
  ASSERT_EQ(colours.error(), "");
  for (const Expected& cell : cells) {
    EXPECT_EQ(colours.at(cell.row, cell.column), cell.colours)
        << "row " << cell.row + 1 << ", column " << cell.column + 1;
  }
}

TEST_F(TerminalView, LessDashRShowsTheSameScreen) {
  const std::optional<fs::path> less = find_on_path("less");
  ASSERT_TRUE(less) << "this test needs less (Debian package less) on PATH";
  // Without the user's less options, input filters and key files.
  ASSERT_TRUE(tmux_->start(view_command() + " | env -u LESS -u LESSOPEN -u LESSCLOSE " +
                           "LESSKEYIN=/dev/null LESSKEY=/dev/null " + quoted(less->string()) +
                           " -R"));

  const std::vector<std::string> shown = wait_for_box();

  ASSERT_GE(shown.size(), box_text().size());
  EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + box_text().size()), box_text());
  const ColourReader colours(tmux_->capture(true), box_text().size());
  ASSERT_EQ(colours.error(), "");
  EXPECT_EQ(colours.at(0, 0), (CellColours{96, 44, false}));
  EXPECT_EQ(colours.at(3, 0), (CellColours{31, 40, true}));
  EXPECT_EQ(colours.at(8, 0), (CellColours{97, 40, false}));
}

// An original and its conversion viewed one after the other in the same
// window: the rows under each name line are the box's.
TEST_F(TerminalView, AnOriginalShowsAsItsConversionDoes) {
  folder.write("ART.GBS", box_original());
  const RunResult converted = ravlin({"convert", "-q", "ART.GBS"});
  ASSERT_EQ(converted.status, 0) << converted;
  ASSERT_TRUE(tmux_->start(quoted(ravlin_program) + " view " +
                           quoted((folder / "ART.GBS").string()) + " " +
                           quoted((folder / "ART.Bbs").string()) + "; " + tmux_->shell_command() +
                           " wait-for -S view-done; exec sleep 120"));
  const RunResult waited = tmux_->command({"wait-for", "view-done"});
  ASSERT_EQ(waited.status, 0) << waited;

  const std::vector<std::string> shown = lines_of(tmux_->capture());
  const auto rows = static_cast<std::ptrdiff_t>(box_text().size());
  ASSERT_GE(static_cast<std::ptrdiff_t>(shown.size()), 2 * rows + 3);
  EXPECT_EQ(shown[0], "==> " + (folder / "ART.GBS").string() + " <==");
  const std::vector<std::string> original(shown.begin() + 1, shown.begin() + 1 + rows);
  EXPECT_EQ(shown[box_text().size() + 1], "");
  EXPECT_EQ(shown[box_text().size() + 2], "==> " + (folder / "ART.Bbs").string() + " <==");
  const std::vector<std::string> conversion(shown.begin() + rows + 3, shown.begin() + 3 + 2 * rows);
  EXPECT_EQ(original, box_text());
  EXPECT_EQ(conversion, original);
}

}  // namespace
}  // namespace ravlin::testing
