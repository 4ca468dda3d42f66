// The names of the BBS files and of their temporaries, and the parts of a
// path they are made from.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ravlin::frontend {

inline constexpr std::string_view bbs_extension = ".Bbs";
inline constexpr std::string_view temporary_suffix = ".ravlin-tmp";

// The last component of a path: "art/pack/MENU.GBS" -> "MENU.GBS".
std::string_view file_name_of(std::string_view path);
// Everything before the last component, its slash included: "art/pack/".
std::string_view folder_of(std::string_view path);

// The extension of a name without its dot: the part after the last ".",
// except that a leading dot starts a hidden name, not an extension.
// "APATHY13.MEM.ans" -> "ans", "README" and ".profile" -> "".
std::string_view extension_of(std::string_view name);

// The BBS name of an input name: its last extension replaced by ".Bbs", or
// ".Bbs" appended when it has none ("MENU.GBS" -> "MENU.Bbs").
std::string bbs_name(std::string_view name);

// Joins a folder and a relative path with one slash: ("art", "a/X.ans") and
// ("art/", "a/X.ans") -> "art/a/X.ans".
std::string join_path(std::string_view folder, std::string_view relative);

// Where the BBS file of an input goes. relative is the input's path below
// the folder argument it was found in, or its file name when it was named
// itself. Without an output folder the BBS file goes beside the input.
std::string output_path(std::string_view input_path, std::string_view relative,
                        std::string_view output_folder);

// The hidden name of a temporary for the BBS file final_name: ".", the
// name, ".", the tag and the temporary suffix, the name shortened when the
// whole would be longer than max_length bytes.
std::string temporary_name(std::string_view final_name, std::string_view tag,
                           std::size_t max_length);

}  // namespace ravlin::frontend
