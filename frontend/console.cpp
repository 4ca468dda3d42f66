/*
 * Writes messages and a redrawn progress line to standard error, with one flag, drawn_, telling
 * whether a progress line is on screen and must be erased before anything else is written.
 */
#include "frontend/console.hpp"

#include <sys/ioctl.h>
#include <unistd.h>

#include <string>

#include "system/file_io.hpp"

namespace ravlin::frontend {

namespace {

constexpr std::string_view erase_line = "\r\x1B[K";
constexpr std::size_t fallback_width = 80;

std::size_t terminal_width() {
  winsize size{};
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return fallback_width;
}

}  // namespace

Console::Console(bool show_progress) : show_progress_(show_progress) {}

void Console::line(std::string_view text) {
  // The erase sequence and the message go out in one write, so no blank line shows between them.
  std::string whole = drawn_ ? std::string(erase_line) : std::string();
  drawn_ = false;
  whole.append(text).append("\n");
  system::write_all(STDERR_FILENO, whole);
}

void Console::progress(const Progress& progress) {
  if (!show_progress_) return;
  std::string text = "ravlin: " + progress_text(progress);
  // One column fewer than the terminal has, so that the cursor never wraps.
  const std::size_t width = terminal_width();
  // On 80 columns at most 79 bytes stay; a width of 1 leaves nothing.
  if (text.size() >= width) text.resize(width > 1 ? width - 1 : 0);
  system::write_all(STDERR_FILENO, std::string(erase_line) + text);
  drawn_ = true;
}

void Console::erase_progress() {
  if (!drawn_) return;
  system::write_all(STDERR_FILENO, erase_line);
  drawn_ = false;
}

}  // namespace ravlin::frontend
