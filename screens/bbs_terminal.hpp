// The BBS terminal: draws a BBS byte stream on a Screen.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "screens/screen.hpp"

namespace ravlin::screens {

// Draws a BBS byte stream. Literal bytes go to the cursor in the current
// colours and advance it; after column 80 the cursor waits there, and only
// the next literal goes on to column 1 of the next row (a CR, LF, clear or
// cursor command in between cancels that). The commands:
//   0D CR, 0A LF, 0C clear the screen in the current colours and home,
//   16 01 10 a  colours from the attribute byte, blink off,
//   16 02 blink on, 16 03/04/05/06 up/down/left/right one (up stops at
//   row 1, left and right at columns 1 and 80, down adds a row),
//   16 07 nothing, 16 08 r c to row r and column c from 1 (0 counts as 1,
//   a column past 80 as 80, a row below the screen adds rows up to it),
//   19 c n  the byte c drawn n times as literals.
// Every other byte is a literal, so 16 followed by a byte that makes no
// command is drawn as it is and scanning goes on with that byte. The input
// may come in pieces of any size; a command cut off by the end of the
// input is drawn as literals by finish(). Once something goes below the
// screen's last row, the rest of the input is not drawn.
class BbsTerminal {
 public:
  void feed(std::span<const std::uint8_t> bytes);
  void finish();

  const Screen& screen() const { return screen_; }
  Screen take_screen() { return std::move(screen_); }
  bool wrap_pending() const { return wrap_pending_; }

 private:
  // What the bytes held in pending_ make.
  enum class Held { command, partial, none };

  void take(std::uint8_t byte);
  Held held() const;
  void release_first_held();
  void run_command();
  void draw(std::uint8_t character);
  void draw_run(std::uint8_t character, std::size_t count);
  void move_to(std::size_t row, std::size_t column);
  void clear();
  void set_attribute(std::uint8_t attribute);

  Screen screen_;
  Cell pen_;  // the colours literals are drawn in; its character unused
  bool wrap_pending_ = false;
  std::array<std::uint8_t, 4> pending_{};  // a command begun, not yet complete
  std::size_t pending_size_ = 0;
};

// The screen a whole BBS file draws.
Screen draw_bbs(std::span<const std::uint8_t> bytes);

}  // namespace ravlin::screens
