// A command line that cannot be run: status 2, the message and a hint to --help.
#pragma once

#include <stdexcept>
#include <string>

namespace ravlin::frontend {

inline constexpr int status_usage = 2;

class UsageError : public std::runtime_error {
 public:
  explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace ravlin::frontend
