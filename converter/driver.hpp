// One run of a classic edition: names, files, console and exit status.
#pragma once

#include "profile.hpp"

namespace ravlin {

// Runs the whole program on argv and returns the exit status.
int run(const EditionProfile& profile, int argc, const char* const* argv);

}  // namespace ravlin
