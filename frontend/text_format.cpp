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

// Bytes that a terminal may act on: C0 controls, DEL and C1 controls.
bool is_control(unsigned char byte) {
  return byte < 0x20 || (byte >= 0x7F && byte <= 0x9F);
}

// Writes a byte as it is, or as "\\xHH" when it is a control.
void append_byte(std::string& out, unsigned char byte) {
  static constexpr char hex[] = "0123456789ABCDEF";
  if (is_control(byte)) {
    out += "\\x";
    out += hex[byte >> 4];
    out += hex[byte & 0x0F];
  } else {
    out += static_cast<char>(byte);
  }
}

// The length of the well-formed UTF-8 character text starts with, or 0.
std::size_t utf8_length(std::string_view text) {
  struct Lead {
    unsigned char first, last;  // the lead byte's range
    std::size_t length;
    unsigned char second_first, second_last;  // what the second byte may be
  };
  static constexpr std::array<Lead, 7> leads{{
      {0xC2, 0xDF, 2, 0x80, 0xBF},
      {0xE0, 0xE0, 3, 0xA0, 0xBF},
      {0xE1, 0xEC, 3, 0x80, 0xBF},
      {0xED, 0xED, 3, 0x80, 0x9F},
      {0xEE, 0xEF, 3, 0x80, 0xBF},
      {0xF0, 0xF0, 4, 0x90, 0xBF},
      {0xF1, 0xF4, 4, 0x80, 0xBF},
  }};
  const auto byte = [&text](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  for (const Lead& lead : leads) {
    if (byte(0) < lead.first || byte(0) > lead.last) continue;
    if (text.size() < lead.length) return 0;
    if (lead.length == 4 && byte(0) == 0xF4 && byte(1) > 0x8F) return 0;
    if (byte(1) < lead.second_first || byte(1) > lead.second_last) return 0;
    for (std::size_t at = 2; at < lead.length; ++at) {
      if (byte(at) < 0x80 || byte(at) > 0xBF) return 0;
    }
    return lead.length;
  }
  return 0;
}

// U+0080 to U+009F, the C1 controls, as UTF-8: C2 80 to C2 9F.
bool is_c1_code(std::string_view character) {
  return static_cast<unsigned char>(character[0]) == 0xC2 &&
         static_cast<unsigned char>(character[1]) <= 0x9F;
}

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
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0x80) {
      const std::size_t length = utf8_length(text.substr(at));
      if (length == 0) {
        append_byte(out, byte);  // not part of a character: a C1 control from 0x80 to 0x9F
        ++at;
      } else if (length == 2 && is_c1_code(text.substr(at))) {
        out += "\\xC2";
        append_byte(out, static_cast<unsigned char>(text[at + 1]));
        at += 2;
      } else {
        out += text.substr(at, length);
        at += length;
      }
      continue;
    }
    switch (byte) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: append_byte(out, byte);
    }
    ++at;
  }
  return out;
}

}  // namespace ravlin::frontend
