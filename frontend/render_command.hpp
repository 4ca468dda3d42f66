// The subcommand "render": each screen file as a PNG picture in the VGA
// font, as the terminal it was made for shows it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "frontend/screen_file.hpp"

namespace CLI {
class App;
}

namespace ravlin::frontend {

struct RenderOptions {
  std::vector<std::string> paths;
  std::string output_folder;  // empty: each picture beside its file; "-": standard output
  ScreenKind kind = ScreenKind::by_name;
  bool ice = false;  // blink as bright backgrounds, whatever a SAUCE record says
  bool force = false;
  std::size_t jobs = 1;
};

// Adds "render" to app; parsing fills options.
CLI::App* add_render_command(CLI::App& app, RenderOptions& options);

// Writes the pictures and returns the exit status: 0 when every picture
// was written or kept, 1 when a file could not be read or its picture not
// written, 128 + the signal when one stopped it. Throws UsageError.
int run_render(const RenderOptions& options);

}  // namespace ravlin::frontend
