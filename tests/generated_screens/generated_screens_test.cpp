// The generated art has the figures measured on real art files, measured
// here on its bytes the same way, and converts without a parse error in the
// edition it is made for. Not a timing: what the benchmarks convert must be
// what they say it is.
#include "generated_screens.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <numeric>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "converter/converter.hpp"
#include "editions/parse_failure.hpp"
#include "editions/profiles.hpp"
#include "in_memory.hpp"

namespace ravlin::testing {
namespace {

// Exactly 4 MiB, 4,194,304 bytes, is asked for. The shares below are measured over a sample of
// this size, and the hashes in EditionPresetsKeepTheirBytes hold for it alone, so changing it
// means new hashes.
constexpr std::size_t sample_size = std::size_t{4} << 20;

// A new Random on each call makes the bytes depend on the shape and the seed alone, not on which
// tests ran before. The default seed is part of what the pinned hashes cover.
std::string art_sample(const ArtShape& shape, std::uint64_t seed = 11) {
  Random random(seed);
  std::string bytes;
  append_art_screens(bytes, sample_size, shape, random);
  return bytes;
}

// What was counted in real art, counted again.
struct Figures {
  std::size_t bytes = 0;
  std::size_t lines = 0;         // line feeds
  std::size_t longest_line = 0;  // line feed included
  std::size_t sequences = 0;     // ESC [ parameters letter
  // Raised together with sequences, so the counts in here add up to it.
  std::map<char, std::size_t> letters;
  std::size_t sgr_holding_0_or_7 = 0;
  std::size_t most_numbers = 0;   // in one sequence
  std::size_t bytes_in_runs = 0;  // of five or more equal bytes
  std::size_t ends_of_read = 0;   // 0x00
  std::size_t ends_of_input = 0;  // 0x1A
  // One entry for each cursor right, in the order met; one without a number is entered as 1.
  std::vector<unsigned> right_counts;

  // Looks up with find, so asking for a letter adds no entry to letters. An absent letter returns
  // before the division, which also keeps a sample without sequences from dividing by zero.
  double share(char letter) const {
    const auto found = letters.find(letter);
    return found == letters.end()
               ? 0.0
               : static_cast<double>(found->second) / static_cast<double>(sequences);
  }
};

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// At bytes[at] an ESC [: counts the sequence and returns where it ends.
std::size_t count_sequence(const std::string& bytes, std::size_t at, Figures& figures) {
  std::vector<unsigned> numbers;
  std::size_t i = at + 2;
  // A semicolon only separates, so an empty parameter leaves no number: "1;;31" gives {1, 31}, two
  // numbers and not three.
  while (i < bytes.size() && (is_digit(bytes[i]) || bytes[i] == ';')) {
    if (bytes[i] == ';') {
      ++i;
      continue;
    }
    unsigned value = 0;
    for (; i < bytes.size() && is_digit(bytes[i]); ++i) value = value * 10 + (bytes[i] - '0');
    numbers.push_back(value);
  }
  // The bytes ended before a letter came. The cut sequence is not counted, and returning the size
  // ends the loop in measure.
  if (i == bytes.size()) return i;
  const char letter = bytes[i];
  ++figures.sequences;
  ++figures.letters[letter];
  figures.most_numbers = std::max(figures.most_numbers, numbers.size());
  // A sequence counts once however many of its numbers match: "0;7;31" adds one. An SGR without
  // numbers is not counted here, although it resets too.
  if (letter == 'm' && std::ranges::any_of(numbers, [](unsigned n) { return n == 0 || n == 7; })) {
    ++figures.sgr_holding_0_or_7;
  }
  // Without a number the cursor moves by one, so 1 is what goes into the median and the mean.
  if (letter == 'C') figures.right_counts.push_back(numbers.empty() ? 1 : numbers[0]);
  return i + 1;
}

// Takes each longest stretch of equal bytes whole: six equal bytes add 6, four add nothing. It
// works on the raw bytes, those inside escape sequences included. Starting again at end means no
// byte is counted twice.
std::size_t bytes_in_runs(const std::string& bytes) {
  std::size_t total = 0;
  for (std::size_t start = 0; start < bytes.size();) {
    std::size_t end = start + 1;
    while (end < bytes.size() && bytes[end] == bytes[start]) ++end;
    if (end - start >= 5) total += end - start;
    start = end;
  }
  return total;
}

Figures measure(const std::string& bytes) {
  Figures figures;
  figures.bytes = bytes.size();
  figures.bytes_in_runs = bytes_in_runs(bytes);
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    const char c = bytes[i];
    if (c == '\x1B' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      i = count_sequence(bytes, i, figures);
      // i is already past the letter; falling through to the ++i below would skip the byte after
      // the sequence.
      continue;
    }
    if (c == '\n') {
      ++figures.lines;
      // With line_start at 0 and the line feed at index 79 the line is 80 bytes, its escape
      // sequences included. Bytes after the last line feed belong to no line here.
      figures.longest_line = std::max(figures.longest_line, i + 1 - line_start);
      line_start = i + 1;
    }
    if (c == '\0') ++figures.ends_of_read;
    if (c == '\x1A') ++figures.ends_of_input;
    ++i;
  }
  return figures;
}

// Takes its own copy because it sorts. With an even count it gives the upper of the two middle
// values: {1, 2, 3, 4} gives 3.
double median(std::vector<unsigned> values) {
  std::ranges::sort(values);
  return values.empty() ? 0.0 : values[values.size() / 2];
}

// The 64-bit starting value sets the type the sum is kept in; a plain 0 would add up in int.
double mean(const std::vector<unsigned>& values) {
  return values.empty() ? 0.0
                        : static_cast<double>(
                              std::accumulate(values.begin(), values.end(), std::uint64_t{0})) /
                              static_cast<double>(values.size());
}

struct Converted {
  std::size_t output = 0;
  std::string error;  // the console message and the sequence, if conversion stopped
};

// Converts bytes the way the programs do, in pieces of 128 KiB.
Converted convert(const converter::EditionProfile& profile, const std::string& bytes) {
  constexpr std::size_t piece = std::size_t{128} << 10;
  const Feeding feeding = pieces_of(piece, converter::ByteSink::default_capacity);
  CountingDrain drain;
  InMemoryConversion conversion(profile, drain, feeding);
  Converted converted;
  try {
    conversion.run({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  } catch (const converter::ParseError& error) {
    // Kept as text so that a test comparing it with "" prints why and where conversion stopped.
    // Other exceptions are not caught and fail the test themselves.
    converted.error = ravlin::editions::parse_failure_line(error) + " at " + error.sequence();
  }
  // Read after the try block, so it is also set, to what had been written by then, when conversion
  // stopped early.
  converted.output = drain.written;
  return converted;
}

struct Figure {
  const char* name;
  double measured;
  double real_art;
  double tolerance;
};

void expect_figures(const std::vector<Figure>& figures) {
  for (const Figure& figure : figures) {
    // EXPECT_NEAR does not end the test, so one run names every figure that is off, not just the
    // first.
    EXPECT_NEAR(figure.measured, figure.real_art, figure.tolerance) << figure.name;
  }
}

// Both are converted before dividing; in integers 84 / 100 would be 0.
double ratio(std::size_t part, std::size_t whole) {
  return static_cast<double>(part) / static_cast<double>(whole);
}

TEST(GeneratedArt, HasTheFiguresOfRealArt) {
  const std::string bytes = art_sample(art_for_1_2);
  const Figures f = measure(bytes);
  const Converted converted = convert(editions::edition_1_2, bytes);
  // Stops here on a failed conversion, since output over input means nothing for art converted
  // only in part.
  ASSERT_EQ(converted.error, "");
  const double few = f.share('u') + f.share('H') + f.share('D') + f.share('B') + f.share('J');
  expect_figures({
      {"bytes per escape sequence", ratio(f.bytes, f.sequences), 8.8, 0.3},
      {"share of SGR (m)", f.share('m'), 0.84, 0.01},
      {"share of cursor right (C)", f.share('C'), 0.10, 0.008},
      {"share of cursor up (A)", f.share('A'), 0.04, 0.004},
      {"share of cursor save (s)", f.share('s'), 0.013, 0.002},
      {"share of u, H, D, B and J together", few, 0.007, 0.003},
      {"share of SGR holding 0 or 7", ratio(f.sgr_holding_0_or_7, f.letters.at('m')), 0.26, 0.02},
      {"cursor-right count, median", median(f.right_counts), 17, 2},
      {"cursor-right count, mean", mean(f.right_counts), 27, 2},
      {"cursor-right count, largest", static_cast<double>(std::ranges::max(f.right_counts)), 320,
       20},
      {"mean line, bytes", ratio(f.bytes, f.lines), 100, 5},
      {"share of bytes in runs of five or more", ratio(f.bytes_in_runs, f.bytes), 0.097, 0.008},
      {"BBS output over input, edition 1.2", ratio(converted.output, f.bytes), 1.29, 0.03},
  });
  // The five rare letters share one figure above, which could still come out right with one of
  // them missing, so each must also occur at least once.
  for (const char letter : {'u', 'H', 'D', 'B', 'J'}) EXPECT_GT(f.share(letter), 0) << letter;
  for (const auto& [letter, count] : f.letters) {
    EXPECT_NE(std::string_view("mCAsuHDBJ").find(letter), std::string_view::npos)
        << "a command real art does not use: " << letter;
  }
}

// Edition 1.1 reads 255 bytes at a time and knows no cursor save: its art
// keeps the other figures.
TEST(GeneratedArt, OneOneArtKeepsTheFiguresWithoutCursorSave) {
  const std::string bytes = art_sample(art_for_1_1);
  const Figures f = measure(bytes);
  const Converted converted = convert(editions::edition_1_1, bytes);
  ASSERT_EQ(converted.error, "");
  // Can be compared exactly: share returns 0.0 for a letter that never occurred.
  EXPECT_EQ(f.share('s') + f.share('u'), 0);
  expect_figures({
      {"bytes per escape sequence", ratio(f.bytes, f.sequences), 8.8, 0.4},
      {"share of SGR (m)", f.share('m'), 0.85, 0.01},
      {"share of cursor right (C)", f.share('C'), 0.10, 0.008},
      {"share of cursor up (A)", f.share('A'), 0.04, 0.004},
      {"share of SGR holding 0 or 7", ratio(f.sgr_holding_0_or_7, f.letters.at('m')), 0.26, 0.02},
      {"cursor-right count, median", median(f.right_counts), 17, 2},
      {"cursor-right count, mean", mean(f.right_counts), 27, 2},
      {"mean line, bytes", ratio(f.bytes, f.lines), 100, 8},
      {"share of bytes in runs of five or more", ratio(f.bytes_in_runs, f.bytes), 0.097, 0.01},
      {"BBS output over input, edition 1.1", ratio(converted.output, f.bytes), 1.29, 0.05},
  });
}

// What makes the art convert to the end: no stray 0x00 or 0x1A, no fifth
// number, no line longer than a read.
TEST(GeneratedArt, KeepsWithinWhatEachEditionConverts) {
  const struct {
    const char* edition;
    ArtShape shape;
    std::size_t read;
  } cases[] = {{"1.2", art_for_1_2, 1023}, {"1.1", art_for_1_1, 255}};
  for (const auto& c : cases) {
    // Another seed than the default, so the limits are checked on other bytes than the figures
    // are.
    const Figures f = measure(art_sample(c.shape, 23));
    EXPECT_EQ(f.ends_of_read, 0) << c.edition;
    EXPECT_EQ(f.ends_of_input, 0) << c.edition;
    EXPECT_LE(f.most_numbers, 4) << c.edition;
    EXPECT_LT(f.longest_line, c.read) << c.edition;
    // In whole numbers the bounds are 767 and 191, so the longest line must have 768 to 1022 bytes
    // for 1.2 and 192 to 254 for 1.1. Without this check, art of short lines alone would pass.
    EXPECT_GT(f.longest_line, c.read * 3 / 4) << c.edition << ": long lines are there too";
  }
}

// 64-bit FNV-1a: exclusive or first, then multiply, wrapping at 64 bits. The cast matters where
// char is signed: a byte from 0x80 up would otherwise be widened with its sign and change the
// upper bits of the hash.
std::uint64_t fnv1a(const std::string& bytes) {
  std::uint64_t hash = 0xCBF29CE484222325ULL;
  for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3ULL;
  return hash;
}

// The edition benchmarks' figures, and the tests that convert this art in
// its edition, are of these bytes: the presets keep them.
TEST(GeneratedArt, EditionPresetsKeepTheirBytes) {
  // Any change to the bytes fails here, even one that leaves every figure within its tolerance.
  EXPECT_EQ(fnv1a(art_sample(art_for_1_2)), 0x875ADF5F0BA26E50ULL);
  EXPECT_EQ(fnv1a(art_sample(art_for_1_1)), 0xDE4C797FBFDC5BF5ULL);
}

TEST(GeneratedArt, TheSameSeedGivesTheSameBytes) {
  EXPECT_EQ(art_sample(art_for_1_2, 5), art_sample(art_for_1_2, 5));
  // Rules out a generator that ignores its seed, which the line above would accept.
  EXPECT_NE(art_sample(art_for_1_2, 5), art_sample(art_for_1_2, 6));
}

TEST(GeneratedArt, PlainTextConvertsToItself) {
  Random random(3);
  std::string text;
  append_plain_text(text, 1 << 20, random);
  const Figures f = measure(text);
  EXPECT_EQ(f.sequences, 0);
  EXPECT_EQ(f.bytes_in_runs, 0);
  // Compares lengths: the drain gives a count of bytes written, not the bytes.
  EXPECT_EQ(convert(editions::edition_1_2, text).output, text.size());
}

// The size below which share of the sizes lie.
double size_at(std::vector<std::size_t> sizes, double share) {
  // The index is cut to a whole number: of 1300 sizes, share 0.5 gives 649.5 and so index 649,
  // 0.99 gives 1286, and 1.0 gives 1299, the largest. There must be at least one size, or size() -
  // 1 wraps around.
  std::ranges::sort(sizes);
  return static_cast<double>(
      sizes[static_cast<std::size_t>(share * static_cast<double>(sizes.size() - 1))]);
}

TEST(ArtCollection, FileSizesFollowRealArt) {
  Random random(1);
  const std::vector<PlannedScreen> plan = plan_art_collection(1300, random);
  ASSERT_EQ(plan.size(), 1300);
  std::vector<std::size_t> sizes;
  sizes.reserve(plan.size());
  for (const PlannedScreen& screen : plan) sizes.push_back(screen.size);
  // Starting from 0.0 makes the sum a double, as the divisions below need.
  const double total = std::accumulate(sizes.begin(), sizes.end(), 0.0);
  // KB and MB are powers of ten here, 1,000 and 1,000,000 bytes, unlike the sample sizes above.
  expect_figures({
      {"median, KB", size_at(sizes, 0.5) / 1e3, 15, 1},
      {"90th percentile, KB", size_at(sizes, 0.9) / 1e3, 74, 5},
      {"99th percentile, KB", size_at(sizes, 0.99) / 1e3, 470, 40},
      {"largest, MB", size_at(sizes, 1.0) / 1e6, 2.7, 0.1},
      {"all, MB", total / 1e6, 50, 5},
  });
}

bool is_name_byte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || is_digit(c) ||
         std::string_view("/-.").find(c) != std::string_view::npos;
}

TEST(ArtCollection, NamesAreUniqueInNestedPacks) {
  Random random(1);
  const std::vector<PlannedScreen> plan = plan_art_collection(1300, random);
  std::set<std::string> paths;
  std::map<std::string, std::size_t> extensions;
  std::size_t nested = 0;
  for (const PlannedScreen& screen : plan) {
    // insert gives false in second when the path is already in the set. Paths that differ only in
    // case count as different.
    EXPECT_TRUE(paths.insert(screen.path).second) << screen.path;
    EXPECT_TRUE(std::ranges::all_of(screen.path, is_name_byte)) << screen.path;
    // The key keeps the dot and the case, so ".ANS" and ".ans" are counted apart.
    ++extensions[screen.path.substr(screen.path.rfind('.'))];
    // Three slashes mean at least three directories above the file, as in "a/b/c/d.ANS".
    if (std::ranges::count(screen.path, '/') >= 3) ++nested;
  }
  // Has to come before the lookups below: operator[] adds a missing extension with count 0, which
  // would raise the size.
  EXPECT_EQ(extensions.size(), 3);
  EXPECT_GT(extensions[".ANS"], extensions[".GBS"]);
  EXPECT_GT(extensions[".ans"], extensions[".GBS"]);
  EXPECT_GT(extensions[".GBS"], 0);
  EXPECT_GT(nested, 0) << "packs inside compilations";
  // A new generator with the same seed, because the first has already been drawn from.
  Random again(1);
  EXPECT_EQ(plan_art_collection(1300, again).back().path, plan.back().path);
}

}  // namespace
}  // namespace ravlin::testing
