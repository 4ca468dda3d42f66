// One run of a classic edition: names, files, console and exit status.
#pragma once

#include "converter/profile.hpp"

namespace ravlin::editions {

// Runs the whole program on argv and returns the exit status.
int run(const converter::EditionProfile& profile, int argc, const char* const* argv);

}  // namespace ravlin::editions
