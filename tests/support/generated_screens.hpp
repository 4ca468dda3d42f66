// Deterministic screens for measuring the converter: plain text, colour
// art and overlong lines, built from a fixed seed so that every run of a
// benchmark or of compare.sh sees the same bytes. Every screen converts
// without a parse error: only known commands, at most four parameters,
// and never a 0x00 or 0x1A.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ravlin::bench {

// xorshift64*: small, fast and the same on every platform.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed | 1) {}
  std::uint64_t next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1DULL;
  }
  // A number from low to high, both included.
  unsigned between(unsigned low, unsigned high) {
    return low + static_cast<unsigned>(next() % (high - low + 1));
  }

 private:
  std::uint64_t state_;
};

enum class ScreenKind { plain_text, colour_art, long_lines };

namespace detail {

inline void append_word(std::string& out, Random& random) {
  const unsigned length = random.between(1, 9);
  for (unsigned i = 0; i < length; ++i) out += static_cast<char>('a' + random.between(0, 25));
}

inline void append_text(std::string& out, Random& random, std::size_t width) {
  const std::size_t end = out.size() + width;
  while (out.size() < end) {
    append_word(out, random);
    out += random.between(0, 9) == 0 ? ", " : " ";
  }
}

// ESC [ a ; b ; c m with one to three colour parameters.
inline void append_sgr(std::string& out, Random& random) {
  static constexpr const char* firsts[] = {"0", "1", "5", "0;1", "1;5"};
  out += "\x1B[";
  out += firsts[random.between(0, 4)];
  out += ';';
  out += std::to_string(30 + random.between(0, 7));
  if (random.between(0, 1) == 0) out += ';' + std::to_string(40 + random.between(0, 7));
  out += 'm';
}

constexpr char shades[] = {'\xDB', '\xB0', '\xB1', '\xB2', '\xDC', '\xDF'};

// Blocks and blanks, no escape sequence.
inline void append_shading(std::string& out, Random& random) {
  switch (random.between(0, 3)) {
    case 0: out.append(random.between(1, 40), ' '); break;
    case 1: append_word(out, random); break;
    default: out.append(random.between(1, 12), shades[random.between(0, 5)]); break;
  }
}

inline void append_art_piece(std::string& out, Random& random) {
  switch (random.between(0, 9)) {
    case 0:
    case 1: append_sgr(out, random); break;
    case 2: out += "\x1B[" + std::to_string(random.between(1, 40)) + 'C'; break;
    case 3: out.append(random.between(5, 40), ' '); break;  // long run of blanks
    case 4: out.append(random.between(1, 4), ' '); break;
    case 5:
    case 6:
    case 7: out.append(random.between(1, 12), shades[random.between(0, 5)]); break;
    case 8: append_word(out, random); break;
    default: out.append(random.between(3, 9), shades[random.between(0, 1)]); break;
  }
}

}  // namespace detail

// Appends screens of the kind until out has grown by at least size bytes.
inline void append_screens(std::string& out, ScreenKind kind, std::size_t size, Random& random) {
  const std::size_t end = out.size() + size;
  while (out.size() < end) {
    switch (kind) {
      case ScreenKind::plain_text: detail::append_text(out, random, random.between(20, 76)); break;
      case ScreenKind::colour_art: {
        const std::size_t line_end = out.size() + random.between(60, 160);
        while (out.size() < line_end) detail::append_art_piece(out, random);
        break;
      }
      case ScreenKind::long_lines: {
        // A sequence cut by the end of a read does not convert, so these
        // lines hold none.
        const std::size_t line_end = out.size() + random.between(1500, 6000);
        while (out.size() < line_end) {
          if (random.between(0, 2) == 0) {
            detail::append_text(out, random, 30);
          } else {
            detail::append_shading(out, random);
          }
        }
        break;
      }
    }
    out += "\r\n";
  }
}

// One screen of the mix that compare.sh converts: a clear-screen and home,
// then mostly colour art, some text, now and then an overlong line.
inline void append_mixed_screen(std::string& out, std::size_t size, Random& random) {
  out += "\x1B[2J\x1B[1;1H";
  const std::size_t end = out.size() + size;
  while (out.size() < end) {
    const unsigned pick = random.between(0, 9);
    const ScreenKind kind = pick < 6   ? ScreenKind::colour_art
                            : pick < 9 ? ScreenKind::plain_text
                                       : ScreenKind::long_lines;
    append_screens(out, kind, random.between(200, 2000), random);
  }
}

}  // namespace ravlin::bench
