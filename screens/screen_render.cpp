#include "screens/screen_render.hpp"

#include <array>
#include <cstddef>
#include <optional>

#include "screens/cp437.hpp"

namespace ravlin::screens {

namespace {

// sgr_to_attribute is its own inverse: here it gives the SGR colour of an
// attribute colour.
unsigned sgr_foreground(std::uint8_t foreground) {
  const unsigned base = (foreground & converter::colour::bright) != 0 ? 90 : 30;
  return base + converter::sgr_to_attribute[foreground & 0x07];
}

unsigned sgr_background(std::uint8_t background) {
  const unsigned base = (background & converter::colour::bright) != 0 ? 100 : 40;
  return base + converter::sgr_to_attribute[background & 0x07];
}

// Cells up to the last one that shows something.
std::size_t shown_width(std::span<const Cell> row) {
  std::size_t width = row.size();
  while (width > 0 && is_blank_on_black(row[width - 1])) --width;
  return width;
}

void append_glyph(std::string& out, std::uint8_t character, Glyphs glyphs) {
  if (glyphs == Glyphs::utf8) {
    out += cp437_utf8(character);
  } else if (character == 0x00) {
    out += ' ';
  } else if (character < 0x20 || character == 0x7F) {
    out += '.';
  } else {
    out += static_cast<char>(character);
  }
}

// Numbers joined into one SGR sequence.
class Sgr {
 public:
  void add(unsigned number) {
    out_ += out_.empty() ? "\x1B[" : ";";
    out_ += std::to_string(number);
  }
  void append_to(std::string& out) const {
    if (out_.empty()) return;
    out += out_;
    out += 'm';
  }

 private:
  std::string out_;
};

// The SGR sequence that changes the colours from shown (none at the start
// of a row, where only blink is known to be off) to wanted.
void append_colour_change(std::string& out, const std::optional<Cell>& shown, const Cell& wanted) {
  Sgr sgr;
  if (!shown || shown->foreground != wanted.foreground) sgr.add(sgr_foreground(wanted.foreground));
  if (!shown || shown->background != wanted.background) sgr.add(sgr_background(wanted.background));
  const bool blinking = shown && shown->blink;
  if (blinking != wanted.blink) sgr.add(wanted.blink ? 5 : 25);
  sgr.append_to(out);
}

void append_row(std::string& out, std::span<const Cell> row, Glyphs glyphs) {
  std::optional<Cell> shown;
  const std::size_t width = shown_width(row);
  for (std::size_t column = 0; column < width; ++column) {
    const Cell& cell = row[column];
    if (!shown || shown->foreground != cell.foreground || shown->background != cell.background ||
        shown->blink != cell.blink) {
      append_colour_change(out, shown, cell);
      shown = cell;
    }
    append_glyph(out, cell.character, glyphs);
  }
  if (shown) out += "\x1B[0m";
  out += '\n';
}

}  // namespace

std::string render_screen(const Screen& screen, Glyphs glyphs) {
  std::size_t rows = screen.rows();
  while (rows > 0 && shown_width(screen.row(rows - 1)) == 0) --rows;
  std::string out;
  for (std::size_t row = 0; row < rows; ++row) append_row(out, screen.row(row), glyphs);
  return out;
}

}  // namespace ravlin::screens
