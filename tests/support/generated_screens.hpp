// Deterministic screens shaped like published ANSI art, for measuring the
// converter. The same seed always gives the same bytes on every platform
// and with every compiler: a generator of our own, integer arithmetic only,
// and each draw in a statement of its own wherever two would share an
// expression (the order of a sum's operands or a call's arguments is the
// compiler's).
//
// The art follows figures measured on a collection of real art files
// (tests/generated_screens checks that it does): one escape sequence every
// 8.8 bytes; of the sequences 84% SGR, 10% cursor right (count median 17,
// mean 27, up to about 330), 4% cursor up, 1.3% cursor save and a few
// restore, goto, left, down and clear-screen; 26% of the SGR sequences hold
// a 0 or a 7; lines of 100 bytes on average; 9.7% of the bytes in runs of
// five or more equal bytes; a BBS file about 1.29 times the input. It draws
// with CP437 shades, blocks and box lines, blanks and a little text.
//
// Every screen converts without a parse error in the edition its ArtShape
// is made for: only commands that edition knows, at most four numbers a
// sequence, no 0x00 or 0x1A, and no line longer than one read, so that no
// read ends inside a sequence. Real files often do have longer lines (whole
// screens without a line end), which stop the conversion; these do not.
// Whole art files with what real art holds beyond this, SAUCE records,
// 0x00, modes and long lines among it, are real_art.hpp's.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ravlin::testing {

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

// A point of a cumulative distribution: share millionths of the values
// are at most value. A curve starts at share 0 with the smallest value and
// ends at share 1,000,000 with the largest.
struct CurvePoint {
  std::uint32_t share;
  std::uint64_t value;
};

inline constexpr std::uint32_t whole_share = 1'000'000;

// The value below which share millionths of the values lie, interpolated
// linearly between the points of the curve.
inline std::uint64_t value_at(std::span<const CurvePoint> curve, std::uint32_t share) {
  for (std::size_t i = 1; i < curve.size(); ++i) {
    const CurvePoint low = curve[i - 1];
    const CurvePoint high = curve[i];
    if (share <= high.share) {
      return low.value + (high.value - low.value) * (share - low.share) / (high.share - low.share);
    }
  }
  return curve.back().value;
}

inline std::uint64_t draw(std::span<const CurvePoint> curve, Random& random) {
  return value_at(curve, static_cast<std::uint32_t>(random.next() % whole_share));
}

// What the art must fit: its longest line, CR LF included, and whether it
// may save and restore the cursor.
struct ArtShape {
  std::size_t longest_line;
  bool save_restore;
};
// Every line within one read of edition 1.2 (1023 bytes).
inline constexpr ArtShape art_for_1_2{1022, true};
// Every line within one read of edition 1.1 (255 bytes), and no ESC [ s or
// ESC [ u, which that edition does not know.
inline constexpr ArtShape art_for_1_1{254, false};

namespace art {

// Sizes of real art files: median 15 KB, 90th percentile 74 KB, 99th
// percentile 470 KB, the largest about 2.7 MB; 39 KB on average.
inline constexpr CurvePoint file_sizes[] = {{0, 400},
                                            {100'000, 2'600},
                                            {250'000, 6'500},
                                            {500'000, 15'000},
                                            {750'000, 30'000},
                                            {900'000, 74'000},
                                            {950'000, 120'000},
                                            {975'000, 200'000},
                                            {990'000, 470'000},
                                            {995'000, 700'000},
                                            {999'000, 1'400'000},
                                            {999'600, 2'700'000},
                                            {whole_share, 2'800'000}};

// Bytes of a line, CR LF included (a cursor save may end it earlier).
inline constexpr CurvePoint line_lengths[] = {{0, 2},         {50'000, 11},       {200'000, 43},
                                              {500'000, 94},  {800'000, 145},     {950'000, 225},
                                              {990'000, 430}, {whole_share, 1000}};

// Counts of cursor-right moves: median 17, mean 27, up to 330.
inline constexpr CurvePoint right_counts[] = {{0, 1},         {100'000, 3},      {250'000, 8},
                                              {500'000, 18},  {750'000, 30},     {900'000, 55},
                                              {990'000, 140}, {whole_share, 330}};

// Counts of the other cursor moves: mostly one.
inline constexpr CurvePoint other_move_counts[] = {
    {0, 1}, {700'000, 1}, {950'000, 4}, {whole_share, 24}};

// Lengths of runs of equal bytes.
inline constexpr CurvePoint run_lengths[] = {
    {0, 5}, {500'000, 8}, {800'000, 13}, {950'000, 28}, {whole_share, 79}};

// The escape sequences of a line, by weight (ten-thousandths).
enum class Command { sgr, right, up, save, restore, go_to, left, down, clear };
inline constexpr std::pair<Command, unsigned> commands[] = {
    {Command::sgr, 8400}, {Command::right, 1000}, {Command::up, 400},
    {Command::save, 130}, {Command::restore, 25}, {Command::go_to, 20},
    {Command::left, 10},  {Command::down, 10},    {Command::clear, 5}};

// SGR parameters as art editors write them, by weight; "F" and "B" stand
// for a foreground (30-37) and a background (40-47). A quarter of them
// hold a 0 or a 7.
inline constexpr std::pair<const char*, unsigned> sgr_forms[] = {
    {"0", 85},      {"0;1", 25},   {"0;F", 50}, {"0;1;F", 30}, {"0;F;B", 20},  {"0;1;F;B", 20},
    {"0;5;F;B", 5}, {"7", 5},      {"0;7", 5},  {"F", 285},    {"1;F", 150},   {"B", 130},
    {"F;B", 50},    {"1;F;B", 25}, {"1", 40},   {"5;B", 15},   {"1;5;F;B", 5}, {"", 10}};

// Kinds of bytes between two sequences, by weight.
enum class Span { none, one_byte, few_bytes, word, words, run };
inline constexpr std::pair<Span, unsigned> art_spans[] = {
    {Span::none, 22}, {Span::one_byte, 33}, {Span::few_bytes, 27}, {Span::word, 6}, {Span::run, 7}};
// Lines of text (credits, menu entries) have words between the sequences.
inline constexpr std::pair<Span, unsigned> text_spans[] = {
    {Span::none, 10}, {Span::words, 85}, {Span::run, 5}};
// One line in this many is text.
inline constexpr unsigned text_line_every = 12;

// Bytes art draws with: shades and blocks most, then blanks, box lines,
// dots and punctuation.
inline constexpr unsigned char shades[] = {0xB0, 0xB1, 0xB2, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF};
inline constexpr unsigned char box_lines[] = {0xC4, 0xCD, 0xB3, 0xBA, 0xDA, 0xBF, 0xC0, 0xD9,
                                              0xC9, 0xBB, 0xC8, 0xBC, 0xC2, 0xC1, 0xC3, 0xB4};
inline constexpr unsigned char dots[] = {0xF9, 0xFA, 0xFE, 0x07};
inline constexpr unsigned char punctuation[] = {'.', ',', ':', '\'', '`', '_', '/', '\\', '(', ')'};
// What runs are made of.
inline constexpr unsigned char run_bytes[] = {0xDB, 0xB0, 0xB1, 0xB2, 0xDC, 0xDF, 0xC4, 0xCD, ' '};

template <typename T, std::size_t N>
T pick(const T (&items)[N], Random& random) {
  return items[random.between(0, N - 1)];
}

template <typename T, std::size_t N>
T pick_weighted(const std::pair<T, unsigned> (&items)[N], Random& random) {
  unsigned total = 0;
  for (const auto& item : items) total += item.second;
  unsigned left = random.between(0, total - 1);
  for (const auto& item : items) {
    if (left < item.second) return item.first;
    left -= item.second;
  }
  return items[N - 1].first;
}

inline char art_byte(Random& random) {
  const unsigned kind = random.between(0, 99);
  unsigned char byte = ' ';
  if (kind < 55) {
    byte = pick(shades, random);
  } else if (kind < 75) {
    byte = ' ';
  } else if (kind < 90) {
    byte = pick(box_lines, random);
  } else if (kind < 95) {
    byte = pick(dots, random);
  } else {
    byte = pick(punctuation, random);
  }
  return static_cast<char>(byte);
}

inline void append_word(std::string& out, Random& random) {
  const unsigned length = random.between(2, 9);
  const char first = random.between(0, 3) == 0 ? 'A' : 'a';
  for (unsigned i = 0; i < length; ++i) out += static_cast<char>(first + random.between(0, 25));
}

inline void append_number(std::string& out, std::uint64_t value) {
  out += std::to_string(value);
}

inline void append_sgr(std::string& out, Random& random) {
  out += "\x1B[";
  for (const char* c = pick_weighted(sgr_forms, random); *c != '\0'; ++c) {
    if (*c == 'F') {
      append_number(out, 30 + random.between(0, 7));
    } else if (*c == 'B') {
      append_number(out, 40 + random.between(0, 7));
    } else {
      out += *c;
    }
  }
  out += 'm';
}

// ESC [ count letter; a count of one is left out now and then, as editors do.
inline void append_move(std::string& out, std::uint64_t count, char letter, Random& random) {
  out += "\x1B[";
  if (count != 1 || random.between(0, 1) == 0) append_number(out, count);
  out += letter;
}

inline void append_command(std::string& out, Command command, Random& random) {
  switch (command) {
    case Command::sgr: append_sgr(out, random); break;
    case Command::right: append_move(out, draw(right_counts, random), 'C', random); break;
    case Command::up: append_move(out, draw(other_move_counts, random), 'A', random); break;
    case Command::left: append_move(out, draw(other_move_counts, random), 'D', random); break;
    case Command::down: append_move(out, draw(other_move_counts, random), 'B', random); break;
    case Command::save: out += "\x1B[s"; break;
    case Command::restore: out += "\x1B[u"; break;
    case Command::clear: out += "\x1B[2J"; break;
    case Command::go_to:
      if (random.between(0, 3) == 0) {
        out += "\x1B[H";
      } else {
        const unsigned column = random.between(1, 80);
        const unsigned row = random.between(1, 25);
        out += "\x1B[" + std::to_string(row) + ';' + std::to_string(column) + 'H';
      }
      break;
  }
}

inline void append_span(std::string& out, Span span, Random& random) {
  switch (span) {
    case Span::none: break;
    case Span::one_byte: out += art_byte(random); break;
    case Span::few_bytes:
      for (unsigned i = random.between(2, 4); i > 0; --i) out += art_byte(random);
      break;
    case Span::word: append_word(out, random); break;
    case Span::words:
      for (unsigned i = random.between(1, 3); i > 0; --i) {
        append_word(out, random);
        out += ' ';
      }
      break;
    case Span::run: {
      const auto byte = static_cast<char>(pick(run_bytes, random));
      out.append(draw(run_lengths, random), byte);
    } break;
  }
}

inline Command next_command(const ArtShape& shape, Random& random) {
  for (;;) {
    const Command command = pick_weighted(commands, random);
    const bool saves = command == Command::save || command == Command::restore;
    if (shape.save_restore || !saves) return command;
  }
}

}  // namespace art

// One line of art, CR LF included, beginning with start: sequences, each
// followed by the bytes it colours or moves over. A cursor save ends the
// line where it stands.
inline void append_art_line(std::string& out, const ArtShape& shape, Random& random,
                            std::string_view start = {}) {
  const std::size_t line_end = 2;  // CR LF
  const std::size_t length =
      std::min<std::size_t>(draw(art::line_lengths, random), shape.longest_line);
  const bool text = random.between(1, art::text_line_every) == 1;
  std::string line(start);
  std::string piece;
  while (line.size() + line_end < length) {
    piece.clear();
    const art::Command command = art::next_command(shape, random);
    art::append_command(piece, command, random);
    if (command != art::Command::save) {
      const art::Span span = text ? art::pick_weighted(art::text_spans, random)
                                  : art::pick_weighted(art::art_spans, random);
      art::append_span(piece, span, random);
    }
    if (line.size() + piece.size() + line_end > shape.longest_line) break;
    line += piece;
    if (command == art::Command::save) break;
  }
  out += line;
  out += "\r\n";
}

// One screen as an art file holds it: colours reset and the screen
// cleared, then lines until out has grown by at least size bytes.
inline void append_art_screen(std::string& out, std::size_t size, const ArtShape& shape,
                              Random& random) {
  const std::size_t end = out.size() + size;
  append_art_line(out, shape, random, "\x1B[0m\x1B[2J");
  while (out.size() < end) append_art_line(out, shape, random);
}

// Screens of the sizes real art files have, one after the other, like an
// art collection concatenated, until out has grown by at least size bytes.
inline void append_art_screens(std::string& out, std::size_t size, const ArtShape& shape,
                               Random& random) {
  const std::size_t end = out.size() + size;
  while (out.size() < end) {
    const std::size_t screen = draw(art::file_sizes, random);
    append_art_screen(out, std::min(screen, end - out.size()), shape, random);
  }
}

// Plain text: words and blanks in CR LF lines of 20 to 76 bytes, until out
// has grown by at least size bytes.
inline void append_plain_text(std::string& out, std::size_t size, Random& random) {
  const std::size_t end = out.size() + size;
  while (out.size() < end) {
    const std::size_t line_end = out.size() + random.between(20, 76);
    while (out.size() < line_end) {
      art::append_word(out, random);
      out += random.between(0, 9) == 0 ? ", " : " ";
    }
    out += "\r\n";
  }
}

// One file of a generated art collection: where it lies, below the
// collection's folder, and how many bytes of art it holds.
struct PlannedScreen {
  std::string path;
  std::size_t size;
};

namespace art {

inline std::string pack_tag(Random& random) {
  static constexpr char consonants[] = "bcdfghjklmnprstvwxz";
  static constexpr char vowels[] = "aeiouy";
  std::string tag;
  tag += consonants[random.between(0, sizeof consonants - 2)];
  tag += vowels[random.between(0, sizeof vowels - 2)];
  tag += consonants[random.between(0, sizeof consonants - 2)];
  return tag;
}

inline std::string two_digits(unsigned value) {
  return {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

// year/tag-yymm/, or year/best-of-yy/tag-yymm/ for a pack kept in a
// compilation; never the same folder twice.
inline std::string pack_folder(std::set<std::string>& taken, Random& random) {
  for (;;) {
    const unsigned year = random.between(92, 99);
    std::string folder = "19" + two_digits(year) + '/';
    if (random.between(0, 4) == 0) folder += "best-of-" + two_digits(year) + '/';
    const unsigned month = random.between(1, 12);
    folder += pack_tag(random) + '-' + two_digits(year) + two_digits(month) + '/';
    if (taken.insert(folder).second) return folder;
  }
}

// Tag, subject and number as eight-letter names are made: VOLOGO07.ANS,
// vomenu12.ans, now and then a .GBS.
inline std::string screen_name(const std::string& tag, unsigned number, bool capitals,
                               Random& random) {
  static constexpr const char* subjects[] = {"logo", "menu", "intr", "news", "main", "bull",
                                             "join", "vote", "file", "door", "user", "info"};
  std::string name = tag.substr(0, 2) + pick(subjects, random) + two_digits(number);
  if (capitals) {
    for (char& c : name) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
  }
  if (random.between(0, 9) == 0) return name + ".GBS";
  return name + (capitals ? ".ANS" : ".ans");
}

}  // namespace art

// count files in art packs of 8 to 40, with sizes spread as real art
// files are (the sizes at evenly spaced shares of the curve, in random
// order), and names as art packs have them.
inline std::vector<PlannedScreen> plan_art_collection(std::size_t count, Random& random) {
  // File i takes the size at the middle of the i-th of count equal shares.
  const std::uint64_t halves = std::uint64_t{2} * count;
  std::vector<std::size_t> sizes;
  for (std::uint64_t i = 0; i < count; ++i) {
    const auto share = static_cast<std::uint32_t>((2 * i + 1) * whole_share / halves);
    sizes.push_back(value_at(art::file_sizes, share));
  }
  for (std::size_t i = sizes.size(); i > 1; --i) std::swap(sizes[i - 1], sizes[random.next() % i]);

  std::vector<PlannedScreen> plan;
  std::set<std::string> folders;
  while (plan.size() < count) {
    const std::string folder = art::pack_folder(folders, random);
    const std::string tag = folder.substr(folder.rfind('/', folder.size() - 2) + 1, 3);
    const bool capitals = random.between(0, 2) != 0;
    const std::size_t files = std::min<std::size_t>(random.between(8, 40), count - plan.size());
    for (unsigned number = 0; number < files; ++number) {
      const std::size_t size = sizes[plan.size()];
      plan.push_back({folder + art::screen_name(tag, number, capitals, random), size});
    }
  }
  return plan;
}

}  // namespace ravlin::testing
