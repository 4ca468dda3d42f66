// One run of the program: names, files, console and exit status.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "profile.hpp"

namespace ravlin {

// Longest file name the program accepts, in bytes.
inline constexpr std::size_t max_name_length = 79;

// Replaces everything from the first "." of the last path component on
// with ext, or appends ext when that component has no ".".
void set_extension(std::string& name, std::string_view ext);

struct FileNames {
  std::string input;   // the file to convert, as named on the command line
  std::string backup;  // where the input is kept and read from
  std::string bbs;     // the file written
};

// The names one argument stands for: "MENU" reads MENU.Bbs.
FileNames derive_names(std::string_view argument);

// Runs the whole program on argv and returns the exit status.
int run(const EditionProfile& profile, int argc, const char* const* argv);

}  // namespace ravlin
