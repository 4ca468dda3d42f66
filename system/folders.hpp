// Making and opening folders.
#pragma once

#include <string>
#include <string_view>

namespace ravlin::system {

// Makes folder and the folders above it that are missing, like mkdir -p.
// 0, or the error number.
int make_folders(const std::string& folder);

// Opens the folder below base (names separated by slashes; empty: base
// itself) one name at a time, never through a symbolic link, so that the
// folder reached is below base whatever was put in its path. Missing
// folders are made (0777 less the umask) when make. The new descriptor,
// or -1 with errno set: ELOOP or ENOTDIR where a name is not a folder.
int open_folder_below(int base, std::string_view below, bool make);
// The same, telling in made whether this call made the folder reached,
// which was then empty.
int open_folder_below(int base, std::string_view below, bool make, bool& made);

}  // namespace ravlin::system
