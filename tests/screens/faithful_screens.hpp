// Generated ANSI screens that use only what the converter translates
// faithfully, in both editions: text (code page 437 glyphs, control-byte
// pictures among them), CR LF, runs, cursor moves, gotos, clears, and SGR
// sequences that start from a reset (0, then bold, a foreground, a
// background or blink, at most four numbers). Every line is shorter than
// a read of either edition, so no sequence is cut by the end of a read.
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "hex.hpp"

namespace ravlin::testing {

class FaithfulScreens {
 public:
  explicit FaithfulScreens(std::uint32_t seed) : random_(seed) {}

  Bytes next() {
    Bytes screen;
    if (pick(2) == 0) append(screen, "\x1B[2J");
    const unsigned lines = 1 + pick(40);
    for (unsigned i = 0; i < lines; ++i) append_line(screen);
    return screen;
  }

 private:
  unsigned pick(unsigned count) { return static_cast<unsigned>(random_() % count); }

  static void append(Bytes& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
  }

  // A byte both terminals draw as its glyph: not a control of the ANSI
  // side (BEL, BS, TAB, LF, CR, ESC), not one the converter stops at
  // (0x00, 0x1A) and not one that starts a BBS command (0x0C, 0x16, 0x19).
  std::uint8_t glyph() {
    for (;;) {
      const auto byte = static_cast<std::uint8_t>(pick(3) == 0 ? 0x80 + pick(128) : pick(128));
      switch (byte) {
        case 0x00:
        case 0x07:
        case 0x08:
        case 0x09:
        case 0x0A:
        case 0x0C:
        case 0x0D:
        case 0x16:
        case 0x19:
        case 0x1A:
        case 0x1B: continue;
        default: return byte;
      }
    }
  }

  void append_sgr(Bytes& out) {
    // Bold before the foreground: bold after a black one turns it white.
    std::string numbers = "0";
    unsigned more = 0;
    const bool bold = pick(3) == 0;
    const unsigned foreground = pick(9);  // 8: none
    const unsigned background = pick(9);
    bool blink = pick(6) == 0;
    // Blinking black on black (30, and 40 or no background after the
    // reset) writes no attribute at all, and the one before stays.
    if (blink && !bold && foreground == 0 && (background == 0 || background == 8)) blink = false;
    if (bold && more++ < 3) numbers += ";1";
    if (foreground < 8 && more++ < 3) numbers += ";" + std::to_string(30 + foreground);
    if (background < 8 && more++ < 3) numbers += ";" + std::to_string(40 + background);
    if (blink && more++ < 3) numbers += ";5";
    append(out, "\x1B[" + numbers + "m");
  }

  void append_piece(Bytes& out) {
    switch (pick(12)) {
      case 0:
      case 1: append_sgr(out); break;
      case 2: append(out, "\x1B[" + std::to_string(pick(90)) + "C"); break;
      case 3: append(out, "\x1B[" + std::to_string(pick(20)) + "D"); break;
      case 4: append(out, "\x1B[" + std::to_string(pick(10)) + (pick(2) == 0 ? "A" : "B")); break;
      case 5:
        append(out, "\x1B[" + std::to_string(1 + pick(60)) + ";" + std::to_string(1 + pick(90)) +
                        (pick(2) == 0 ? "H" : "f"));
        break;
      case 6:
        append(out, pick(4) == 0 ? "\x1B[H" : "\x1B[" + std::to_string(1 + pick(30)) + "H");
        break;
      case 7: out.insert(out.end(), 5 + pick(120), glyph()); break;  // a run
      case 8:
        if (pick(8) == 0) append(out, "\x1B[2J");
        break;
      default:
        for (unsigned i = 1 + pick(12); i > 0; --i) out.push_back(glyph());
        break;
    }
  }

  // Up to the CR LF at most 250 bytes, within a read of edition 1.1.
  void append_line(Bytes& out) {
    const std::size_t length = pick(230);
    Bytes line;
    while (line.size() < length) {
      Bytes piece;
      append_piece(piece);
      if (line.size() + piece.size() > 250) break;
      line.insert(line.end(), piece.begin(), piece.end());
    }
    out.insert(out.end(), line.begin(), line.end());
    append(out, "\r\n");
  }

  std::mt19937 random_;
};

}  // namespace ravlin::testing
