#include "frontend/file_result.hpp"

#include <array>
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
  // The workers call this at once: strerror's buffer is not theirs to share.
  std::array<char, 256> buffer{};
  return cant(verb, name, ::strerror_r(error, buffer.data(), buffer.size()));
}

}  // namespace ravlin::frontend
