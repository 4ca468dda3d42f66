/*
 * Builds the progress text from one snapshot of the counters, adding the rate and the time left
 * only when they can be worked out.
 */
#include "frontend/progress.hpp"

#include <cmath>

#include "frontend/text_format.hpp"

namespace ravlin::frontend {

namespace {

constexpr double measured_after = 0.5;  // seconds before a rate means anything

}  // namespace

std::string progress_text(const Progress& progress) {
  std::string text = format_count(progress.files_done) + "/" +
                     format_count_of(progress.files_total, "file", "files") + ", " +
                     format_size(progress.bytes_done) + "/" + format_size(progress.bytes_total);
  // Some bytes must be done, as the rate is the divisor for the time left: 10 MB of 25 MB in 2 s
  // gives 5 MB/s and 3 s left. Rounding up keeps unfinished work from showing 0 s.
  if (progress.seconds >= measured_after && progress.bytes_done > 0) {
    const double rate = static_cast<double>(progress.bytes_done) / progress.seconds;
    text += ", " + format_size(static_cast<std::uint64_t>(rate)) + "/s";
    if (progress.bytes_total > progress.bytes_done) {
      const double left = static_cast<double>(progress.bytes_total - progress.bytes_done) / rate;
      text += ", " + std::to_string(static_cast<std::uint64_t>(std::ceil(left))) + " s left";
    }
  }
  return text;
}

}  // namespace ravlin::frontend
