// Generated art files hold what real art files hold, in the share of files
// measured on real art: each file's bytes are read back with a parser of
// their own, which must find exactly the features the generator says the
// file holds, and over 1,275 files each feature's share must come near the
// measured one.
#include "real_art.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ravlin::testing {
namespace {

using real_art::Feature;
using real_art::Features;

constexpr std::size_t sauce_size = 128;

struct Sequence {
  bool private_mode = false;  // ESC [ ?
  std::vector<unsigned> numbers;
  char letter = 0;
};

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// At text[at] an ESC [: reads the sequence and moves at past it.
Sequence read_sequence(std::string_view text, std::size_t& at) {
  Sequence sequence;
  at += 2;
  if (at < text.size() && text[at] == '?') {
    sequence.private_mode = true;
    ++at;
  }
  while (at < text.size() && (is_digit(text[at]) || text[at] == ';')) {
    if (text[at] == ';') {
      ++at;
      continue;
    }
    unsigned value = 0;
    for (; at < text.size() && is_digit(text[at]); ++at) value = value * 10 + (text[at] - '0');
    sequence.numbers.push_back(value);
  }
  if (at < text.size()) sequence.letter = text[at++];
  return sequence;
}

// What a parser finds in one file.
struct Found {
  Features features;
  bool blink_kept = false;  // an SGR without 5, 0 or 25 while blink is on
  bool blinking = false;
  std::set<std::string> strange;  // sequences no feature accounts for
};

// The numbers of an SGR sequence without the colours of 38 and 48, which it
// notes.
std::vector<unsigned> plain_numbers(const std::vector<unsigned>& numbers, Found& found) {
  std::vector<unsigned> plain;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const unsigned n = numbers[i];
    if ((n == 38 || n == 48) && i + 1 < numbers.size()) {
      const bool indexed = numbers[i + 1] == 5;
      found.features.set(indexed ? Feature::colour_256 : Feature::colour_rgb, true);
      i += indexed ? 2 : 4;
    } else {
      plain.push_back(n);
    }
  }
  return plain;
}

bool holds(const std::vector<unsigned>& numbers, unsigned n) {
  return std::ranges::find(numbers, n) != numbers.end();
}

void read_sgr(const std::vector<unsigned>& numbers, Found& found) {
  if (numbers.size() > 4) found.features.set(Feature::long_sgr, true);
  const std::vector<unsigned> plain = plain_numbers(numbers, found);
  if (holds(plain, 1) && holds(plain, 30)) found.features.set(Feature::bold_black, true);
  if (holds(plain, 5)) found.features.set(Feature::blink, true);
  if (std::ranges::any_of(plain, [](unsigned n) { return (n >= 90 && n <= 97) || n >= 100; })) {
    found.features.set(Feature::bright_colours, true);
  }
  const bool blink_named =
      numbers.empty() || holds(plain, 0) || holds(plain, 5) || holds(plain, 25);
  if (found.blinking && !blink_named) found.blink_kept = true;
  bool blinking = found.blinking && !numbers.empty();  // ESC [ m resets
  for (const unsigned n : plain) blinking = n == 5 || (blinking && n != 0 && n != 25);
  found.blinking = blinking;
}

void read_mode(const Sequence& s, Found& found) {
  const bool seven = s.numbers == std::vector<unsigned>{7};
  if (s.private_mode && s.numbers == std::vector<unsigned>{33}) {
    found.features.set(Feature::blink_mode, true);
  } else if (seven && s.letter == 'h') {
    found.features.set(s.private_mode ? Feature::wrap_on : Feature::mode_7, true);
  } else {
    found.strange.insert(std::string(1, s.letter));
  }
}

void read(const Sequence& s, Found& found) {
  const std::string_view letter(&s.letter, 1);
  if (letter.find_first_of("ABCD") == 0) {
    found.features.set(Feature::cursor_moves, true);
  } else if (letter.find_first_of("Hf") == 0) {
    found.features.set(Feature::go_to, true);
  } else if (letter.find_first_of("JK") == 0) {
    found.features.set(Feature::clears, true);
  } else if (letter.find_first_of("su") == 0) {
    found.features.set(Feature::save_restore, true);
  } else if (s.letter == 't') {
    found.features.set(Feature::true_colour, true);
  } else if (s.letter == 'm') {
    read_sgr(s.numbers, found);
  } else if (s.letter == 'h' || s.letter == 'l') {
    read_mode(s, found);
  } else {
    found.strange.insert(std::string(1, s.letter));
  }
}

// The screen is all up to a 0x1A that a SAUCE record follows.
std::string_view read_sauce(std::string_view file, Found& found) {
  if (file.size() <= sauce_size || file.substr(file.size() - sauce_size, 7) != "SAUCE00" ||
      file[file.size() - sauce_size - 1] != '\x1A') {
    return file;
  }
  found.features.set(Feature::sauce, true);
  const auto flags = static_cast<std::uint8_t>(file[file.size() - sauce_size + 105]);
  found.features.set(Feature::bright_backgrounds, (flags & sauce_bright_backgrounds) != 0);
  return file.substr(0, file.size() - sauce_size - 1);
}

Found parse(std::string_view file) {
  Found found;
  const std::string_view screen = read_sauce(file, found);
  bool line_end = false;
  for (std::size_t at = 0; at < screen.size();) {
    const char c = screen[at];
    if (c == '\x1B' && at + 1 < screen.size() && screen[at + 1] == '[') {
      read(read_sequence(screen, at), found);
      continue;
    }
    if (c == '\0') found.features.set(Feature::nul_blanks, true);
    if (c == '\x0C' || c == '\x16' || c == '\x19')
      found.features.set(Feature::command_glyphs, true);
    if (c == '\t') found.features.set(Feature::tabs, true);
    if (c == '\x1A' || c == '\x1B') found.strange.insert(std::string(1, c));
    line_end = line_end || c == '\n';
    ++at;
  }
  found.features.set(Feature::long_lines, !line_end);
  return found;
}

struct GeneratedFile {
  std::string bytes;
  Features features;  // what the generator says it holds
};

// count files of the sizes real art files have, the largest cut to 8 KB
// to keep the test quick: which features a file holds does not depend on
// its size.
std::vector<GeneratedFile> generate(std::size_t count, std::uint64_t seed) {
  Random random(seed);
  std::vector<GeneratedFile> files(count);
  for (GeneratedFile& file : files) {
    const std::size_t size = std::min<std::size_t>(draw(art::file_sizes, random), 8'000);
    file.features = append_real_art_file(file.bytes, size, random);
  }
  return files;
}

TEST(RealArt, EachFileHoldsExactlyTheFeaturesItIsGiven) {
  const std::vector<GeneratedFile> files = generate(real_art::measured_files, 7);
  std::vector<std::size_t> wrong(std::size(real_art::feature_shares));
  for (std::size_t i = 0; i < files.size(); ++i) {
    const Found found = parse(files[i].bytes);
    for (std::size_t k = 0; k < wrong.size(); ++k) {
      const Feature feature = real_art::feature_shares[k].feature;
      wrong[k] += found.features[feature] != files[i].features[feature] ? 1 : 0;
    }
    EXPECT_EQ(found.blink_kept, files[i].features[Feature::blink]) << "file " << i;
    EXPECT_TRUE(found.strange.empty()) << "file " << i << ": " << *found.strange.begin();
  }
  for (std::size_t k = 0; k < wrong.size(); ++k) {
    EXPECT_EQ(wrong[k], 0) << "files wrong on " << real_art::feature_shares[k].name;
  }
}

// Counted in 1,275 real art files: files holding each feature, of the files
// (of those holding the feature named last, if any). The rare ones were not
// counted; the generator gives them to about one file in a hundred.
struct RealFigure {
  Feature feature;
  unsigned files;
  unsigned of;
  Feature within = Feature::none;
};
constexpr unsigned real_files = 1275;
constexpr RealFigure real_figures[] = {
    {Feature::cursor_moves, 1184, real_files},
    {Feature::bold_black, 1135, real_files},
    {Feature::sauce, 809, real_files},
    {Feature::bright_backgrounds, 505, 809, Feature::sauce},
    {Feature::blink, 345, real_files},
    {Feature::mode_7, 192, real_files},
    {Feature::blink_mode, 98, real_files},
    {Feature::nul_blanks, 59, real_files},
    {Feature::clears, 55, real_files},
    {Feature::true_colour, 41, real_files},
    {Feature::long_sgr, 20, real_files},
    {Feature::go_to, 9, real_files},
    {Feature::command_glyphs, 100, real_files},
    {Feature::tabs, 14, real_files},
    {Feature::long_lines, 800, real_files},  // nearly two in three
    {Feature::save_restore, 13, real_files},
    {Feature::wrap_on, 13, real_files},
    {Feature::colour_256, 13, real_files},
    {Feature::colour_rgb, 5, 20, Feature::long_sgr},
    {Feature::bright_colours, 13, real_files},
};

const char* name_of(Feature feature) {
  for (const real_art::FeatureShare& share : real_art::feature_shares) {
    if (share.feature == feature) return share.name;
  }
  return "?";
}

// Within three standard deviations of the real share, as
// counted by the parser.
TEST(RealArt, FeaturesHaveTheirShareOfFiles) {
  const std::vector<GeneratedFile> files = generate(real_files, 1);
  std::vector<Found> found;
  found.reserve(files.size());
  for (const GeneratedFile& file : files) found.push_back(parse(file.bytes));
  for (const RealFigure& figure : real_figures) {
    std::size_t holding = 0;
    std::size_t of = 0;
    for (const Found& f : found) {
      if (!f.features[figure.within]) continue;
      ++of;
      holding += f.features[figure.feature] ? 1 : 0;
    }
    const double target = static_cast<double>(figure.files) / figure.of;
    const double spread = std::sqrt(target * (1 - target) / static_cast<double>(of));
    EXPECT_NEAR(static_cast<double>(holding) / static_cast<double>(of), target, 3 * spread)
        << name_of(figure.feature) << ": " << holding << " of " << of;
  }
  EXPECT_EQ(std::size(real_figures), real_art::feature_count) << "a feature without its figure";
}

TEST(RealArt, FilesFollowOneAnotherToTheSizeAsked) {
  Random random(4);
  std::string bytes;
  append_real_art_files(bytes, std::size_t{1} << 20, random);
  EXPECT_GE(bytes.size(), std::size_t{1} << 20);
  EXPECT_LT(bytes.size(), (std::size_t{1} << 20) + 4'000);
  Random again(4);
  std::string same;
  append_real_art_files(same, std::size_t{1} << 20, again);
  EXPECT_EQ(same, bytes);
}

}  // namespace
}  // namespace ravlin::testing
