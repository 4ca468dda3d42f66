#include "system/folders.hpp"

#include <filesystem>
#include <system_error>

namespace ravlin::system {

int make_folders(const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  return error.value();
}

}  // namespace ravlin::system
