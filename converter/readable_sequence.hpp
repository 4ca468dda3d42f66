#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace ravlin::converter {

// Bytes of an escape sequence written readably: "ESC", numbers whole,
// other printable bytes as themselves and the rest in hexadecimal, one
// space between: "ESC [ 0 ; 44 m", "ESC [ 1 0xB9".
std::string readable_sequence(std::span<const std::uint8_t> bytes);

}  // namespace ravlin::converter
