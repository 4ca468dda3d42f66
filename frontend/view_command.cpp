/*
 * Draws the files named on the command line in turn and writes each as one finished string to
 * standard output. add_view_command() binds the parser to a ViewOptions, which run_view() then
 * checks and works through, using draw_file() for each path. An unreadable file costs only its own
 * screen and the success status, while a failed write to standard output ends the run.
 */
#include "frontend/view_command.hpp"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "frontend/file_result.hpp"
#include "frontend/termination_signals.hpp"
#include "frontend/text_format.hpp"
#include "frontend/usage_error.hpp"
#include "screens/screen_render.hpp"
#include "system/exit_status.hpp"
#include "system/file_descriptor.hpp"
#include "system/file_io.hpp"

namespace ravlin::frontend {

namespace {

namespace exit_status = system::exit_status;

constexpr std::string_view standard_input_name = "standard input";

constexpr const char* description =
    "Draws each BBS file on standard output the way a BBS terminal shows it: "
    "the text of its 80-column screen, with SGR colour sequences, each byte as "
    "its code page 437 glyph in UTF-8 (--raw: the bytes themselves). A FILE "
    "ending in .ans or .gbs (any case) is an original and is drawn as the ANSI "
    "terminal of --verify draws it (--ansi, --bbs: every FILE as that). With "
    "more than one FILE, a line '==> FILE <==' comes before each screen. - "
    "reads standard input.\nColours need a pager that passes them on: ravlin "
    "view MENU.Bbs | less -R\nAn original beside its conversion: ravlin view "
    "MENU.GBS MENU.Bbs | less -R";

// "ravlin view: NAME: REASON" on standard error.
void print_error(std::string_view name, std::string_view reason) {
  // The name is escaped because a file name may hold control bytes that the terminal would act on.
  std::string line = "ravlin view: " + escape_field(name) + ": ";
  line.append(reason).append("\n");
  system::write_all(STDERR_FILENO, line);
}

// The reader of standard output has gone: end the way a filter ends then,
// by SIGPIPE, which the program otherwise ignores, and with no message.
[[noreturn]] void end_by_broken_pipe() {
  // While SIGPIPE is ignored, raising it does nothing, so its default action comes back first. The
  // _exit() is reached only if the signal is blocked and raise() returns.
  std::signal(SIGPIPE, SIG_DFL);
  std::raise(SIGPIPE);
  ::_exit(exit_status::after_signal(SIGPIPE));
}

// Standard input can be read to its end only once, so "- a.ans -" counts two and throws before
// anything is drawn.
void check_arguments(const ViewOptions& options) {
  if (std::count(options.paths.begin(), options.paths.end(), "-") > 1) {
    throw UsageError("- (standard input) given more than once");
  }
}

// The screen a file draws; none when it cannot be read, which has then
// been said on standard error.
std::optional<screens::Screen> draw_file(const std::string& path, std::string_view name,
                                         ScreenKind kind, std::span<std::uint8_t> block) {
  DrawnScreen drawn;
  if (const int error = draw_screen_file(path, kind_of(path, kind), block, drawn); error != 0) {
    print_error(name, std::strerror(error));
    return std::nullopt;
  }
  // A member of a local is not moved by a plain return, so without std::move the screen would be
  // copied.
  return std::move(drawn.screen);
}

}  // namespace

// The parser keeps references to the fields of options, which must therefore outlive parsing.
CLI::App* add_view_command(CLI::App& app, ViewOptions& options) {
  CLI::App* view = app.add_subcommand("view", "Draw BBS files and originals on the terminal");
  view->footer(description);
  view->add_option("FILE", options.paths, "BBS files and originals to draw; - is standard input")
      ->required()
      ->type_name("");
  view->add_flag("--raw", options.raw,
                 "Write the bytes themselves, for a terminal that uses code page 437");
  add_kind_flags(*view, options.kind);
  return view;
}

int run_view(const ViewOptions& options) {
  check_arguments(options);
  ignore_write_signals();
  const bool headers = options.paths.size() > 1;
  const screens::Glyphs glyphs = options.raw ? screens::Glyphs::raw : screens::Glyphs::utf8;
  // One buffer serves every file in turn and starts uninitialised, so its contents mean nothing
  // between files.
  const auto block = std::make_unique_for_overwrite<std::uint8_t[]>(system::file_block);
  int status = exit_status::success;
  bool shown_any = false;
  for (const std::string& path : options.paths) {
    const std::string_view name = path == "-" ? standard_input_name : std::string_view(path);
    const std::optional<screens::Screen> screen =
        draw_file(path, name, options.kind, {block.get(), system::file_block});
    if (!screen) {
      status = exit_status::failed;
      continue;
    }
    std::string out;
    // Headers depend on how many files were named, the blank line on whether one was shown: if the
    // first of three cannot be read, the second still starts with "==> " and the third with "\n==>
    // ".
    if (headers) out = (shown_any ? "\n==> " : "==> ") + escape_field(name) + " <==\n";
    shown_any = true;
    out += screens::render_screen(*screen, glyphs);
    if (const int error = system::write_all(STDOUT_FILENO, out); error != 0) {
      // A closed pipe shows up here as EPIPE only because ignore_write_signals() ran first.
      if (error == EPIPE) end_by_broken_pipe();
      system::write_all(STDERR_FILENO,
                        "ravlin view: " + cant("write", "standard output", error) + "\n");
      return exit_status::failed;
    }
    // Reported after the rows that fit were written; the exit status does not change.
    if (screen->overflowed()) {
      print_error(name, "more than " + format_count(screens::Screen::max_rows) +
                            " rows; the rest is not drawn");
    }
  }
  return status;
}

}  // namespace ravlin::frontend
