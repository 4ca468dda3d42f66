// Converting on several threads must give what one Converter gives: the
// same bytes, console text, end-of-input state and read count. Segments are
// kept small here, so that every kind of input meets many segment ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cases.hpp"
#include "convert.hpp"
#include "parallel_converter.hpp"
#include "profiles.hpp"
#include "screen_mix.hpp"

namespace ravlin::testing {
namespace {

Conversion convert_in_parallel(const EditionProfile& profile, const Bytes& input,
                               const ParallelOptions& options) {
  MemoryDrain drain;
  ByteSink sink(drain, 64);
  ParallelConverter converter(profile, sink, options);
  MemorySource source(input);
  return outcome_of<Conversion>(converter, sink, drain,
                                [&source](ParallelConverter& running) { running.convert(source); });
}

Bytes bytes_of(const std::string& text) {
  return {text.begin(), text.end()};
}

Bytes mixed_screens(std::size_t size, std::uint64_t seed) {
  bench::Random random(seed);
  std::string text;
  while (text.size() < size) bench::append_mixed_screen(text, 4000, random);
  return bytes_of(text);
}

// Colour art whose SGR sequences never replace the attribute whole, with a
// reset now and then when resets is set.
Bytes carried_colours(std::size_t size, bool resets, std::uint64_t seed) {
  static constexpr const char* carrying[] = {"1;31", "44", "5", "1;5;33", "32;41", "4", "", "47"};
  bench::Random random(seed);
  std::string text;
  while (text.size() < size) {
    for (unsigned piece = random.between(2, 8); piece > 0; --piece) {
      text += "\x1B[";
      text += resets && random.between(0, 60) == 0 ? "0;36" : carrying[random.between(0, 7)];
      text += 'm';
      text.append(random.between(1, 9), static_cast<char>('A' + random.between(0, 3)));
    }
    text += "\r\n";
  }
  return bytes_of(text);
}

// A background set once at the start, then only foreground colours: every
// attribute written depends on that first sequence.
Bytes background_set_once(std::size_t size, std::uint64_t seed) {
  bench::Random random(seed);
  std::string text = "\x1B[44m";
  while (text.size() < size) {
    text += "\x1B[3" + std::to_string(random.between(0, 7)) + "m";
    text.append(random.between(1, 60), static_cast<char>('a' + random.between(0, 3)));
    if (random.between(0, 2) == 0) text += "\r\n";
  }
  return bytes_of(text);
}

Bytes with_inserted(Bytes input, std::size_t at, const std::string& text) {
  input.insert(input.begin() + static_cast<std::ptrdiff_t>(std::min(at, input.size())),
               text.begin(), text.end());
  return input;
}

struct InputCase {
  const char* label;
  Bytes input;
};

std::vector<InputCase> input_cases() {
  const Bytes mix = mixed_screens(60000, 7);
  std::vector<InputCase> cases = {
      {"mixed screens", mix},
      {"empty input", {}},
      {"one line without a line feed", bytes_of("\x1B[1;31mHello     World")},
      {"colours carried, never replaced", carried_colours(40000, false, 3)},
      {"colours carried, now and then replaced", carried_colours(40000, true, 4)},
      {"background set once", background_set_once(40000, 8)},
      {"lines longer than a read, no sequences",
       bytes_of(std::string(9000, 'x') + "\n" + std::string(3000, ' ') + "ab\n")},
      {"huge cursor moves", bytes_of([] {
         std::string text;
         for (int i = 0; i < 40; ++i) text += "\x1B[32767C\x1B[5Bab\r\n\x1B[40C";
         return text;
       }())},
      {"save cursor drops the rest of reads", bytes_of([] {
         std::string text;
         for (int i = 0; i < 3000; ++i) text += "ab\x1B[1;33mcd\x1B[s\x1B[Kgone\r\nkept\x1B[u\r\n";
         return text;
       }())},
      {"0x00 drops the rest of reads",
       with_inserted(with_inserted(mix, 20000, std::string("\x00 lost", 6)), 41000,
                     std::string(1, '\0'))},
  };
  // Line feeds removed: segments cut at full reads only.
  Bytes no_line_feed = carried_colours(30000, true, 6);
  std::erase(no_line_feed, input::line_feed);
  cases.push_back({"colour art without line feeds", no_line_feed});
  for (const std::size_t at : {0UL, 1UL, 2046UL, 2047UL, 10000UL, 33333UL, 59999UL}) {
    cases.push_back({"end-of-input byte", with_inserted(mix, at,
                                                        "\x1A"
                                                        "after")});
    cases.push_back({"unknown command", with_inserted(mix, at, "\x1B[K")});
    cases.push_back({"five numbers", with_inserted(mix, at, "\x1B[1;2;3;4;5m")});
  }
  cases.push_back({"error after an end-of-input byte",
                   with_inserted(with_inserted(mix, 30000, "\x1B[K"), 20000, "\x1A")});
  cases.push_back({"end-of-input byte after an error",
                   with_inserted(with_inserted(mix, 20000, "\x1A"), 30000, "\x1B[K")});
  return cases;
}

// segment_bytes 0: the smallest, two reads.
std::vector<ParallelOptions> settings() {
  std::vector<ParallelOptions> all = {
      {.threads = 1, .segment_bytes = 0},
      {.threads = 2, .segment_bytes = 0, .spin = false},
      {.threads = 3, .segment_bytes = 3000, .output_bytes = 700},
      {.threads = 3, .segment_bytes = 5000, .segments = 4},
      {.threads = 2, .segment_bytes = 9000, .output_bytes = 2000, .segments = 1},
      {.threads = 3, .segment_bytes = std::size_t{32} * 1024},
  };
  // As the program runs it, on two processors and on many.
  for (const std::size_t processors : {2, 16}) all.push_back(options_for(processors));
  return all;
}

TEST(ParallelConverter, GivesWhatOneConverterGives) {
  const std::vector<InputCase> cases = input_cases();
  for (const EditionProfile* profile : {&edition_1_2, &edition_1_1}) {
    for (const InputCase& input_case : cases) {
      const Conversion expected = convert(*profile, input_case.input);
      for (const ParallelOptions& options : settings()) {
        SCOPED_TRACE(std::string(edition_name(*profile)) + ", " + input_case.label + ", " +
                     std::to_string(options.threads) + " threads, segments of " +
                     std::to_string(options.segment_bytes) + ", output " +
                     std::to_string(options.output_bytes) + ", " +
                     std::to_string(options.segments) + " in flight");
        const Conversion got = convert_in_parallel(*profile, input_case.input, options);
        ASSERT_EQ(got.output.size(), expected.output.size());
        ASSERT_TRUE(got.output == expected.output) << "first difference at " << [&] {
          return std::mismatch(got.output.begin(), got.output.end(), expected.output.begin())
                     .first -
                 got.output.begin();
        }();
        EXPECT_EQ(got.console, expected.console);
        EXPECT_EQ(got.ended, expected.ended);
        EXPECT_EQ(got.reads, expected.reads);
      }
    }
  }
}

// The cases above must reach the paths they are meant for.
TEST(ParallelConverter, CasesReachWhatTheyAreFor) {
  const Conversion carried = convert(edition_1_2, carried_colours(40000, false, 3));
  EXPECT_EQ(carried.console, "");
  const Conversion error =
      convert(edition_1_2, with_inserted(mixed_screens(60000, 7), 33333, "\x1B[K"));
  EXPECT_NE(error.console, "");
  const Conversion ended =
      convert(edition_1_2, with_inserted(mixed_screens(60000, 7), 33333, "\x1A"));
  EXPECT_TRUE(ended.ended);
}

// Nothing after a parse error is written, though the threads have read and
// converted well past it by then.
TEST(ParallelConverter, StopsAtTheFirstParseError) {
  const Bytes input = with_inserted(mixed_screens(600000, 9), 12345, "\x1B[K");
  MemoryDrain drain;
  ByteSink sink(drain, 64);
  ParallelConverter converter(edition_1_2, sink, {.threads = 3, .segment_bytes = 3000});
  MemorySource source(input);
  EXPECT_THROW(converter.convert(source), ParseError);
  sink.flush();
  EXPECT_TRUE(drain.written == convert(edition_1_2, input).output);
}

// A failed read reaches the caller once the segments before it are written
// out, whichever thread met it; nothing after it is written.
TEST(ParallelConverter, ReportsAFailedReadAfterWhatCameBefore) {
  const Bytes input = mixed_screens(200000, 11);
  const Bytes whole = convert(edition_1_2, input).output;
  for (const std::size_t fails_from : {std::size_t{0}, std::size_t{2500}, std::size_t{150000}}) {
    SCOPED_TRACE("reads fail from " + std::to_string(fails_from));
    MemoryDrain drain;
    ByteSink sink(drain, 64);
    ParallelConverter converter(edition_1_2, sink, {.threads = 3, .segment_bytes = 5000});
    MemorySource source(input, fails_from);
    EXPECT_THROW(converter.convert(source), SourceFailed);
    sink.flush();
    ASSERT_LE(drain.written.size(), whole.size());
    EXPECT_TRUE(std::equal(drain.written.begin(), drain.written.end(), whole.begin()));
    // Whole segments before the failed one, each under 5000 input bytes.
    if (fails_from > 10000) {
      EXPECT_GT(drain.written.size(), (fails_from - 10000) * 8 / 10);
    }
  }
}

// A parse error before the failed read is what the caller sees.
TEST(ParallelConverter, ParseErrorBeforeAFailedReadComesFirst) {
  const Bytes input = with_inserted(mixed_screens(200000, 13), 40000, "\x1B[K");
  MemoryDrain drain;
  ByteSink sink(drain, 64);
  ParallelConverter converter(edition_1_2, sink, {.threads = 3, .segment_bytes = 5000});
  MemorySource source(input, 120000);
  EXPECT_THROW(converter.convert(source), ParseError);
  sink.flush();
  EXPECT_TRUE(drain.written == convert(edition_1_2, input).output);
}

}  // namespace
}  // namespace ravlin::testing
