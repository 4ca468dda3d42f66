// One whole run of "convert".
#pragma once

#include "frontend/convert_command.hpp"

namespace ravlin::frontend {

// Runs it and returns the exit status: 0 when every file was converted or
// skipped, 1 when any failed, 128 + the signal when one stopped it. Throws
// UsageError.
int run_convert(const ConvertOptions& options);

}  // namespace ravlin::frontend
