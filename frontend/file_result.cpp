/*
 * Gives outcomes their names and words the messages for failures.
 */
#include "frontend/file_result.hpp"

#include "system/cant_message.hpp"
#include "system/error_text.hpp"

namespace ravlin::frontend {

std::string_view outcome_name(Outcome outcome) {
  switch (outcome) {
    case Outcome::converted: return "converted";
    case Outcome::failed: return "failed";
    case Outcome::skipped: return "skipped";
  }
  // Reached only by a value outside the enumeration.
  return "failed";
}

std::string cant(std::string_view verb, std::string_view name, std::string_view reason) {
  return system::CantMessage{.verb = verb, .name = name, .reason = reason}.text();
}

std::string cant(std::string_view verb, std::string_view name, int error) {
  // Kept in a named variable so that its text outlives the view passed on below.
  const system::ErrorText reason(error);
  return cant(verb, name, reason.view());
}

}  // namespace ravlin::frontend
