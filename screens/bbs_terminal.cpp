/*
 * Turns a byte stream into cells on a Screen, one byte at a time. A byte that may begin a command
 * is held, and each later byte joins it until the held bytes make a command, which then runs, or
 * prove to make none, in which case the first is drawn and the rest are read afresh. Drawing and
 * commands share the cursor, the pen and the flag for a wrap in waiting. The input is fed first,
 * then finished, and the screen is taken last.
 */
#include "screens/bbs_terminal.hpp"

#include <algorithm>

#include "converter/output_codes.hpp"

namespace ravlin::screens {

namespace {}  // namespace

void BbsTerminal::feed(std::span<const std::uint8_t> bytes) {
  for (const std::uint8_t byte : bytes) {
    if (screen_.overflowed()) return;
    take(byte);
  }
}

// Each turn draws one held byte, but the others may start a new command and be held again, hence
// the loop: 16 08 16 draws 16 and 08, holds the last 16, and a second turn draws it.
void BbsTerminal::finish() {
  while (pending_size_ > 0 && !screen_.overflowed()) release_first_held();
}

void BbsTerminal::take(std::uint8_t byte) {
  if (pending_size_ > 0) {
    // Four places are enough: by the fourth byte at the latest held() answers command or none, and
    // both empty the store or start it again.
    pending_[pending_size_++] = byte;
    switch (held()) {
      case Held::command:
        run_command();
        pending_size_ = 0;
        break;
      case Held::partial: break;
      case Held::none: release_first_held(); break;
    }
    return;
  }
  switch (byte) {
    case converter::code::video:
    case converter::code::repeat:
      pending_[0] = byte;
      pending_size_ = 1;
      break;
    case converter::code::carriage_return: move_to(screen_.cursor.row, 0); break;
    case converter::code::line_feed: move_to(screen_.cursor.row + 1, screen_.cursor.column); break;
    case converter::code::clear_screen: clear(); break;
    default: draw(byte); break;
  }
}

BbsTerminal::Held BbsTerminal::held() const {
  if (pending_[0] == converter::code::repeat)
    return pending_size_ == 3 ? Held::command : Held::partial;
  // The size is tested before pending_[1] is read, which may still be a byte of an earlier
  // command.
  if (pending_size_ == 1) return Held::partial;
  switch (pending_[1]) {
    case converter::code::set_attribute:
      if (pending_size_ >= 3 && pending_[2] != converter::code::attribute_lead) return Held::none;
      return pending_size_ == 4 ? Held::command : Held::partial;
    case converter::code::go_to: return pending_size_ == 4 ? Held::command : Held::partial;
    case converter::code::blink:
    case converter::code::cursor_up:
    case converter::code::cursor_down:
    case converter::code::cursor_left:
    case converter::code::cursor_right:
    case converter::code::code_7: return Held::command;
    default: return Held::none;
  }
}

// The bytes held make no command: the first is a literal, and the rest are
// looked at again, since one of them may start a command of its own.
void BbsTerminal::release_first_held() {
  // Copied out first, since take() below may write to pending_ again.
  const std::array<std::uint8_t, 4> held_bytes = pending_;
  const std::size_t held_size = pending_size_;
  pending_size_ = 0;
  draw(held_bytes[0]);
  for (std::size_t i = 1; i < held_size; ++i) take(held_bytes[i]);
}

void BbsTerminal::run_command() {
  if (pending_[0] == converter::code::repeat) {
    draw_run(pending_[1], pending_[2]);
    return;
  }
  const Position at = screen_.cursor;
  switch (pending_[1]) {
    case converter::code::set_attribute: set_attribute(pending_[3]); break;
    case converter::code::blink: pen_.blink = true; break;
    case converter::code::cursor_up: move_to(at.row == 0 ? 0 : at.row - 1, at.column); break;
    case converter::code::cursor_down: move_to(at.row + 1, at.column); break;
    case converter::code::cursor_left: move_to(at.row, at.column == 0 ? 0 : at.column - 1); break;
    case converter::code::cursor_right:
      move_to(at.row, std::min(at.column + 1, Screen::width - 1));
      break;
    case converter::code::go_to: {
      // Counted from 1; 0 counts as 1, a column past the screen as its last.
      const std::size_t row = std::max<std::size_t>(pending_[2], 1) - 1;
      // Row byte 0 and column byte 200 give row 0 and column 79.
      const std::size_t column = std::clamp<std::size_t>(pending_[3], 1, Screen::width) - 1;
      move_to(row, column);
      break;
    }
    default: break;  // code 7 changes nothing, not even a wrap in waiting
  }
}

void BbsTerminal::draw(std::uint8_t character) {
  Position& at = screen_.cursor;
  // The last column goes through draw_run(), which sets the wrap in waiting; elsewhere a single
  // cell is written.
  if (wrap_pending_ || at.column + 1 == Screen::width) {
    draw_run(character, 1);
    return;
  }
  Cell& cell = screen_.at(at.row, at.column++);
  cell = pen_;
  cell.character = character;
}

// count literals, a row's part at a time.
void BbsTerminal::draw_run(std::uint8_t character, std::size_t count) {
  const Cell cell{character, pen_.foreground, pen_.background, pen_.blink};
  Position& at = screen_.cursor;
  // From column 78, a count of 5 fills columns 78 and 79, wraps, then fills 0 to 2 and leaves the
  // cursor at 3. A run ending exactly at the edge adds no row.
  while (count > 0) {
    if (wrap_pending_) {
      wrap_pending_ = false;
      at = {screen_.reach(at.row + 1), 0};
      if (screen_.overflowed()) return;
    }
    const std::size_t part = std::min(count, Screen::width - at.column);
    Cell* const first = &screen_.at(at.row, at.column);
    std::fill(first, first + part, cell);
    count -= part;
    at.column += part;
    if (at.column == Screen::width) {
      at.column = Screen::width - 1;  // waits there for the next literal
      wrap_pending_ = true;
    }
  }
}

// The column must be below Screen::width already, as it is stored unchecked; the row may be any,
// and the cursor takes the one reach() returns.
void BbsTerminal::move_to(std::size_t row, std::size_t column) {
  wrap_pending_ = false;
  screen_.cursor = {screen_.reach(row), column};
}

void BbsTerminal::clear() {
  screen_.fill_rows(0, screen_.rows(), {' ', pen_.foreground, pen_.background, false});
  move_to(0, 0);
}

// 0x9E gives foreground 14 and background 1. Blink has to be set after the colours, since this
// turns it off.
void BbsTerminal::set_attribute(std::uint8_t attribute) {
  pen_.foreground = attribute & 0x0F;  // colour and intensity
  pen_.background = (attribute >> 4) & 0x07;
  pen_.blink = false;  // bit 7 shows nothing
}

Screen draw_bbs(std::span<const std::uint8_t> bytes) {
  BbsTerminal terminal;
  terminal.feed(bytes);
  terminal.finish();
  return terminal.take_screen();
}

}  // namespace ravlin::screens
