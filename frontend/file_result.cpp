#include "file_result.hpp"

#include <cstring>

namespace ravlin::frontend {

std::string_view outcome_name(Outcome outcome) {
  switch (outcome) {
    case Outcome::converted: return "converted";
    case Outcome::failed: return "failed";
    case Outcome::skipped: return "skipped";
  }
  return "failed";
}

std::string cant(std::string_view verb, std::string_view name, std::string_view reason) {
  std::string text = "Can't ";
  text.append(verb).append(" ").append(name).append(": ").append(reason);
  return text;
}

std::string cant(std::string_view verb, std::string_view name, int error) {
  return cant(verb, name, std::strerror(error));
}

}  // namespace ravlin::frontend
