// A screen as the text a terminal shows: one line a row, colours as SGR
// sequences in 16 colours, each byte as its code page 437 glyph.
#pragma once

#include <string>

#include "screens/bbs_terminal.hpp"

namespace ravlin::screens {

enum class Glyphs {
  utf8,  // each byte as its code page 437 glyph in UTF-8
  raw,   // the bytes themselves, for a terminal that uses code page 437
};

// Each row ends in a line feed. Blank cells on black at the end of a row
// are left out, and so are the rows at the end that show nothing. A row
// sets its colours with its first cell and changes them only where they
// change: foreground 30-37 or 90-97 for the bright forms, background 40-47
// (100-107), blink 5 and 25; it ends with a reset, so every line stands on
// its own (for less -R, grep, head). In raw form the bytes a terminal would
// take as controls (0x01-0x1F, 0x7F) are written as '.' and 0x00 as a blank.
std::string render_screen(const Screen& screen, Glyphs glyphs = Glyphs::utf8);

}  // namespace ravlin::screens
