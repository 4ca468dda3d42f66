// A file drawn as the terminal it was made for shows it: an original (ANSI
// art, a GBS screen) through the ANSI terminal of --verify, a BBS file
// through the BBS terminal. Shared by "view" and "render".
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "screens/screen.hpp"

namespace CLI {
class App;
}

namespace ravlin::frontend {

enum class ScreenKind : std::uint8_t {
  by_name,   // an original when the name ends in .ans or .gbs (any case), else BBS
  original,  // --ansi
  bbs,       // --bbs
};

// The kind of the file at path; standard input ("-") is a BBS file unless
// asked otherwise.
ScreenKind kind_of(std::string_view path, ScreenKind asked);

// The flags --ansi and --bbs, which exclude each other, setting kind.
void add_kind_flags(CLI::App& command, ScreenKind& kind);

struct DrawnScreen {
  screens::Screen screen;
  // An original whose SAUCE record asks for bright backgrounds.
  bool ice_colours = false;
};

// Draws the file at path ("-": standard input) as kind, which is not
// by_name, reading in pieces the size of block, up to its end or until the
// screen is full. A SAUCE record at the end of an original is not drawn.
// 0, or the error number of the failed open or read.
int draw_screen_file(const std::string& path, ScreenKind kind, std::span<std::uint8_t> block,
                     DrawnScreen& drawn);

}  // namespace ravlin::frontend
