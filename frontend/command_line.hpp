// The program's command line: subcommands, --help, --version, usage errors.
#pragma once

namespace ravlin::frontend {

// Parses argv, runs the subcommand chosen and returns the exit status.
int run_command_line(int argc, const char* const* argv);

}  // namespace ravlin::frontend
