// A small BBS screen for the tests of ravlin view, and what it shows: a box
// in colours, blink on and off, a goto, shades and blocks, a control byte
// and 0x00 among them, blanks on blue at the end of a row, and a full row of
// 80 whose next byte wraps to the row below.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "hex.hpp"

namespace ravlin::testing {

inline Bytes box_screen() {
  return from_hex(
      "0C 16 01 10 9B C9 19 CD 0A BB 0D 0A"                                 // ╔══...╗
      " BA 16 01 10 9E 20 4D 41 49 4E 20 4D 45 4E 55 16 01 10 9B BA 0D 0A"  // ║ MAIN MENU║
      " C8 19 CD 0A BC 0D 0A"                                               // ╚══...╝
      " 16 01 10 84 16 02 47 6F 21 16 01 10 87 20 31"                       // Go! 1
      " 16 08 06 05 16 01 10 82 B0 B1 B2 DB 01 00 42 0D 0A"                 // row 6, column 5
      " 16 01 10 97 20 20 20 0D 0A"                                         // blanks on blue
      " 16 01 10 8F 19 DB 50 41");                                          // 80 blocks, A
}

// The same screen as an original draws it with ANSI sequences, which
// converts to a BBS file that shows the same (a blank where the BBS screen
// has its 0x00).
inline Bytes box_original() {
  const auto text = [](std::string_view part) { return Bytes(part.begin(), part.end()); };
  Bytes ansi = text("\x1b[2J\x1b[1;36;44m\xC9");
  ansi.insert(ansi.end(), 10, 0xCD);
  const Bytes middle = text("\xBB\r\n\xBA\x1b[33m MAIN MENU\x1b[36m\xBA\r\n\xC8");
  ansi.insert(ansi.end(), middle.begin(), middle.end());
  ansi.insert(ansi.end(), 10, 0xCD);
  const Bytes rest = text(
      "\xBC\r\n\x1b[0;5;31mGo!\x1b[0;37m 1\x1b[6;5H\x1b[32m\xB0\xB1\xB2\xDB\x01 B\r\n"
      "\x1b[37;44m   \r\n\x1b[1;37;40m");
  ansi.insert(ansi.end(), rest.begin(), rest.end());
  ansi.insert(ansi.end(), 80, 0xDB);
  ansi.push_back('A');
  return ansi;
}

inline std::string repeat(std::size_t count, const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += text;
  return out;
}

// The box's rows as a person reads them on the terminal, without colours
// and without the blanks at the ends of rows.
inline std::vector<std::string> box_text() {
  return {"╔" + repeat(10, "═") + "╗",
          "║ MAIN MENU║",
          "╚" + repeat(10, "═") + "╝",
          "Go! 1",
          "",
          "    ░▒▓█☺ B",
          "",
          repeat(80, "█"),
          "A"};
}

}  // namespace ravlin::testing
