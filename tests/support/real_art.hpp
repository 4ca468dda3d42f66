// Whole art files as published, with what real art files hold beyond the
// edition art of generated_screens.hpp: each file decides once which
// features it holds, with the share of files holding each in a collection
// of 1,275 real art files (counted with a parser), so that a collection of
// generated files holds each feature in about the same share of its files:
//
//   cursor moves (A B C D)                          1,184 files
//   bold and black foreground in one SGR, either
//     order (ESC[1;30m, ESC[30;1m)                  1,135
//   a SAUCE record after 0x1A                         809, of them 505 with
//                                                         bright backgrounds
//   blink (SGR 5), kept on by later SGR sequences     345
//     without a 5, as ANSI terminals keep it
//   ESC[7h                                            192
//   ESC[?33h or ESC[?33l                               98
//   0x00 as a blank cell                               59
//   clears: ESC[2J, a few ESC[J, ESC[1J, ESC[K         55
//   ESC[...t (24-bit colour, ESC[1;r;g;bt)             41
//   SGR of more than four numbers                      20
//   goto (ESC[r;cH, ESC[H)                              9
//   0x0C, 0x16 or 0x19 drawn as glyphs                100
//   TAB                                                14
//   whole screens without a line end                  800 (nearly two real
//                                                         files in three have
//                                                         a line of a read or
//                                                         longer)
//
// and rarely, not counted, about one file in a hundred each: ESC[s and
// ESC[u, ESC[?7h, SGR 38;5;n and 48;5;n, SGR 90-97 and 100-107, and in a
// quarter of the files with long SGR sequences 38;2;r;g;b. A file that holds
// a feature holds it at least once, wherever in the file; one that does not
// never does. Otherwise the art is that of generated_screens.hpp: its lines,
// spans, runs and SGR forms. Unlike the edition art it is not made to
// convert in an edition.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "generated_screens.hpp"
#include "sauce_record.hpp"

namespace ravlin::testing {

namespace real_art {

enum class Feature : unsigned {
  cursor_moves,
  bold_black,
  sauce,
  bright_backgrounds,
  blink,
  mode_7,
  blink_mode,
  nul_blanks,
  clears,
  true_colour,
  long_sgr,
  go_to,
  command_glyphs,
  tabs,
  long_lines,
  save_restore,
  wrap_on,
  colour_256,
  colour_rgb,
  bright_colours,
  none,  // no feature: what a form or command needs when it needs none
};
inline constexpr std::size_t feature_count = static_cast<std::size_t>(Feature::none);

// files of the of files hold the feature; a feature within another is drawn
// only for files holding that one, and comes after it in the table.
struct FeatureShare {
  Feature feature;
  const char* name;
  unsigned files;
  unsigned of;
  Feature within = Feature::none;
};

inline constexpr unsigned measured_files = 1275;
inline constexpr unsigned rarely = 13;  // about one file in a hundred

inline constexpr FeatureShare feature_shares[] = {
    {Feature::cursor_moves, "cursor moves", 1184, measured_files},
    {Feature::bold_black, "bold and black foreground in one SGR", 1135, measured_files},
    {Feature::sauce, "a SAUCE record", 809, measured_files},
    {Feature::bright_backgrounds, "SAUCE asking for bright backgrounds", 505, 809, Feature::sauce},
    {Feature::blink, "blink", 345, measured_files},
    {Feature::mode_7, "ESC[7h", 192, measured_files},
    {Feature::blink_mode, "ESC[?33h or l", 98, measured_files},
    {Feature::nul_blanks, "0x00 as a blank", 59, measured_files},
    {Feature::clears, "clears", 55, measured_files},
    {Feature::true_colour, "ESC[...t", 41, measured_files},
    {Feature::long_sgr, "SGR of more than four numbers", 20, measured_files},
    {Feature::go_to, "goto", 9, measured_files},
    {Feature::command_glyphs, "0x0C, 0x16 or 0x19 as glyphs", 100, measured_files},
    {Feature::tabs, "TAB", 14, measured_files},
    {Feature::long_lines, "no line end", 800, measured_files},
    {Feature::save_restore, "ESC[s, ESC[u", rarely, measured_files},
    {Feature::wrap_on, "ESC[?7h", rarely, measured_files},
    {Feature::colour_256, "SGR 38;5 or 48;5", rarely, measured_files},
    {Feature::colour_rgb, "SGR 38;2", 5, 20, Feature::long_sgr},
    {Feature::bright_colours, "SGR 90-97 or 100-107", rarely, measured_files},
};

// The features one file holds.
class Features {
 public:
  bool operator[](Feature feature) const {
    return feature == Feature::none || held_[static_cast<std::size_t>(feature)];
  }
  void set(Feature feature, bool held) { held_[static_cast<std::size_t>(feature)] = held; }

 private:
  std::array<bool, feature_count> held_{};
};

inline Features draw_features(Random& random) {
  Features features;
  for (const FeatureShare& share : feature_shares) {
    const bool drawn = random.between(1, share.of) <= share.files;
    features.set(share.feature, drawn && features[share.within]);
  }
  return features;
}

// The escape sequences of a line, by weight (ten-thousandths, as in
// art::commands), and the feature a file needs to use each.
enum class Command { sgr, right, up, save, restore, go_to, left, down, clear, true_colour };
struct CommandUse {
  Command command;
  unsigned weight;
  Feature needs;
};
inline constexpr CommandUse commands[] = {{Command::sgr, 8400, Feature::none},
                                          {Command::right, 1000, Feature::cursor_moves},
                                          {Command::up, 400, Feature::cursor_moves},
                                          {Command::save, 130, Feature::save_restore},
                                          {Command::restore, 25, Feature::save_restore},
                                          {Command::go_to, 20, Feature::go_to},
                                          {Command::left, 10, Feature::cursor_moves},
                                          {Command::down, 10, Feature::cursor_moves},
                                          {Command::clear, 5, Feature::clears},
                                          {Command::true_colour, 150, Feature::true_colour}};

// SGR forms: those of art::sgr_forms, a few more, and the feature each needs.
// Letters stand for numbers: F a foreground (30-37), B a background
// (40-47), f and b their bright forms (90-97, 100-107), X and Y 38;5;n and
// 48;5;n, R 38;2;r;g;b. A 1 and an F never make a 30 in a file without
// bold black.
struct SgrForm {
  const char* form;
  unsigned weight;
  Feature needs;
};
inline constexpr SgrForm sgr_forms[] = {
    {"0", 85, Feature::none},          {"0;1", 25, Feature::none},
    {"0;F", 50, Feature::none},        {"0;1;F", 30, Feature::none},
    {"0;F;B", 20, Feature::none},      {"0;1;F;B", 20, Feature::none},
    {"0;5;F;B", 5, Feature::blink},    {"7", 5, Feature::none},
    {"0;7", 5, Feature::none},         {"F", 285, Feature::none},
    {"1;F", 150, Feature::none},       {"F;1", 20, Feature::none},
    {"B", 130, Feature::none},         {"F;B", 50, Feature::none},
    {"1;F;B", 25, Feature::none},      {"1", 40, Feature::none},
    {"5;B", 15, Feature::blink},       {"1;5;F;B", 5, Feature::blink},
    {"", 10, Feature::none},           {"0;22;F;B;1", 10, Feature::long_sgr},
    {"X", 20, Feature::colour_256},    {"Y", 10, Feature::colour_256},
    {"R", 20, Feature::colour_rgb},    {"f", 20, Feature::bright_colours},
    {"b", 10, Feature::bright_colours}};

template <typename T, std::size_t N>
const T& pick_allowed(const T (&items)[N], const Features& features, Random& random) {
  unsigned total = 0;
  for (const T& item : items) total += features[item.needs] ? item.weight : 0;
  unsigned left = random.between(0, total - 1);
  for (const T& item : items) {
    if (!features[item.needs]) continue;
    if (left < item.weight) return item;
    left -= item.weight;
  }
  return items[0];
}

inline void append_sgr_form(std::string& out, std::string_view form, const Features& features,
                            Random& random) {
  const bool bold = form == "1" || form.starts_with("1;") ||
                    form.find(";1;") != std::string_view::npos || form.ends_with(";1");
  const unsigned lowest_foreground = bold && !features[Feature::bold_black] ? 31 : 30;
  out += "\x1B[";
  for (const char c : form) {
    switch (c) {
      case 'F': art::append_number(out, random.between(lowest_foreground, 37)); break;
      case 'B': art::append_number(out, random.between(40, 47)); break;
      case 'f': art::append_number(out, random.between(90, 97)); break;
      case 'b': art::append_number(out, random.between(100, 107)); break;
      case 'X': out += "38;5;" + std::to_string(random.between(0, 255)); break;
      case 'Y': out += "48;5;" + std::to_string(random.between(0, 255)); break;
      case 'R': {
        const unsigned blue = random.between(0, 255);
        const unsigned green = random.between(0, 255);
        const unsigned red = random.between(0, 255);
        out += "38;2;" + std::to_string(red) + ';' + std::to_string(green) + ';' +
               std::to_string(blue);
        break;
      }
      default: out += c; break;
    }
  }
  out += 'm';
}

// ESC [ 0 or 1 ; r ; g ; b t, as art editors write a 24-bit colour.
inline void append_true_colour(std::string& out, Random& random) {
  out += "\x1B[" + std::to_string(random.between(0, 1));
  for (int i = 0; i < 3; ++i) out += ';' + std::to_string(random.between(0, 255));
  out += 't';
}

inline void append_clear(std::string& out, Random& random) {
  static constexpr std::pair<const char*, unsigned> clears[] = {
      {"\x1B[2J", 85}, {"\x1B[J", 5}, {"\x1B[1J", 5}, {"\x1B[K", 5}};
  out += art::pick_weighted(clears, random);
}

inline void append_command(std::string& out, Command command, const Features& features,
                           Random& random) {
  switch (command) {
    case Command::sgr:
      append_sgr_form(out, pick_allowed(sgr_forms, features, random).form, features, random);
      break;
    case Command::right: art::append_command(out, art::Command::right, random); break;
    case Command::up: art::append_command(out, art::Command::up, random); break;
    case Command::left: art::append_command(out, art::Command::left, random); break;
    case Command::down: art::append_command(out, art::Command::down, random); break;
    case Command::save: out += "\x1B[s"; break;
    case Command::restore: out += "\x1B[u"; break;
    case Command::go_to: art::append_command(out, art::Command::go_to, random); break;
    case Command::clear: append_clear(out, random); break;
    case Command::true_colour: append_true_colour(out, random); break;
  }
}

inline constexpr unsigned char command_glyphs[] = {0x0C, 0x16, 0x19};

// The bytes of a span from `from` on, as a file with these features has
// them: now and then a blank as 0x00, a glyph that is a command byte, a TAB.
inline void season_span(std::string& out, std::size_t from, const Features& features,
                        Random& random) {
  for (std::size_t i = from; i < out.size(); ++i) {
    if (out[i] == ' ' && features[Feature::nul_blanks] && random.between(0, 3) == 0) {
      out[i] = '\0';
    } else if (features[Feature::command_glyphs] && random.between(0, 299) == 0) {
      out[i] = static_cast<char>(art::pick(command_glyphs, random));
    } else if (features[Feature::tabs] && random.between(0, 499) == 0) {
      out[i] = '\t';
    }
  }
}

inline void append_span(std::string& out, bool text, const Features& features, Random& random) {
  const std::size_t from = out.size();
  art::append_span(out,
                   text ? art::pick_weighted(art::text_spans, random)
                        : art::pick_weighted(art::art_spans, random),
                   random);
  season_span(out, from, features, random);
}

inline std::string a_few_glyphs(Random& random) {
  std::string glyphs;
  for (unsigned i = random.between(1, 4); i > 0; --i) glyphs += art::art_byte(random);
  return glyphs;
}

// One occurrence of a feature drawn in the art's flow, for a file that holds
// it; empty for the features that are not.
inline std::string feature_piece(Feature feature, Random& random) {
  const auto foreground = [&random] { return std::to_string(random.between(30, 37)); };
  const auto background = [&random] { return std::to_string(random.between(40, 47)); };
  switch (feature) {
    case Feature::cursor_moves: return "\x1B[" + std::to_string(random.between(1, 40)) + 'C';
    case Feature::bold_black: {
      const std::string glyphs = a_few_glyphs(random);
      return (random.between(0, 1) == 0 ? "\x1B[1;30m" : "\x1B[30;1m") + glyphs;
    }
    case Feature::blink:  // a later sequence without a 5 keeps the blink
    {
      const std::string after = a_few_glyphs(random);
      const std::string ink = foreground();
      const std::string glyphs = a_few_glyphs(random);
      const std::string paper = background();
      return "\x1B[5;" + paper + 'm' + glyphs + "\x1B[" + ink + 'm' + after;
    }
    case Feature::nul_blanks: return std::string(random.between(1, 8), '\0');
    case Feature::clears: return "\x1B[2J";
    case Feature::long_sgr: {
      const std::string glyphs = a_few_glyphs(random);
      const std::string paper = background();
      const std::string ink = foreground();
      return "\x1B[0;22;27;" + ink + ';' + paper + 'm' + glyphs;
    }
    case Feature::go_to: {
      const unsigned column = random.between(1, 80);
      const unsigned row = random.between(1, 25);
      return "\x1B[" + std::to_string(row) + ';' + std::to_string(column) + 'H';
    }
    case Feature::command_glyphs: return {static_cast<char>(art::pick(command_glyphs, random))};
    case Feature::tabs: return "\t" + a_few_glyphs(random);
    case Feature::save_restore: return "\x1B[s" + a_few_glyphs(random) + "\x1B[u";
    case Feature::colour_256: return "\x1B[38;5;" + std::to_string(random.between(0, 255)) + 'm';
    case Feature::colour_rgb: {
      const unsigned blue = random.between(0, 255);
      const unsigned red = random.between(0, 255);
      return "\x1B[38;2;" + std::to_string(red) + ";0;" + std::to_string(blue) + 'm';
    }
    case Feature::bright_colours: return "\x1B[" + std::to_string(random.between(90, 97)) + 'm';
    case Feature::true_colour: {
      std::string piece;
      append_true_colour(piece, random);
      return piece;
    }
    default: return {};
  }
}

// What a file holding these features starts with: colours reset, then the
// modes it sets, then now and then a clear.
inline std::string file_start(const Features& features, Random& random) {
  std::string start = "\x1B[0m";
  if (features[Feature::wrap_on]) start += "\x1B[?7h";
  if (features[Feature::mode_7]) start += "\x1B[7h";
  if (features[Feature::blink_mode]) start += random.between(0, 1) == 0 ? "\x1B[?33h" : "\x1B[?33l";
  if (features[Feature::clears] && random.between(0, 1) == 0) start += "\x1B[2J";
  return start;
}

// A piece to be drawn once the screen holds at least `at` bytes.
struct Placed {
  std::size_t at;
  std::string piece;
};

inline std::vector<Placed> place_feature_pieces(const Features& features, std::size_t size,
                                                Random& random) {
  std::vector<Placed> placed;
  for (const FeatureShare& share : feature_shares) {
    if (!features[share.feature]) continue;
    std::string piece = feature_piece(share.feature, random);
    if (!piece.empty()) placed.push_back({random.between(0, static_cast<unsigned>(size)), piece});
  }
  std::ranges::sort(placed, {}, &Placed::at);
  return placed;
}

// One line of art: the placed pieces that are due, then sequences each
// followed by the bytes it colours or moves over; CR LF unless the file
// has no line ends.
inline void append_line(std::string& out, std::string line, const Features& features,
                        Random& random) {
  const std::size_t length = draw(art::line_lengths, random);
  const bool text = random.between(1, art::text_line_every) == 1;
  while (line.size() + 2 < length) {
    const Command command = pick_allowed(commands, features, random).command;
    append_command(line, command, features, random);
    if (command != Command::save) append_span(line, text, features, random);
  }
  out += line;
  if (!features[Feature::long_lines]) out += "\r\n";
}

}  // namespace real_art

// The screen of an art file holding these features, until out has grown by
// at least size bytes.
inline void append_real_art_screen(std::string& out, std::size_t size,
                                   const real_art::Features& features, Random& random) {
  const std::size_t begin = out.size();
  std::vector<real_art::Placed> due = real_art::place_feature_pieces(features, size, random);
  auto next = due.begin();
  std::string start = real_art::file_start(features, random);
  do {
    for (; next != due.end() && next->at <= out.size() - begin; ++next) start += next->piece;
    real_art::append_line(out, std::move(start), features, random);
    start.clear();
  } while (out.size() - begin < size);
  for (; next != due.end(); ++next) out += next->piece;
}

// One art file as published: its features drawn, its screen of at least
// size bytes and, if it holds one, 0x1A and a SAUCE record. Returns the
// features it holds.
inline real_art::Features append_real_art_file(std::string& out, std::size_t size, Random& random) {
  const real_art::Features features = real_art::draw_features(random);
  append_real_art_screen(out, size, features, random);
  if (features[real_art::Feature::sauce]) {
    const bool bright = features[real_art::Feature::bright_backgrounds];
    const Bytes record = sauce_record(0, bright ? sauce_bright_backgrounds : 0);
    out += '\x1A';
    out.append(record.begin(), record.end());
  }
  return features;
}

// Art files of the sizes real art files have, one after the other, as a
// collection concatenated, until out has grown by at least size bytes.
inline void append_real_art_files(std::string& out, std::size_t size, Random& random) {
  const std::size_t end = out.size() + size;
  while (out.size() < end) {
    const std::size_t file = draw(art::file_sizes, random);
    append_real_art_file(out, std::min(file, end - out.size()), random);
  }
}

}  // namespace ravlin::testing
