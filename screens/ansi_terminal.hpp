// What an ANSI terminal shows for a GBS or .ans file, on the same Screen
// that a BBS file is drawn on, for comparing the two. The terminal is
// libvterm on 80 columns, fed the input in UTF-8, each byte drawn with a
// glyph of code page 437 as a character one column wide that stands for
// that byte, with the conventions of BBS screens:
// - ESC [ 2 J clears the screen and also homes the cursor;
// - ESC [ s and ESC [ u save and restore the cursor position (libvterm
//   would take ESC [ s as setting margins);
// - 0x1A ends the input (what follows is a file's trailer, not screen);
// - 0x00 is ignored, as terminals do;
// - BEL, BS, TAB, LF, CR and ESC are controls; every other byte, the other
//   control bytes and 0x7F included, is drawn as its glyph, as on a PC
//   text screen.
// The screen has as many rows as the cursor has been on: it grows
// downwards as the BBS screen does, so that nothing scrolls off and a
// goto to row 50 reaches row 50. A clear blanks those rows in the current
// colours; rows reached later start blank on black. As on the BBS side,
// once the cursor goes below Screen::max_rows nothing more is drawn.
//
// What libvterm mishandles is handled before it sees it:
// - ESC [ b (repeat the last glyph) with no glyph drawn yet draws nothing
//   (libvterm would loop for ever);
// - a control sequence keeps its first 16 numbers, each at most 65535
//   (libvterm writes past its 16);
// - ESC P $ q, a request for a setting, asks for nothing (libvterm formats
//   some answers from memory it should not read);
// - ESC # 8 fills the rows the screen has with E, as a clear does;
// - ESC [ J, ESC [ 1 J and ESC [ 2 J erase here, in the rows they must
//   (libvterm would also go over every row it has, for each of them);
// - a sequence longer than 2048 bytes is dropped, its controls obeyed.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "screens/bbs_terminal.hpp"

namespace ravlin::screens {

class AnsiTerminal {
 public:
  AnsiTerminal();
  ~AnsiTerminal();
  AnsiTerminal(const AnsiTerminal&) = delete;
  AnsiTerminal& operator=(const AnsiTerminal&) = delete;
  AnsiTerminal(AnsiTerminal&&) = delete;
  AnsiTerminal& operator=(AnsiTerminal&&) = delete;

  // The input in pieces of any size; bytes after 0x1A are ignored.
  void feed(std::span<const std::uint8_t> bytes);
  // The input has ended; an escape sequence cut off by its end does nothing.
  void finish();

  bool ended() const;  // 0x1A has been met
  const Screen& screen() const;
  Screen take_screen();

 private:
  struct Emulator;
  std::unique_ptr<Emulator> emulator_;
};

// The screen an ANSI terminal shows for a whole input.
Screen draw_ansi(std::span<const std::uint8_t> bytes);

}  // namespace ravlin::screens
