// How numbers, sizes and names are written in messages and in the report.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ravlin::frontend {

// A count with thousands separators: 1275 -> "1,275".
std::string format_count(std::uint64_t count);

// "1 file", "2 files", "1,275 files".
std::string format_count_of(std::uint64_t count, std::string_view one, std::string_view many);

// A size in decimal units with one decimal from a kilobyte on: "812 bytes",
// "14.9 kB", "53.1 MB", "1.2 GB".
std::string format_size(std::uint64_t bytes);

// Seconds with one decimal: "0.2 s".
std::string format_seconds(double seconds);

// A field of the report, or a name on standard error, on one line: a
// backslash is written "\\", a tab "\t", a line feed "\n", a carriage return
// "\r", and any other control byte "\xHH": C0 controls, DEL, and the C1
// controls, both as the bytes 0x80 to 0x9F outside a UTF-8 character and
// as their UTF-8 characters C2 80 to C2 9F ("\xC2\x9B"), which terminals
// may take for the start of a sequence. Every other byte is itself.
std::string escape_field(std::string_view text);

}  // namespace ravlin::frontend
