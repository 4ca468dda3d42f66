/*
 * Joins the pieces into one string; the empty ones add nothing.
 */
#include "system/cant_message.hpp"

namespace ravlin::system {

std::string CantMessage::text() const {
  std::string whole;
  for (const std::string_view piece : pieces()) whole.append(piece);
  return whole;
}

}  // namespace ravlin::system
