// Writes the BBS bytes that make a BBS terminal show given cells, keeping
// track of what that terminal shows (its cursor, colours and screen), so
// that it writes only what changes the screen: an attribute only where the
// next cell needs another, runs as repeats, the shortest way to a cell.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "converter/byte_sink.hpp"

namespace ravlin::converter {

// A cell as a terminal shows it: a code page 437 byte, a foreground with its
// intensity (0 to 15), a background (0 to 7 on a BBS terminal) and blink.
struct ShownCell {
  std::uint8_t glyph = ' ';
  std::uint8_t foreground = 7;
  std::uint8_t background = 0;
  bool blink = false;
};

class BbsWriter {
 public:
  static constexpr std::size_t width = 80;

  explicit BbsWriter(ByteSink& sink) : sink_(sink) {}

  // Makes the cell at row and column show cell; nothing when it already
  // does. The row must have been reached by the screen being copied.
  void draw(std::size_t row, std::size_t column, const ShownCell& cell);
  // Draws glyphs in the colours of colours from column on, all before the
  // last column of row.
  void draw_span(std::size_t row, std::size_t column, std::span<const std::uint8_t> glyphs,
                 ShownCell colours);
  // Blanks in background from column first to last (included) of row.
  void blank(std::size_t row, std::size_t first, std::size_t last, std::uint8_t background);
  // Clears the screen of rows rows to blanks in background, cursor home.
  void clear(std::size_t rows, std::uint8_t background);
  // Writes what is held back.
  void flush();

 private:
  struct Row {
    std::vector<ShownCell> cells;  // empty: every cell is the last clear's
    std::uint64_t cleared = 0;     // the clear its cells are based on
    int uniform_background = -1;   // all blank in this background, or -1
  };
  struct Pen {
    std::uint8_t foreground = 7;
    std::uint8_t background = 0;
    bool blink = false;
  };

  void draw_elsewhere(std::size_t row, std::size_t column, const ShownCell& cell);
  bool draw_in_place(std::size_t row, std::size_t column, const ShownCell& cell);
  std::size_t draw_in_place_run(std::size_t row, std::size_t column,
                                std::span<const std::uint8_t> glyphs, const ShownCell& colours);
  ShownCell shown(std::size_t row, std::size_t column) const;
  bool shows(std::size_t row, std::size_t column, const ShownCell& cell) const;
  // Whether a terminal showing now looks as if it showed cell.
  static bool looks_same(const ShownCell& now, const ShownCell& cell);
  ShownCell& cell_at(std::size_t row, std::size_t column);
  void reach(std::size_t row);
  void go_to_cell(std::size_t row, std::size_t column);
  void set_pen_for(const ShownCell& cell);
  void put_glyph(std::uint8_t glyph);
  void advance();
  void write_held_run();
  void write_long_run();
  struct AcrossWays;
  void go_across(const AcrossWays& across, std::size_t column);
  void put_blanks(std::size_t count);
  std::size_t fill_start(std::size_t row, std::size_t end) const;
  void move(std::uint8_t cursor_code, std::size_t count);

  ByteSink& sink_;
  std::vector<Row> rows_ = std::vector<Row>(1);
  std::uint64_t clears_ = 0;
  ShownCell clear_fill_{};
  std::array<ShownCell, width> clear_row_{};  // clear_fill_ in every column
  std::size_t row_ = 0;
  std::size_t column_ = 0;
  std::size_t reached_ = 1;  // rows the terminal's cursor has been on
  bool wrap_pending_ = false;
  Pen pen_;
  std::uint8_t run_glyph_ = 0;  // glyphs written but held back as a run
  std::size_t run_length_ = 0;
};

}  // namespace ravlin::converter
