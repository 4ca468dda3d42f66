// The names one argument of a classic edition stands for: the file
// converted, its backup and the BBS file written.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ravlin::editions {

inline constexpr std::string_view bbs_extension = ".Bbs";
inline constexpr std::string_view backup_extension = ".Bak";

// Longest file name the programs accept, in bytes.
inline constexpr std::size_t max_name_length = 79;

struct FileNames {
  std::string input;   // the file to convert, as named on the command line
  std::string backup;  // where the input is kept and read from
  std::string bbs;     // the file written
};

// What the argument needs after it to name the input: ".Bbs" when its last
// component has no dot.
std::string_view input_extension(std::string_view argument);

// Replaces everything from the first "." of the last path component on
// with ext, or appends ext when that component has no ".".
void set_extension(std::string& name, std::string_view ext);

// The names one argument stands for: "MENU" reads MENU.Bbs.
FileNames derive_names(std::string_view argument);

// The first name longer than max_name_length, or nothing when all three
// fit.
std::optional<std::string_view> oversized_name(const FileNames& names);

}  // namespace ravlin::editions
