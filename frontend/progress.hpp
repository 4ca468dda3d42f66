// How far a run has come, as the progress line shows it.
#pragma once

#include <cstdint>
#include <string>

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

}  // namespace ravlin::frontend
