// The subcommand "view": draws BBS files on the terminal, as a BBS terminal
// shows them, and originals as the ANSI terminal of --verify does.
#pragma once

#include <string>
#include <vector>

#include "frontend/screen_file.hpp"

namespace CLI {
class App;
}

namespace ravlin::frontend {

struct ViewOptions {
  std::vector<std::string> paths;
  bool raw = false;  // the screen's bytes as they are, not as UTF-8 glyphs
  ScreenKind kind = ScreenKind::by_name;
};

// Adds "view" to app; parsing fills options.
CLI::App* add_view_command(CLI::App& app, ViewOptions& options);

// Draws each file on standard output and returns the exit status: 0 when
// every file was shown, 1 when one could not be read or standard output
// could not be written. When the reader of standard output has gone, the
// process ends by SIGPIPE, as a filter does. Throws UsageError.
int run_view(const ViewOptions& options);

}  // namespace ravlin::frontend
