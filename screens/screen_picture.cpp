#include "screens/screen_picture.hpp"

#include <algorithm>
#include <cstring>

namespace ravlin::screens {

namespace {

// The background a cell shows: with iCE colours, blink is intensity.
std::uint8_t shown_background(const Cell& cell, bool ice_colours) {
  return ice_colours && cell.blink ? cell.background | converter::colour::bright : cell.background;
}

bool shows_nothing(std::span<const Cell> row, bool ice_colours) {
  return std::ranges::all_of(row, [ice_colours](const Cell& cell) {
    return is_blank_glyph(cell.character) &&
           shown_background(cell, ice_colours) == converter::colour::black;
  });
}

constexpr std::size_t cell_bytes = glyph_width / 2;

// A glyph row's eight pixels as masks: for each bit of the row, the four
// bits of the output it lights are all ones. The pixels are then blended
// from a foreground and a background repeated in every four bits, so that
// a cell's row is drawn in one step whatever the order of bytes in a word.
struct NibbleMasks {
  static constexpr std::uint32_t every_nibble = 0x11111111U;

  std::array<std::array<std::uint8_t, cell_bytes>, 256> masks{};

  constexpr NibbleMasks() {
    for (std::size_t bits = 0; bits < masks.size(); ++bits) {
      for (std::size_t x = 0; x < glyph_width; ++x) {
        if ((bits & (0x80U >> x)) == 0) continue;
        masks[bits][x / 2] |= static_cast<std::uint8_t>(x % 2 == 0 ? 0xF0U : 0x0FU);
      }
    }
  }

  // Writes the cell's row of pixels at out.
  void draw(std::uint8_t bits, std::uint8_t foreground, std::uint8_t background,
            std::uint8_t* out) const {
    std::uint32_t mask = 0;
    std::memcpy(&mask, masks[bits].data(), cell_bytes);
    const std::uint32_t pixels =
        (mask & (foreground * every_nibble)) | (~mask & (background * every_nibble));
    std::memcpy(out, &pixels, cell_bytes);
  }
};

constexpr NibbleMasks nibble_masks;

const std::array<Cell, Screen::width> blank_row{};

}  // namespace

void draw_outline_row(const std::vector<bool>& marked, std::size_t y,
                      std::span<std::uint8_t, Screen::width> bits) {
  const std::size_t line = y % glyph_height;
  const std::uint8_t outline = line == 0 || line == glyph_height - 1 ? 0xFF : 0x81;
  const std::size_t first = y / glyph_height * Screen::width;
  for (std::size_t column = 0; column < Screen::width; ++column) {
    const std::size_t index = first + column;
    bits[column] = index < marked.size() && marked[index] ? outline : 0;
  }
}

std::size_t rows_shown(const Screen& screen, bool ice_colours) {
  std::size_t rows = screen.rows();
  while (rows > 1 && shows_nothing(screen.row(rows - 1), ice_colours)) --rows;
  return rows;
}

ScreenPicture::ScreenPicture(const Screen& screen, const PictureSettings& settings)
    : screen_(screen),
      settings_(settings),
      rows_(settings.rows > 0 ? settings.rows : rows_shown(screen, settings.ice_colours)) {}

std::uint8_t ScreenPicture::background_of(const Cell& cell) const {
  return shown_background(cell, settings_.ice_colours);
}

std::span<const Cell> ScreenPicture::cells_of(std::size_t row) const {
  return row < screen_.rows() ? screen_.row(row) : std::span<const Cell>(blank_row);
}

void ScreenPicture::draw_row(std::size_t y, PixelRow pixels) const {
  const std::size_t line = y % glyph_height;
  const std::span<const Cell> cells = cells_of(y / glyph_height);
  for (std::size_t column = 0; column < Screen::width; ++column) {
    const Cell& cell = cells[column];
    nibble_masks.draw(vga_glyph(cell.character)[line], cell.foreground, background_of(cell),
                      pixels.data() + column * cell_bytes);
  }
}

}  // namespace ravlin::screens
