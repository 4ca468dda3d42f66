// Standard error while a run goes on: the message lines, and on a
// terminal one progress line that is rewritten in place.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ravlin::frontend {

struct Progress {
  std::uint64_t files_done;
  std::uint64_t files_total;
  std::uint64_t bytes_done;
  std::uint64_t bytes_total;
  double seconds;  // since the run started
};

// "312/1,275 files, 12.4 MB/53.1 MB, 41.2 MB/s, 1 s left"; rate and time
// left once there is something to measure them by.
std::string progress_text(const Progress& progress);

class Console {
 public:
  // With show_progress, progress() draws; without, it does nothing.
  explicit Console(bool show_progress);

  // A whole line on standard error (text without its line end).
  void line(std::string_view text);
  // Replaces the progress line, cut to the terminal's width.
  void progress(const Progress& progress);
  // Takes the progress line off the screen.
  void erase_progress();

 private:
  bool show_progress_;
  bool drawn_ = false;
};

}  // namespace ravlin::frontend
