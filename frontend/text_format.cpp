#include "frontend/text_format.hpp"

#include <array>
#include <cstdio>

namespace ravlin::frontend {

namespace {

struct Unit {
  std::uint64_t size;
  const char* name;
};

// Largest first: the first unit the rounded size reaches is the one used.
constexpr std::array<Unit, 4> units{{
    {1'000'000'000'000, "TB"},
    {1'000'000'000, "GB"},
    {1'000'000, "MB"},
    {1'000, "kB"},
}};

}  // namespace

std::string format_count(std::uint64_t count) {
  std::string digits = std::to_string(count);
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, ',');
  return digits;
}

std::string format_count_of(std::uint64_t count, std::string_view one, std::string_view many) {
  return format_count(count) + " " + std::string(count == 1 ? one : many);
}

std::string format_size(std::uint64_t bytes) {
  for (const Unit& unit : units) {
    // Tenths of the unit, rounded half up; 999,960 bytes is "1.0 MB".
    const std::uint64_t tenths =
        (bytes / unit.size) * 10 + ((bytes % unit.size) * 10 + unit.size / 2) / unit.size;
    if (tenths >= 10) {
      return format_count(tenths / 10) + "." + std::to_string(tenths % 10) + " " + unit.name;
    }
  }
  return format_count_of(bytes, "byte", "bytes");
}

std::string format_seconds(double seconds) {
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "%.1f s", seconds < 0 ? 0.0 : seconds);
  return text.data();
}

std::string escape_field(std::string_view text) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          out += "\\x";
          out += hex[byte >> 4];
          out += hex[byte & 0x0F];
        } else {
          out += c;
        }
    }
  }
  return out;
}

}  // namespace ravlin::frontend
