// A command line that cannot be run: exit_status::usage, the message and
// a hint to --help.
#pragma once

#include <stdexcept>
#include <string>

namespace ravlin::frontend {

class UsageError : public std::runtime_error {
 public:
  explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace ravlin::frontend
