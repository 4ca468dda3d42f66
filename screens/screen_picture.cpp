#include "screens/screen_picture.hpp"

#include <algorithm>
#include <bitset>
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

// A glyph row's eight pixels as masks: for each bit of the row, the lane
// of the output it lights is all ones. A lane is a byte a pixel, or four
// bits a pixel when packed; the pixels are then blended from a foreground
// and a background repeated in every lane, so that a cell's row is drawn
// in one step whatever the order of bytes in a word.
template <std::size_t bits_per_pixel>
struct LaneMasks {
  static constexpr std::size_t bytes = glyph_width * bits_per_pixel / 8;
  using Word = std::conditional_t<bytes == 8, std::uint64_t, std::uint32_t>;
  static constexpr Word every_lane =
      static_cast<Word>(~Word{0}) / ((Word{1} << bits_per_pixel) - 1);

  std::array<std::array<std::uint8_t, bytes>, 256> masks{};

  constexpr LaneMasks() {
    constexpr unsigned lane = (1U << bits_per_pixel) - 1;
    constexpr std::size_t per_byte = 8 / bits_per_pixel;
    for (std::size_t bits = 0; bits < masks.size(); ++bits) {
      for (std::size_t x = 0; x < glyph_width; ++x) {
        if ((bits & (0x80U >> x)) == 0) continue;
        const unsigned shift = (per_byte - 1 - x % per_byte) * bits_per_pixel;
        masks[bits][x / per_byte] |= static_cast<std::uint8_t>(lane << shift);
      }
    }
  }

  // Writes the cell's row of pixels at out.
  void draw(std::uint8_t bits, std::uint8_t foreground, std::uint8_t background,
            std::uint8_t* out) const {
    Word mask = 0;
    std::memcpy(&mask, masks[bits].data(), bytes);
    const Word pixels = (mask & (foreground * every_lane)) | (~mask & (background * every_lane));
    std::memcpy(out, &pixels, bytes);
  }
};

constexpr LaneMasks<8> byte_lanes;
constexpr LaneMasks<4> nibble_lanes;

// Whether a glyph has pixels in its foreground (ink) and in its
// background (paper).
struct GlyphShows {
  std::bitset<256> ink;
  std::bitset<256> paper;

  GlyphShows() {
    for (std::size_t byte = 0; byte < 256; ++byte) {
      for (const std::uint8_t bits : vga_glyph(static_cast<std::uint8_t>(byte))) {
        if (bits != 0) ink.set(byte);
        if (bits != 0xFF) paper.set(byte);
      }
    }
  }
};

const std::array<Cell, Screen::width> blank_row{};

}  // namespace

std::size_t rows_shown(const Screen& screen, bool ice_colours) {
  std::size_t rows = screen.rows();
  while (rows > 1 && shows_nothing(screen.row(rows - 1), ice_colours)) --rows;
  return rows;
}

ScreenPicture::ScreenPicture(const Screen& screen, const PictureSettings& settings)
    : screen_(screen),
      settings_(settings),
      rows_(settings.rows > 0 ? settings.rows : rows_shown(screen, settings.ice_colours)),
      mark_index_(settings.marked != nullptr ? unshown_colour() : 0) {
  std::copy(vga_palette.begin(), vga_palette.end(), palette_.begin());
  palette_[16] = mark_rgb;
  if (settings.marked != nullptr) palette_[mark_index_] = mark_rgb;
}

std::uint8_t ScreenPicture::background_of(const Cell& cell) const {
  return shown_background(cell, settings_.ice_colours);
}

// The first of the sixteen colours no pixel of the picture shows, or 16.
std::uint8_t ScreenPicture::unshown_colour() const {
  static const GlyphShows glyphs;
  std::bitset<16> shown;
  if (rows_ > screen_.rows()) shown.set(converter::colour::black);
  for (std::size_t row = 0; row < std::min(rows_, screen_.rows()) && !shown.all(); ++row) {
    for (const Cell& cell : screen_.row(row)) {
      if (glyphs.ink[cell.character]) shown.set(cell.foreground);
      if (glyphs.paper[cell.character]) shown.set(background_of(cell));
    }
  }
  std::uint8_t colour = 0;
  while (colour < 16 && shown[colour]) ++colour;
  return colour;
}

std::span<const Cell> ScreenPicture::cells_of(std::size_t row) const {
  return row < screen_.rows() ? screen_.row(row) : std::span<const Cell>(blank_row);
}

bool ScreenPicture::is_marked(std::size_t row, std::size_t column) const {
  if (settings_.marked == nullptr) return false;
  const std::size_t index = row * Screen::width + column;
  return index < settings_.marked->size() && (*settings_.marked)[index];
}

void ScreenPicture::draw_row(std::size_t y, PixelRow pixels) const {
  const std::size_t row = y / glyph_height;
  const std::size_t line = y % glyph_height;
  const bool edge_line = line == 0 || line == glyph_height - 1;
  const std::span<const Cell> cells = cells_of(row);
  for (std::size_t column = 0; column < Screen::width; ++column) {
    const Cell& cell = cells[column];
    std::uint8_t* const out = pixels.data() + column * glyph_width;
    byte_lanes.draw(vga_glyph(cell.character)[line], cell.foreground, background_of(cell), out);
    if (is_marked(row, column)) {
      if (edge_line) {
        std::fill_n(out, glyph_width, mark_index_);
      } else {
        out[0] = mark_index_;
        out[glyph_width - 1] = mark_index_;
      }
    }
  }
}

void ScreenPicture::draw_packed_row(std::size_t y, PackedRow pixels) const {
  constexpr std::size_t cell_bytes = glyph_width / 2;
  const std::size_t row = y / glyph_height;
  const std::size_t line = y % glyph_height;
  const bool edge_line = line == 0 || line == glyph_height - 1;
  const std::span<const Cell> cells = cells_of(row);
  for (std::size_t column = 0; column < Screen::width; ++column) {
    const Cell& cell = cells[column];
    std::uint8_t* const out = pixels.data() + column * cell_bytes;
    nibble_lanes.draw(vga_glyph(cell.character)[line], cell.foreground, background_of(cell), out);
    if (is_marked(row, column)) {
      if (edge_line) {
        std::fill_n(out, cell_bytes, static_cast<std::uint8_t>(mark_index_ * 0x11U));
      } else {
        out[0] = static_cast<std::uint8_t>((out[0] & 0x0FU) | (mark_index_ << 4U));
        out[cell_bytes - 1] =
            static_cast<std::uint8_t>((out[cell_bytes - 1] & 0xF0U) | mark_index_);
      }
    }
  }
}

}  // namespace ravlin::screens
