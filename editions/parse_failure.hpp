// How the classic programs word a conversion that a sequence stopped:
// "Unknown ANSI command, line 12", where the line is the read it was in.
#pragma once

#include <string>

#include "converter/parse_error.hpp"

namespace ravlin::editions {

inline std::string parse_failure_line(const converter::ParseError& error) {
  return std::string(converter::ParseError::name(error.kind())) + ", line " +
         std::to_string(error.read());
}

// On the console the unknown command's line ends with a line feed, and the
// too complicated one's with nothing.
inline std::string parse_failure_console_text(const converter::ParseError& error) {
  std::string text = parse_failure_line(error);
  if (error.kind() == converter::ParseError::Kind::unknown_command) text += '\n';
  return text;
}

}  // namespace ravlin::editions
