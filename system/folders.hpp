// Making folders.
#pragma once

#include <string>

namespace ravlin::system {

// Makes folder and the folders above it that are missing, like mkdir -p.
// 0, or the error number.
int make_folders(const std::string& folder);

}  // namespace ravlin::system
