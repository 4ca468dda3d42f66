#include "converter/bbs_writer.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <utility>

#include "converter/blank_glyphs.hpp"
#include "converter/output_codes.hpp"

namespace ravlin::converter {

namespace {

constexpr std::size_t goto_cost = 4;
constexpr std::size_t move_cost = 2;        // one cursor command
constexpr std::size_t repeat_cost = 3;      // 19 c n
constexpr std::size_t shortest_repeat = 4;  // a repeat beats this many literals
// Rows and columns a goto can name: one byte each, never the end-of-file byte.
constexpr std::size_t goto_limit = 255;

// 1 or 0, so that conditions combine by & and | without a branch.
constexpr unsigned bit(bool condition) {
  return condition ? 1U : 0U;
}

// Bytes a BBS terminal takes as commands; drawn as glyphs only by a repeat.
constexpr std::array<bool, 256> command_bytes = [] {
  std::array<bool, 256> commands{};
  for (const std::uint8_t command :
       {code::clear_screen, code::video, code::repeat, code::carriage_return, code::line_feed}) {
    commands[command] = true;
  }
  return commands;
}();

bool is_command_byte(std::uint8_t glyph) {
  return command_bytes[glyph];
}

// Runs of a glyph shorter than this are written as literals; none of a
// command byte, which only a repeat draws.
constexpr std::array<std::uint8_t, 256> literal_run_limits = [] {
  std::array<std::uint8_t, 256> limits{};
  for (unsigned glyph = 0; glyph < limits.size(); ++glyph) {
    limits[glyph] = command_bytes[glyph] ? 0 : shortest_repeat;
  }
  return limits;
}();

// A cell as one word, so that a glyph span compares and stores each cell
// whole; the layout is ShownCell's, whatever the byte order.
constexpr std::uint32_t word_of(const ShownCell& cell) {
  return std::bit_cast<std::uint32_t>(cell);
}
constexpr std::uint32_t glyph_unit = word_of({1, 0, 0, false});
constexpr std::uint32_t glyph_bits = word_of({0xFF, 0, 0, false});
constexpr std::uint32_t background_bits = word_of({0, 0, 0xFF, false});

std::uint32_t load_word(const ShownCell* cell) {
  return std::bit_cast<std::uint32_t>(*cell);
}

void store_word(ShownCell* cell, std::uint32_t word) {
  *cell = std::bit_cast<ShownCell>(word);
}

// Whether a terminal showing the cell now looks as if it showed cell, as
// words, glyph being cell's glyph: the same background, and both blanks or
// the same glyph, foreground and blink. Without branches: art puts blanks
// and other glyphs side by side at random.
bool words_look_same(std::uint32_t now, std::uint32_t cell, std::uint8_t glyph) {
  const std::uint32_t differ = now ^ cell;
  const auto now_glyph = static_cast<std::uint8_t>((now & glyph_bits) / glyph_unit);
  const std::uint32_t both_blank = bit(is_blank_glyph(now_glyph)) & bit(is_blank_glyph(glyph));
  // The bits that must not differ: all of them, or the background's alone
  // when both glyphs are blanks.
  const std::uint32_t counted = background_bits | (both_blank - 1);
  return (differ & counted) == 0;
}

bool can_name_in_goto(std::size_t row, std::size_t column) {
  return row + 1 <= goto_limit && row + 1 != code::forbidden_repeat &&
         column + 1 != code::forbidden_repeat;
}

// Bytes that write count equal glyphs, as write_held_run writes them.
constexpr std::size_t run_cost(std::size_t count) {
  std::size_t cost = 0;
  while (count > 0) {
    std::size_t piece = std::min<std::size_t>(count, code::max_repeat);
    if (piece == code::forbidden_repeat) --piece;
    cost += piece >= shortest_repeat ? repeat_cost : piece;
    count -= piece;
  }
  return cost;
}

// run_cost of the counts a move along a row fills, looked up.
constexpr std::array<std::uint8_t, BbsWriter::width> row_run_costs = [] {
  std::array<std::uint8_t, BbsWriter::width> costs{};
  for (std::size_t count = 0; count < costs.size(); ++count) {
    costs[count] = static_cast<std::uint8_t>(run_cost(count));
  }
  return costs;
}();

std::size_t row_run_cost(std::size_t count) {
  return row_run_costs[count];
}

constexpr std::size_t never = std::numeric_limits<std::size_t>::max() / 4;

// A row never drawn on; a row is first drawn on by copying one whole, which
// is faster than storing its cells one at a time.
constexpr std::array<ShownCell, BbsWriter::width> fresh_row{};

}  // namespace

// Most runs are a glyph or two, written as they are; the rest as
// write_long_run writes them.
inline void BbsWriter::write_held_run() {
  if (run_length_ < literal_run_limits[run_glyph_]) {
    std::uint8_t* const literal = sink_.take(run_length_);
    literal[0] = run_glyph_;  // past the run: spare room the next bytes overwrite
    literal[1] = run_glyph_;
    literal[2] = run_glyph_;
    run_length_ = 0;
    return;
  }
  write_long_run();
}

ShownCell BbsWriter::shown(std::size_t row, std::size_t column) const {
  if (row >= rows_.size()) return {};
  const Row& line = rows_[row];
  if (line.cleared < clears_) return clear_fill_;
  if (line.cells.empty()) return {};
  return line.cells[column];
}

bool BbsWriter::shows(std::size_t row, std::size_t column, const ShownCell& cell) const {
  return looks_same(shown(row, column), cell);
}

bool BbsWriter::looks_same(const ShownCell& now, const ShownCell& cell) {
  return words_look_same(word_of(now), word_of(cell), cell.glyph);
}

ShownCell& BbsWriter::cell_at(std::size_t row, std::size_t column) {
  Row& line = rows_[row];
  if (line.cleared < clears_) {
    line.cells.assign(clear_row_.begin(), clear_row_.end());
    line.cleared = clears_;
  } else if (line.cells.empty()) {
    line.cells.assign(fresh_row.begin(), fresh_row.end());
  }
  line.uniform_background = -1;
  return line.cells[column];
}

void BbsWriter::reach(std::size_t row) {
  if (row < rows_.size()) return;
  Row fresh;
  fresh.cleared = clears_;
  fresh.uniform_background = 0;
  rows_.resize(row + 1, fresh);
}

// Most glyphs of art land where the cursor is, in the pen's colours, on a
// row already drawn on: then only the glyph is put there. False, having
// done nothing, in every other case.
inline bool BbsWriter::draw_in_place(std::size_t row, std::size_t column, const ShownCell& cell) {
  if (row != row_ || column != column_ || wrap_pending_ || row >= rows_.size()) return false;
  const Row& line = rows_[row];
  if (line.cleared < clears_ || line.cells.empty()) return false;
  const bool blank = is_blank_glyph(cell.glyph);
  const bool pen_fits = pen_.background == cell.background &&
                        (blank || (pen_.foreground == cell.foreground && pen_.blink == cell.blink));
  if (!pen_fits) return false;
  if (!looks_same(line.cells[column], cell)) put_glyph(cell.glyph == 0x00 ? ' ' : cell.glyph);
  return true;
}

void BbsWriter::draw(std::size_t row, std::size_t column, const ShownCell& cell) {
  if (!draw_in_place(row, column, cell)) draw_elsewhere(row, column, cell);
}

void BbsWriter::draw_span(std::size_t row, std::size_t column, std::span<const std::uint8_t> glyphs,
                          ShownCell colours) {
  std::size_t at = 0;
  while (at < glyphs.size()) {
    at += draw_in_place_run(row, column + at, glyphs.subspan(at), colours);
    if (at == glyphs.size()) break;
    colours.glyph = glyphs[at];
    draw_elsewhere(row, column + at, colours);
    ++at;
  }
}

// The glyphs from the start of glyphs drawn while they land where the
// cursor is, on a row already drawn on, before its last column: the pen
// set where one needs another, the glyph put unless the cell shows it
// already (the cursor then stays behind). Returns how many were taken.
std::size_t BbsWriter::draw_in_place_run(std::size_t row, std::size_t column,
                                         std::span<const std::uint8_t> glyphs,
                                         const ShownCell& colours) {
  if (row != row_ || column != column_ || wrap_pending_ || row >= rows_.size()) return 0;
  Row& line = rows_[row];
  if (line.cleared < clears_ || line.cells.empty()) return 0;
  const std::uint32_t colour_word = word_of(colours) & ~glyph_bits;
  std::uint32_t pen_word = word_of({0, pen_.foreground, pen_.background, pen_.blink});
  bool background_fits = ((pen_word ^ colour_word) & background_bits) == 0;
  bool all_fits = pen_word == colour_word;
  ShownCell* const cells = line.cells.data() + column;
  for (std::size_t taken = 0; taken < glyphs.size(); ++taken) {
    const std::uint8_t glyph = glyphs[taken];
    if (words_look_same(load_word(cells + taken), colour_word | (glyph * glyph_unit), glyph)) {
      return taken + 1;
    }
    if (!all_fits && !(background_fits && is_blank_glyph(glyph))) {
      set_pen_for({glyph, colours.foreground, colours.background, colours.blink});
      pen_word = word_of({0, pen_.foreground, pen_.background, pen_.blink});
      background_fits = ((pen_word ^ colour_word) & background_bits) == 0;
      all_fits = pen_word == colour_word;
    }
    const std::uint8_t put = glyph == 0x00 ? ' ' : glyph;
    store_word(cells + taken, pen_word | (put * glyph_unit));
    line.uniform_background = -1;
    ++column_;
    if (run_glyph_ == put) {  // with nothing held, the same as holding put anew
      ++run_length_;
    } else {
      write_held_run();
      run_glyph_ = put;
      run_length_ = 1;
    }
  }
  return glyphs.size();
}

void BbsWriter::draw_elsewhere(std::size_t row, std::size_t column, const ShownCell& cell) {
  reach(row);
  if (shows(row, column, cell)) return;
  go_to_cell(row, column);
  set_pen_for(cell);
  put_glyph(cell.glyph == 0x00 ? ' ' : cell.glyph);
}

void BbsWriter::blank(std::size_t row, std::size_t first, std::size_t last,
                      std::uint8_t background) {
  reach(row);
  const Row& line = rows_[row];
  const int uniform = line.cleared < clears_ ? clear_fill_.background
                      : line.cells.empty()   ? 0
                                             : line.uniform_background;
  if (uniform == background) return;
  const ShownCell blank_cell{' ', pen_.foreground, background, pen_.blink};
  for (std::size_t column = first; column <= last; ++column) draw(row, column, blank_cell);
  if (first == 0 && last == width - 1) rows_[row].uniform_background = background;
}

void BbsWriter::clear(std::size_t rows, std::uint8_t background) {
  // The terminal clears the rows its cursor has been on: as many as the
  // screen being copied.
  reach(rows - 1);
  if (reached_ < rows) {
    write_held_run();
    if (wrap_pending_ && rows - 1 == row_ + 1) {
      sink_.put(code::line_feed);
      row_ = rows - 1;
      wrap_pending_ = false;
    } else {
      go_to_cell(rows - 1, column_);
    }
    reached_ = rows;
  }
  if (pen_.background != background) {
    write_held_run();
    write_set_attribute(sink_, static_cast<std::uint8_t>(code::attribute_written |
                                                         (background << 4) | pen_.foreground));
    pen_.background = background;
    pen_.blink = false;
  }
  write_held_run();
  write_clear_screen(sink_);
  ++clears_;
  clear_fill_ = {' ', pen_.foreground, pen_.background, false};
  clear_row_.fill(clear_fill_);
  row_ = 0;
  column_ = 0;
  wrap_pending_ = false;
}

void BbsWriter::flush() {
  write_held_run();
}

// What each way along the cursor's row to column costs, never where it
// cannot be taken: blanks written over blanks, cursor commands right or
// left, CR and blanks written over blanks, CR and commands right. Ties go
// to the first of these.
struct BbsWriter::AcrossWays {
  std::size_t by_fill;
  std::size_t direct;
  std::size_t by_return_fill;
  std::size_t by_return;

  // fill_from is fill_start(row, column) of the row.
  AcrossWays(std::size_t from, std::size_t fill_from, std::size_t column)
      : by_fill(from < column && from >= fill_from ? row_run_cost(column - from) : never),
        direct(move_cost * (from < column ? column - from : from - column)),
        by_return_fill(fill_from == 0 ? 1 + row_run_cost(column) : never),
        by_return(1 + move_cost * column) {}

  std::size_t best() const { return std::min({by_fill, direct, by_return_fill, by_return}); }
};

// Brings the cursor to where the next glyph lands on row and column: the
// costs of all the ways worked out first, then the cheapest taken.
void BbsWriter::go_to_cell(std::size_t row, std::size_t column) {
  const unsigned next_row = bit(row == row_ + 1);
  const unsigned here = bit(!wrap_pending_) & bit(row_ == row) & bit(column_ == column);
  const unsigned wraps_there = bit(wrap_pending_) & next_row & bit(column == 0);
  if ((here | wraps_there) != 0) return;  // there, or a glyph written wraps there

  const std::size_t by_goto = can_name_in_goto(row, column) ? goto_cost : never;
  const std::size_t vertical = row >= row_ ? row - row_ : move_cost * (row_ - row);
  const std::size_t fill_from = fill_start(row, column);
  const AcrossWays across(column_, fill_from, column);
  const std::size_t straight = vertical + across.best();
  // There but for a wrap in waiting: a cursor right cancels it.
  const std::size_t by_moves = straight == 0 ? move_cost : straight;
  // From a wrap in waiting, glyphs written go on at column 1 of the next row.
  const std::size_t by_wrap =
      (bit(wrap_pending_) & next_row & bit(fill_from == 0)) != 0 ? row_run_cost(column) : never;

  write_held_run();
  if (by_wrap <= by_goto && by_wrap <= by_moves) {
    row_ = row;
    column_ = 0;
    wrap_pending_ = false;
    put_blanks(column);
    return;
  }
  reached_ = std::max(reached_, row + 1);
  if (by_goto < by_moves) {
    write_goto(sink_, static_cast<unsigned>(row + 1), static_cast<unsigned>(column + 1));
    row_ = row;
    column_ = column;
    wrap_pending_ = false;
    return;
  }
  if (row > row_) {
    for (std::size_t at = row_; at < row; ++at) sink_.put(code::line_feed);
  } else if (row < row_) {
    move(code::cursor_up, row_ - row);
  }
  row_ = row;
  if (vertical != 0) wrap_pending_ = false;
  go_across(across, column);
}

void BbsWriter::go_across(const AcrossWays& across, std::size_t column) {
  const std::size_t from = column_;
  if (from == column) {
    if (wrap_pending_) move(code::cursor_right, 1);  // stays on the last column
    wrap_pending_ = false;
    return;
  }
  wrap_pending_ = false;
  const std::size_t best = across.best();
  if (best == across.by_fill) {
    put_blanks(column - from);
  } else if (best == across.direct) {
    move(from < column ? code::cursor_right : code::cursor_left,
         from < column ? column - from : from - column);
  } else if (best == across.by_return_fill) {
    sink_.put(code::carriage_return);
    column_ = 0;
    put_blanks(column);
  } else {
    sink_.put(code::carriage_return);
    column_ = 0;
    move(code::cursor_right, column);
  }
  column_ = column;
}

// As put_glyph(' ') count times, with no wrap in waiting and the last one
// before the row's last column: the cells stored in one go, the run held.
void BbsWriter::put_blanks(std::size_t count) {
  if (count == 0) return;
  ShownCell* const cells = &cell_at(row_, column_);
  std::fill_n(cells, count, ShownCell{' ', pen_.foreground, pen_.background, pen_.blink});
  column_ += count;
  if (run_glyph_ != ' ') {
    write_held_run();
    run_glyph_ = ' ';
  }
  run_length_ += count;
}

// Where the blanks before column end on row begin: blanks written over
// columns first to end (excluded) change nothing there, each showing a
// blank in the pen's background, for every first from the column returned.
std::size_t BbsWriter::fill_start(std::size_t row, std::size_t end) const {
  const auto blank_in_pen = [this](const ShownCell& cell) {
    return is_blank_glyph(cell.glyph) && cell.background == pen_.background;
  };
  const ShownCell* uniform = nullptr;
  const ShownCell fresh{};
  if (row < rows_.size() && rows_[row].cleared < clears_) {
    uniform = &clear_fill_;
  } else if (row >= rows_.size() || rows_[row].cells.empty()) {
    uniform = &fresh;
  }
  if (uniform != nullptr) return blank_in_pen(*uniform) ? 0 : end;
  const ShownCell* const cells = rows_[row].cells.data();
  std::size_t first = end;
  while (first > 0 && blank_in_pen(cells[first - 1])) --first;
  return first;
}

void BbsWriter::move(std::uint8_t cursor_code, std::size_t count) {
  write_held_run();
  write_cursor(sink_, cursor_code, static_cast<unsigned>(count));
}

// Whether the pen fits is told without a chain of branches: art changes
// colours at random. Blink alone is written where only it is missing; any
// other change is the attribute, then blink if the cell blinks. Either way
// the pen is then the cell's.
void BbsWriter::set_pen_for(const ShownCell& cell) {
  const unsigned blank = bit(is_blank_glyph(cell.glyph));
  const unsigned same_background = bit(pen_.background == cell.background);
  const unsigned same_colours = same_background & bit(pen_.foreground == cell.foreground);
  if ((same_background & (blank | (same_colours & bit(pen_.blink == cell.blink)))) != 0) return;
  write_held_run();
  if ((~blank & same_colours & bit(cell.blink)) == 0) {
    write_set_attribute(sink_, static_cast<std::uint8_t>(code::attribute_written |
                                                         (cell.background << 4) | cell.foreground));
  }
  if (cell.blink) write_blink(sink_);
  pen_ = {cell.foreground, cell.background, cell.blink};
}

// A glyph where the cursor is, in the pen's colours, held back while the
// same glyph follows.
void BbsWriter::put_glyph(std::uint8_t glyph) {
  if (wrap_pending_) {
    wrap_pending_ = false;
    reach(row_ + 1);
    ++row_;
    column_ = 0;
    reached_ = std::max(reached_, row_ + 1);
  }
  cell_at(row_, column_) = {glyph, pen_.foreground, pen_.background, pen_.blink};
  advance();
  if (run_glyph_ == glyph) {  // with nothing held, the same as holding glyph anew
    ++run_length_;
    return;
  }
  write_held_run();
  run_glyph_ = glyph;
  run_length_ = 1;
}

void BbsWriter::advance() {
  if (column_ + 1 == width) {
    wrap_pending_ = true;
  } else {
    ++column_;
  }
}

// Repeats of at most 255, never 26; short pieces as literals unless the
// glyph is a byte the terminal would take as a command.
void BbsWriter::write_long_run() {
  std::size_t left = std::exchange(run_length_, 0);
  while (left > 0) {
    std::size_t piece = std::min<std::size_t>(left, code::max_repeat);
    if (piece == code::forbidden_repeat) --piece;
    if (piece >= shortest_repeat || is_command_byte(run_glyph_)) {
      std::uint8_t* const command = sink_.take(3);
      command[0] = code::repeat;
      command[1] = run_glyph_;
      command[2] = static_cast<std::uint8_t>(piece);
    } else {
      for (std::size_t i = 0; i < piece; ++i) sink_.put(run_glyph_);
    }
    left -= piece;
  }
}

}  // namespace ravlin::converter
