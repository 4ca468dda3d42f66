// The exit statuses of all three programs: ravlin-1.2, ravlin-1.1 and
// ravlin.
#pragma once

namespace ravlin::system::exit_status {

// The editions: the file was converted. ravlin: every file was converted
// or skipped, or the help or version asked for was shown.
inline constexpr int success = 0;
// A file could not be converted (and for the editions: no argument).
inline constexpr int failed = 1;
// ravlin: a command line that cannot be run.
inline constexpr int usage = 2;
// The editions: writing the BBS file failed.
inline constexpr int write_failed = 255;

// ravlin, stopped by a signal: 130 for SIGINT, 143 for SIGTERM.
inline int after_signal(int signal) {
  return 128 + signal;
}

}  // namespace ravlin::system::exit_status
