// The subcommand "convert": its options on the command line.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace ravlin::frontend {

struct ConvertOptions {
  std::vector<std::string> paths;
  std::string edition;  // empty: the faithful rules
  std::size_t jobs = 1;
  std::string output_folder;  // empty: each BBS file beside its input
  std::string report;         // empty: no report; "-": standard output
  std::vector<std::string> extensions{"ans", "gbs"};
  bool force = false;
  bool dry_run = false;
  bool quiet = false;
  bool verbose = false;      // every skipped file named on standard error
  bool lenient = false;      // with an edition: the rules for what real art holds
  bool verify = false;       // each converted screen compared with its original's
  std::string gallery;       // --verify's pictures and their page go here; empty: none
  bool gallery_all = false;  // every file in the gallery, not only those that differ
};

// The processors this process may run on.
std::size_t available_processors();

// Adds "convert" to app; parsing fills options.
CLI::App* add_convert_command(CLI::App& app, ConvertOptions& options);

}  // namespace ravlin::frontend
