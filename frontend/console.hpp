// Standard error while a run goes on: the message lines, and on a
// terminal one progress line that is rewritten in place.
#pragma once

#include <string_view>

#include "frontend/progress.hpp"

namespace ravlin::frontend {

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
