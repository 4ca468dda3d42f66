// Fuzzer bytes made into an ANSI screen built of the pieces a faithful
// translation covers, for a differential fuzz target: a byte picks the next
// piece and the byte or two after it its numbers, so that every mutation of
// the input stays a well-formed screen instead of mostly noise:
//
//   cursor moves ESC[n A B C D (count none, 0, small or up to 255), ESC[r;cH
//   and f (none, row only, ;col, both; 0 and past 80 included), ESC[n J and
//   K (none, 0, 1, 2), ESC[s and u, SGR of one to six values from 0 1 5 6 7
//   22 25 27 30-37 39 40-47 49 90-97 100-107, 38;5;n, 48;5;n, 38;2;r;g;b and
//   48;2;r;g;b, ESC[m, ESC[?7l and ESC[?7h; sequences that change nothing
//   (ESC[7h, ESC[?33h, ESC[?33l, ESC[a;b;c;dt); CR, LF, CR LF, BS, TAB, BEL,
//   0x00; 0x0C, 0x16 and 0x19; CP437 glyphs one at a time, a few at a time
//   and in runs of up to 1,025; now and then a 0x1A, after which the screen
//   has ended and the rest is ignored, or a SAUCE record (after a 0x1A or
//   not, its flags from the input), which ends the screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "hex.hpp"
#include "sauce_record.hpp"

namespace ravlin::testing {

namespace structured_ansi {

// The fuzzer's bytes one at a time; zeros once they run out.
class Choices {
 public:
  explicit Choices(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  bool empty() const { return at_ >= bytes_.size(); }
  unsigned next() { return at_ < bytes_.size() ? bytes_[at_++] : 0; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

inline void append(Bytes& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
}

inline void append_number(Bytes& out, unsigned value) {
  append(out, std::to_string(value));
}

// A byte drawn as a glyph: the byte chosen, unless it is one that pieces of
// their own give (a control, ESC, 0x00, 0x0C, 0x16, 0x19, 0x1A), then that
// byte with the high bit set (0x9B, 0x87, ...).
inline std::uint8_t glyph(unsigned choice) {
  static constexpr std::string_view own_pieces("\x00\x07\x08\x09\x0A\x0C\x0D\x16\x19\x1A\x1B", 11);
  const auto byte = static_cast<std::uint8_t>(choice);
  const bool own = own_pieces.find(static_cast<char>(byte)) != std::string_view::npos;
  return own ? static_cast<std::uint8_t>(byte | 0x80) : byte;
}

// ESC [ n letter with n left out, 0, from 1 to 9, or from 0 to 255.
inline void append_count(Bytes& out, unsigned form, Choices& choices) {
  switch (form & 3) {
    case 0: break;
    case 1: out.push_back('0'); break;
    case 2: append_number(out, 1 + choices.next() % 9); break;
    default: append_number(out, choices.next()); break;
  }
}

inline void append_move(Bytes& out, Choices& choices) {
  const unsigned choice = choices.next();
  append(out, "\x1B[");
  append_count(out, choice >> 2, choices);
  out.push_back(static_cast<std::uint8_t>("ABCD"[choice & 3]));
}

// ESC [ r ; c H or f: nothing, the row, ; and the column, or both; each
// from 0 to 255 (0 counts as 1, columns past 80 as 80).
inline void append_go_to(Bytes& out, Choices& choices) {
  const unsigned choice = choices.next();
  append(out, "\x1B[");
  const unsigned form = (choice >> 1) & 3;
  if (form == 1 || form == 3) append_number(out, choices.next());
  if (form >= 2) {
    out.push_back(';');
    append_number(out, choices.next());
  }
  out.push_back((choice & 1) != 0 ? 'f' : 'H');
}

inline void append_erase(Bytes& out, Choices& choices) {
  static constexpr const char* forms[] = {"", "0", "1", "2"};
  const unsigned choice = choices.next();
  append(out, "\x1B[");
  append(out, forms[choice & 3]);
  out.push_back((choice & 4) != 0 ? 'K' : 'J');
}

inline constexpr std::uint8_t sgr_values[] = {
    0,  1,  5,  6,  7,  22, 25, 27, 30, 31, 32, 33, 34, 35,  36,  37,  39,  40,  41,  42,  43,
    44, 45, 46, 47, 49, 90, 91, 92, 93, 94, 95, 96, 97, 100, 101, 102, 103, 104, 105, 106, 107};

// One SGR value: mostly a plain one, now and then 38 or 48 with 5;n or
// 2;r;g;b.
inline void append_sgr_value(Bytes& out, Choices& choices) {
  const unsigned choice = choices.next();
  if (choice < 240) {
    append_number(out, sgr_values[choice % std::size(sgr_values)]);
    return;
  }
  append(out, (choice & 1) != 0 ? "48;" : "38;");
  if ((choice & 2) != 0) {
    append(out, "5;");
    append_number(out, choices.next());
    return;
  }
  append(out, "2;");
  for (int i = 0; i < 3; ++i) {
    append_number(out, choices.next());
    if (i < 2) out.push_back(';');
  }
}

// ESC [ m, or one to six values.
inline void append_sgr(Bytes& out, Choices& choices) {
  const unsigned values = choices.next() % 7;
  append(out, "\x1B[");
  for (unsigned i = 0; i < values; ++i) {
    if (i > 0) out.push_back(';');
    append_sgr_value(out, choices);
  }
  out.push_back('m');
}

// Sequences that change nothing on the screen.
inline void append_unknown(Bytes& out, Choices& choices) {
  static constexpr const char* fixed[] = {"\x1B[7h", "\x1B[?33h", "\x1B[?33l"};
  const unsigned choice = choices.next();
  if (choice % 4 < 3) {
    append(out, fixed[choice % 4]);
    return;
  }
  append(out, "\x1B[");
  for (int i = 0; i < 4; ++i) {
    if (i > 0) out.push_back(';');
    append_number(out, choices.next());
  }
  out.push_back('t');
}

inline void append_control(Bytes& out, Choices& choices) {
  static constexpr const char* controls[] = {"\r", "\n", "\r\n", "\b", "\t", "\a"};
  append(out, controls[choices.next() % std::size(controls)]);
}

inline void append_command_glyph(Bytes& out, Choices& choices) {
  static constexpr std::uint8_t bytes[] = {0x0C, 0x16, 0x19};
  out.push_back(bytes[choices.next() % 3]);
}

inline void append_glyphs(Bytes& out, Choices& choices) {
  for (unsigned count = 1 + choices.next() % 16; count > 0 && !choices.empty(); --count) {
    out.push_back(glyph(choices.next()));
  }
}

inline void append_run(Bytes& out, Choices& choices) {
  const std::size_t length = 5 + std::size_t{4} * choices.next();
  out.insert(out.end(), length, glyph(choices.next()));
}

inline void append_sauce(Bytes& out, Choices& choices) {
  const unsigned choice = choices.next();
  if ((choice & 2) != 0) out.push_back(0x1A);
  const Bytes record = sauce_record(0, static_cast<std::uint8_t>(choice & 1));
  out.insert(out.end(), record.begin(), record.end());
}

// The pieces by weight: a piece byte picks one by its value, weights
// summing to 256.
enum class Piece {
  move,
  go_to,
  erase,
  save,
  restore,
  sgr,
  wrap_off,
  wrap_on,
  unknown,
  control,
  nul,
  command_glyph,
  glyph,
  glyphs,
  run,
  end_of_screen,
  sauce
};
struct PieceWeight {
  Piece piece;
  unsigned weight;
};
inline constexpr PieceWeight pieces[] = {
    {Piece::move, 36},   {Piece::go_to, 16},   {Piece::erase, 10},   {Piece::save, 4},
    {Piece::restore, 4}, {Piece::sgr, 48},     {Piece::wrap_off, 4}, {Piece::wrap_on, 4},
    {Piece::unknown, 6}, {Piece::control, 20}, {Piece::nul, 6},      {Piece::command_glyph, 8},
    {Piece::glyph, 40},  {Piece::glyphs, 30},  {Piece::run, 18},     {Piece::end_of_screen, 1},
    {Piece::sauce, 1}};

inline Piece piece_for(unsigned choice) {
  for (const PieceWeight& p : pieces) {
    if (choice < p.weight) return p.piece;
    choice -= p.weight;
  }
  return Piece::glyph;
}

// Appends the piece; false once the screen has ended for good.
inline bool append_piece(Bytes& out, Piece piece, Choices& choices) {
  switch (piece) {
    case Piece::move: append_move(out, choices); break;
    case Piece::go_to: append_go_to(out, choices); break;
    case Piece::erase: append_erase(out, choices); break;
    case Piece::save: append(out, "\x1B[s"); break;
    case Piece::restore: append(out, "\x1B[u"); break;
    case Piece::sgr: append_sgr(out, choices); break;
    case Piece::wrap_off: append(out, "\x1B[?7l"); break;
    case Piece::wrap_on: append(out, "\x1B[?7h"); break;
    case Piece::unknown: append_unknown(out, choices); break;
    case Piece::control: append_control(out, choices); break;
    case Piece::nul: out.push_back(0x00); break;
    case Piece::command_glyph: append_command_glyph(out, choices); break;
    case Piece::glyph: out.push_back(glyph(choices.next())); break;
    case Piece::glyphs: append_glyphs(out, choices); break;
    case Piece::run: append_run(out, choices); break;
    case Piece::end_of_screen: out.push_back(0x1A); break;
    case Piece::sauce: append_sauce(out, choices); return false;
  }
  return true;
}

}  // namespace structured_ansi

// The ANSI screen that the fuzzer's bytes choose, at most about max_size
// bytes: pieces until the bytes run out, the screen reaches max_size, or a
// SAUCE record ends it.
inline Bytes structured_ansi_screen(std::span<const std::uint8_t> fuzz_bytes,
                                    std::size_t max_size = std::size_t{64} << 10) {
  structured_ansi::Choices choices(fuzz_bytes);
  Bytes screen;
  while (!choices.empty() && screen.size() < max_size) {
    const structured_ansi::Piece piece = structured_ansi::piece_for(choices.next());
    if (!structured_ansi::append_piece(screen, piece, choices)) break;
  }
  return screen;
}

}  // namespace ravlin::testing
