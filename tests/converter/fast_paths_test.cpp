// The one-go reading of plain control sequences, the masks of a whole read
// and the remembered SGR sequences against their plain counterparts: the
// sequence tokenizer, the byte-at-a-time scan and reader, and the SGR
// numbers applied one by one, at every position of bytes chosen to put
// input codes, runs and read ends in every lane, and from every attribute.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "converter/literal_scan.hpp"
#include "converter/plain_sequence.hpp"
#include "converter/read_masks.hpp"
#include "converter/sequence_tokenizer.hpp"
#include "converter/sgr_memo.hpp"
#include "converter/sgr_rendition.hpp"
#include "in_memory.hpp"

namespace ravlin::converter {

// An instruction set as the tests' messages name it.
void PrintTo(InstructionSet instructions, std::ostream* out) {
  *out << (instructions == InstructionSet::wide ? "wide" : "baseline");
}

namespace {

constexpr std::size_t slack = 64;

// The bytes, then slack bytes that are not theirs and would end a scan.
std::vector<std::uint8_t> padded(const std::string& bytes, std::uint8_t filler) {
  std::vector<std::uint8_t> buffer(bytes.begin(), bytes.end());
  buffer.resize(bytes.size() + slack, filler);
  return buffer;
}

struct TokenizedSequence {
  bool finished = false;
  std::vector<std::int16_t> numbers;
  std::uint8_t final_byte = 0;
  std::size_t end = 0;
};

TokenizedSequence tokenize(const std::vector<std::uint8_t>& buffer, std::size_t size,
                           bool empty_parameters_count) {
  SequenceTokenizer tokenizer({.most_numbers = std::numeric_limits<std::size_t>::max(),
                               .spans_pieces = false,
                               .empty_parameters_count = empty_parameters_count});
  std::size_t at = 0;
  TokenizedSequence result;
  if (tokenizer.start({buffer.data(), size}, 0, at) != SequenceTokenizer::Token::sequence) {
    return result;
  }
  const ControlSequence sequence = tokenizer.sequence();
  result = {.finished = true,
            .numbers = {sequence.numbers.begin(), sequence.numbers.end()},
            .final_byte = sequence.final_byte,
            .end = at};
  return result;
}

TEST(PlainSequence, ReadsWhatTheTokenizerReads) {
  const struct {
    std::string bytes;
    bool plain;
  } cases[] = {
      {"\x1B[0;1;34;44m", true},
      {"\x1B[37m", true},
      {"\x1B[m", true},
      {"\x1B[27C", true},
      {"\x1B[9999A", true},
      {"\x1B[;5H", true},
      {"\x1B[5;;7H", true},
      {"\x1B[5;m", true},
      {"\x1B[0;1;2;3;4m", false},
      {"\x1B[12345C", false},
      {"\x1B[?7h", false},
      {"\x1B[1 q", false},
      {"\x1B[5", false},
      {"\x1B[", false},
      {"\x1B", false},
      {"\x1BM", false},
      {"\x1B[1;2;3;4;5;6;7;8;9;10m", false},
      {"\x1B[5\x0Dm", false},
      {"\x1B[0;0;0;0000000000m", false},
  };
  for (const auto& c : cases) {
    for (const std::uint8_t filler : {std::uint8_t{'m'}, std::uint8_t{'1'}}) {
      const std::vector<std::uint8_t> buffer = padded(c.bytes, filler);
      PlainSequence plain;
      const bool read = read_plain_sequence(buffer.data(), c.bytes.size(), 0, plain);
      EXPECT_EQ(read, c.plain) << c.bytes.substr(1);
      if (!read) continue;
      const TokenizedSequence tokenized = tokenize(buffer, c.bytes.size(), plain.empty_parameters);
      ASSERT_TRUE(tokenized.finished) << c.bytes.substr(1);
      EXPECT_EQ(std::vector<std::int16_t>(
                    plain.numbers.begin(),
                    plain.numbers.begin() + static_cast<std::ptrdiff_t>(plain.count)),
                tokenize(buffer, c.bytes.size(), false).numbers)
          << c.bytes.substr(1);
      EXPECT_EQ(plain.final_byte, tokenized.final_byte) << c.bytes.substr(1);
      EXPECT_EQ(plain.end, tokenized.end) << c.bytes.substr(1);
      const bool has_empty =
          c.bytes.find(";;") != std::string::npos || c.bytes.starts_with("\x1B[;");
      EXPECT_EQ(plain.empty_parameters, has_empty) << c.bytes.substr(1);
    }
  }
}

TEST(SgrKey, TakesShortSgrSequencesWithinTheBytesOnly) {
  const struct {
    std::string bytes;
    std::size_t end;  // 0: no key
  } cases[] = {
      {"\x1B[m", 2},         {"\x1B[0m", 3},
      {"\x1B[1;34m", 6},     {"\x1B[0;1;34m", 8},
      {"\x1B[0;1;3;4m", 9},  // seven parameter bytes, the most a key holds
      {"\x1B[0;1;34;4m", 0}, {"\x1B[0;1;34;44m", 0},
      {"\x1B[34C", 0},       {"\x1B[?7m", 0},
      {"\x1B[34", 0},  // the "m" past the bytes
      {"\x1B[", 0},          {"\x1B", 0},
      {"\x1B(m", 0},
  };
  for (const auto& c : cases) {
    for (const std::uint8_t filler : {std::uint8_t{'m'}, std::uint8_t{'7'}}) {
      const std::vector<std::uint8_t> buffer = padded(c.bytes, filler);
      ReadMasks masks;
      masks.classify({buffer.data(), c.bytes.size()});
      const SgrKey key = SgrKey::at(masks, 0);
      EXPECT_EQ(key.word != 0, c.end != 0) << c.bytes.substr(1);
      if (c.end != 0) {
        EXPECT_EQ(key.end, c.end) << c.bytes.substr(1);
      }
    }
  }
  // Bytes past the "m" are not part of the key.
  const auto key_of = [](const std::string& bytes, std::uint8_t filler) {
    const std::vector<std::uint8_t> buffer = padded(bytes, filler);
    ReadMasks masks;
    masks.classify({buffer.data(), bytes.size()});
    return SgrKey::at(masks, 0).word;
  };
  EXPECT_EQ(key_of("\x1B[1mA", 'x'), key_of("\x1B[1mB", 'y'));
  EXPECT_NE(key_of("\x1B[1m", 'x'), key_of("\x1B[2m", 'x'));
}

// The keys of short SGR sequences as art writes them: "0m" to "47m" and
// "1;30m" to "5;47m".
std::vector<std::uint64_t> art_sgr_keys() {
  std::vector<std::string> parameters;
  for (int n = 0; n <= 47; ++n) parameters.push_back(std::to_string(n));
  for (const int first : {0, 1, 5}) {
    for (int n = 30; n <= 47; ++n)
      parameters.push_back(std::to_string(first) + ";" + std::to_string(n));
  }
  std::vector<std::uint64_t> keys;
  for (const std::string& p : parameters) {
    const std::vector<std::uint8_t> buffer = padded(p + "m", 'x');
    keys.push_back(SgrKey::word_of(buffer.data(), p.size()));
  }
  return keys;
}

TEST(SgrMemo, FindsTheTwoSequencesRememberedLastWhateverTheyAre) {
  const std::vector<std::uint64_t> keys = art_sgr_keys();
  for (std::size_t a = 0; a < keys.size(); ++a) {
    for (std::size_t b = a + 1; b < keys.size(); ++b) {
      SgrMemo<std::uint32_t> memo;
      EXPECT_EQ(memo.find(keys[a]), nullptr);
      memo.remember(keys[a], static_cast<std::uint32_t>(a));
      memo.remember(keys[b], static_cast<std::uint32_t>(b));
      const std::uint32_t* found_a = memo.find(keys[a]);
      const std::uint32_t* found_b = memo.find(keys[b]);
      ASSERT_NE(found_a, nullptr) << a << " then " << b;
      ASSERT_NE(found_b, nullptr) << a << " then " << b;
      EXPECT_EQ(*found_a, a);
      EXPECT_EQ(*found_b, b);
    }
  }
}

TEST(SgrMemo, FindsOnlyWhatItsKeyWasRememberedWith) {
  const std::vector<std::uint64_t> keys = art_sgr_keys();
  SgrMemo<std::uint32_t> memo;
  // Every key remembered over and over with new values, in an order that
  // makes keys of one set push one another out.
  for (std::size_t round = 0; round < 5; ++round) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
      const std::size_t k = (i * 7 + round) % keys.size();
      memo.remember(keys[k], static_cast<std::uint32_t>(round * 1000 + k));
      for (std::size_t j = 0; j < keys.size(); ++j) {
        const std::uint32_t* found = memo.find(keys[j]);
        if (found != nullptr) {
          ASSERT_EQ(*found % 1000, j) << "round " << round;
        }
      }
      ASSERT_NE(memo.find(keys[k]), nullptr);
      EXPECT_EQ(*memo.find(keys[k]), round * 1000 + k);
    }
  }
}

// Every sequence of up to three SGR values, and random longer ones, from
// every starting attribute: the function worked out once gives what the
// values applied one by one give, wherever it claims to be exact.
TEST(SgrFunction, GivesWhatTheValuesAppliedOneByOneGive) {
  const std::vector<std::int16_t> values = {0,  1,  2,  4,  5,  7,  8,  22, 30, 31,  34,
                                            37, 39, 40, 41, 44, 47, 48, 49, 99, 1234};
  std::vector<std::vector<std::int16_t>> sequences = {{}};
  for (const std::int16_t a : values) {
    sequences.push_back({a});
    for (const std::int16_t b : values) {
      sequences.push_back({a, b});
      for (const std::int16_t c : values) sequences.push_back({a, b, c});
    }
  }
  std::mt19937 random(11);
  for (int trial = 0; trial < 20000; ++trial) {
    std::vector<std::int16_t> numbers(4 + random() % 5);
    for (std::int16_t& number : numbers) number = values[random() % values.size()];
    sequences.push_back(numbers);
  }
  for (const std::vector<std::int16_t>& numbers : sequences) {
    const SgrFunction function = SgrFunction::of(numbers);
    if (!function.exact) continue;
    for (unsigned start = 0; start < 256; ++start) {
      SgrRendition expected{.attribute = static_cast<std::uint8_t>(start), .blink = 0};
      for (const std::int16_t number : numbers) expected.apply(number);
      const SgrRendition got = function.from(static_cast<std::uint8_t>(start));
      ASSERT_EQ(got.attribute, expected.attribute)
          << ::testing::PrintToString(numbers) << " from " << start;
      ASSERT_EQ(got.blink, expected.blink) << ::testing::PrintToString(numbers);
    }
  }
}

// The sequences of art come out as one function each, bold among them.
TEST(SgrFunction, IsExactForTheSequencesOfArt) {
  const std::vector<std::vector<std::int16_t>> art = {
      {}, {0}, {1}, {5}, {7}, {1, 1}, {0, 1}, {1, 34}, {30, 1}, {1, 30}, {0, 1, 34, 44}, {44, 1}};
  for (const std::vector<std::int16_t>& numbers : art) {
    EXPECT_TRUE(SgrFunction::of(numbers).exact) << ::testing::PrintToString(numbers);
  }
}

// Letters that never repeat next to each other.
std::string letters(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text.push_back(static_cast<char>('a' + i % 23));
  return text;
}

// Reads that put runs, input codes and sequences across the masks' 64-bit
// words and at the read's last bytes.
std::vector<std::string> mask_reads() {
  std::vector<std::string> reads;
  const std::string specials[] = {
      "\xDB\xDB\xDB\xDB\xDB",
      "\xDB\xDB\xDB\xDB",
      "      x",
      "\x1B[12;40H",
      "\x1B[0;1;34;44m",
      "\x1B[5;;7H",
      "\x1B[12345C",
      "\x1B[?7h",
      std::string(1, '\0'),
      "\x1A",
      "\x1B\x1B[A",
  };
  for (const std::string& special : specials) {
    for (std::size_t at = 56; at <= 68; ++at) reads.push_back(letters(at) + special + letters(70));
    for (std::size_t at = 1000; at <= 1023 - special.size(); ++at) {
      reads.push_back(letters(at) + special + letters(1023 - at - special.size()));
    }
    for (const std::size_t size :
         {std::size_t{63}, std::size_t{64}, std::size_t{65}, std::size_t{128}, std::size_t{1023}}) {
      reads.push_back(letters(size - special.size()) + special);  // the read's last bytes
    }
  }
  reads.emplace_back(1023, '\xB0');
  reads.emplace_back(5, ' ');
  reads.emplace_back(4, ' ');
  reads.emplace_back("\x1B");
  reads.emplace_back("\x1B[");
  return reads;
}

// Random reads of up to 1023 bytes from bytes that make sequences and runs.
std::vector<std::string> random_reads() {
  std::mt19937 random(11);
  const std::string pieces[] = {
      "\x1B[", "\x1B",     ";",     "0",  "12",   "4567", "89", "m",
      "H",     "\xDB\xDB", "     ", "ab", "\x1A", "?",    "/:", std::string(1, '\0')};
  std::vector<std::string> reads;
  for (int trial = 0; trial < 200; ++trial) {
    const std::size_t size = random() % 1024;
    std::string read;
    while (read.size() < size) read += pieces[random() % std::size(pieces)];
    read.resize(size);
    reads.push_back(read);
  }
  return reads;
}

// The reads the masks' tests go through: mask_reads(), then random_reads().
std::vector<std::string> mask_and_random_reads() {
  std::vector<std::string> reads = mask_reads();
  const std::vector<std::string> more = random_reads();
  reads.insert(reads.end(), more.begin(), more.end());
  return reads;
}

bool same_plain_sequence(const PlainSequence& a, const PlainSequence& b) {
  return a.count == b.count &&
         std::equal(a.numbers.begin(), a.numbers.begin() + a.count, b.numbers.begin()) &&
         a.end == b.end && a.final_byte == b.final_byte && a.empty_parameters == b.empty_parameters;
}

// The masks' tests run for each instruction set the masks are classified
// with (where the processor lacks the wide one, the baseline again).
class MasksWith : public ::testing::TestWithParam<InstructionSet> {};

INSTANTIATE_TEST_SUITE_P(InstructionSets, MasksWith, ::testing::ValuesIn(testing::instruction_sets),
                         ::testing::PrintToStringParamName());

TEST_P(MasksWith, FindWhatTheScansOfEachCallFind) {
  const std::vector<std::string> reads = mask_and_random_reads();
  ReadMasks masks(Attention::edition, GetParam());
  for (const std::string& read : reads) {
    const std::size_t size = read.size();
    // Past the end: bytes that would continue the read's last run, input
    // codes after a few letters, parameters.
    const char last = size == 0 ? 'a' : read.back();
    for (const std::string& tail :
         {std::string(4, last), std::string("xy\x1B"), std::string("z\0", 2), std::string("1;2")}) {
      const std::vector<std::uint8_t> buffer = padded(read + tail, tail.back());
      masks.classify({buffer.data(), size});
      for (std::size_t at = 0; at < size; ++at) {
        ASSERT_EQ(masks.next_attention(at), find_attention(buffer.data(), size, at))
            << "read of " << size << " at " << at;
        if (buffer[at] != 0x1B) continue;
        PlainSequence from_masks;
        PlainSequence from_bytes;
        const bool read_from_bytes = read_plain_sequence(buffer.data(), size, at, from_bytes);
        ASSERT_EQ(masks.read_plain_sequence(at, from_masks), read_from_bytes)
            << "read of " << size << " at " << at;
        if (read_from_bytes) {
          ASSERT_TRUE(same_plain_sequence(from_masks, from_bytes))
              << "read of " << size << " at " << at;
        }
      }
    }
  }
}

// The editions' loop takes a stop, goes on some bytes past it (past a
// sequence or a run) and asks for the next one, starting again where that
// one lies before where it goes on: every stop it gets is the one the
// byte-at-a-time scan finds from there, the read's end included, with
// input codes past the end and masks reused from longer reads.
TEST_P(MasksWith, StopsTakenInTurnAreTheScansStops) {
  const std::vector<std::string> reads = mask_and_random_reads();
  ReadMasks masks(Attention::edition, GetParam());
  for (const std::string& read : reads) {
    const std::size_t size = read.size();
    for (const std::uint8_t past : {std::uint8_t{0x1B}, std::uint8_t{0}, std::uint8_t{'x'}}) {
      const std::vector<std::uint8_t> buffer = padded(read, past);
      masks.classify({buffer.data(), size});
      for (const std::size_t step : {1, 2, 5, 9, 70}) {
        std::size_t at = 0;
        ReadMasks::Stops stops = masks.stops_from(at);
        for (;;) {
          std::size_t next = stops.next();
          if (next < at) {
            stops = masks.stops_from(at);
            next = stops.next();
          }
          ASSERT_EQ(next, find_attention(buffer.data(), size, at))
              << "read of " << size << " at " << at << ", steps of " << step;
          if (next == size) break;
          stops.pass();
          at = std::min(next + step, size);
        }
      }
    }
  }
}

// The end of the run at at, counted a byte at a time.
std::size_t plain_run_end(const std::vector<std::uint8_t>& bytes, std::size_t size,
                          std::size_t at) {
  std::size_t end = at + 1;
  while (end < size && bytes[end] == bytes[at]) ++end;
  return end;
}

// How many bytes from at on, within the read, are of a kind, counted a
// byte at a time and up to plain::lanes.
template <typename Kind>
std::size_t plain_count(const std::vector<std::uint8_t>& bytes, std::size_t size, std::size_t at,
                        Kind of_kind) {
  std::size_t end = at;
  while (end < size && end - at < plain::lanes && of_kind(bytes[end])) ++end;
  return end - at;
}

// Runs (for the editions' rules), digits and parameter bytes, for both
// kinds of attention: what the masks say at every position of the read is
// what the bytes say. The masks may count digits past the read's end.
TEST_P(MasksWith, TellRunsDigitsAndParametersAsTheBytesDo) {
  const auto is_parameter = [](std::uint8_t b) {
    return plain::is_digit(b) || b == plain::separator;
  };
  const std::vector<std::string> reads = mask_and_random_reads();
  for (const Attention attention : {Attention::edition, Attention::faithful}) {
    ReadMasks masks(attention, GetParam());
    for (const std::string& read : reads) {
      const std::size_t size = read.size();
      for (const std::uint8_t past : {std::uint8_t{'7'}, std::uint8_t{';'}, std::uint8_t{'x'}}) {
        const std::vector<std::uint8_t> buffer = padded(read, past);
        masks.classify({buffer.data(), size});
        for (std::size_t at = 0; at < size; ++at) {
          const std::size_t within = size - at;
          if (attention == Attention::edition) {
            ASSERT_EQ(masks.run_end(at), plain_run_end(buffer, size, at))
                << "read of " << size << " at " << at;
          }
          ASSERT_EQ(std::min(masks.digit_bytes(at), within),
                    plain_count(buffer, size, at, plain::is_digit))
              << "read of " << size << " at " << at;
          ASSERT_EQ(std::min(masks.parameter_bytes(at), within),
                    plain_count(buffer, size, at, is_parameter))
              << "read of " << size << " at " << at;
        }
      }
    }
  }
}

// Lines of the masks' and the random reads, cut at lengths that end them
// around the masks' words and at the reads' sizes, with lines longer than a
// read, line feeds in a row and input codes, sequences and runs before the
// line feeds.
std::string lines_in_a_row() {
  std::mt19937 random(12);
  const std::vector<std::string> reads = mask_and_random_reads();
  std::string bytes;
  for (int line = 0; line < 400; ++line) {
    const std::string& read = reads[random() % reads.size()];
    switch (random() % 8) {
      case 0: bytes += std::string(1 + random() % 6, '\n'); break;
      case 1: bytes += letters(250 + random() % 1100) + "\n"; break;  // longer than a read
      case 2: bytes += read.substr(0, 60 + random() % 10) + "\n"; break;
      default: bytes += read.substr(0, random() % (read.size() + 1)) + "\n"; break;
    }
  }
  return bytes + letters(300);  // a read that does not end within the bytes
}

// Where the reads of at most read_size bytes that start at the start of
// bytes end, as ReadCutter cuts them: after a line feed, or after read_size
// bytes; those that end within size bytes, up to the first one that a line
// feed does not end.
std::vector<std::size_t> read_ends(const std::vector<std::uint8_t>& bytes, std::size_t size,
                                   std::size_t read_size) {
  std::vector<std::size_t> ends;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = start;
    while (end < size && end - start < read_size && bytes[end] != '\n') ++end;
    if (end < size && end - start < read_size) {
      ends.push_back(end + 1);  // after the line feed
      start = end + 1;
      continue;
    }
    if (end - start == read_size) ends.push_back(end);
    return ends;
  }
}

// Several reads classified at once: they end where the cutter would end
// them, and within each read the masks tell what they would tell of the
// read classified alone (stops, runs, digits, parameters and plain
// sequences), a stop or a run never reaching into the next read. Each read
// knows where it ends and how many ended before it.
TEST_P(MasksWith, ReadsInARowAreEachTheReadAlone) {
  const std::string lines = lines_in_a_row();
  // Starting at every third line, a few kilobytes or all that is left.
  std::vector<std::size_t> starts{0};
  std::size_t line = 0;
  for (std::size_t at = lines.find('\n'); at != std::string::npos; at = lines.find('\n', at + 1)) {
    if (++line % 3 == 0) starts.push_back(at + 1);
  }
  ReadMasks masks(Attention::edition, GetParam());
  for (const std::size_t read_size : {std::size_t{255}, std::size_t{1023}}) {
    for (const std::size_t from : starts) {
      const std::vector<std::uint8_t> buffer = padded(lines.substr(from), '\n');
      const std::size_t size = std::min(lines.size() - from, std::size_t{4096} + from % 700);
      const std::vector<std::size_t> ends = read_ends(buffer, size, read_size);
      const std::size_t classified = masks.classify_reads({buffer.data(), size}, read_size);
      ASSERT_EQ(classified, ends.empty() ? 0 : ends.back()) << "reads of " << read_size;
      std::size_t start = 0;
      for (std::size_t read = 0; read < ends.size(); ++read) {
        const std::size_t end = ends[read];
        const std::uint8_t* const bytes = buffer.data() + start;
        const std::vector<std::uint8_t> alone(bytes, bytes + (end - start) + slack);
        for (std::size_t at = start; at < end; ++at) {
          const std::size_t in_read = at - start;
          const std::string where = "read " + std::to_string(read) + " of " +
                                    std::to_string(read_size) + " at " + std::to_string(in_read);
          const std::size_t stop = masks.next_attention(at);
          ASSERT_EQ(read + 1 < ends.size() ? std::min(stop, end) : stop,
                    start + find_attention(bytes, end - start, in_read))
              << where;
          ASSERT_EQ(masks.run_end(at), start + plain_run_end(alone, end - start, in_read)) << where;
          ASSERT_EQ(std::min(masks.digit_bytes(at), end - at),
                    plain_count(alone, end - start, in_read, plain::is_digit))
              << where;
          ASSERT_EQ(masks.read_end(at), end) << where;
          ASSERT_EQ(masks.line_feeds_before(at), read) << where;
          if (bytes[in_read] != 0x1B) continue;
          PlainSequence from_masks;
          PlainSequence from_bytes;
          const bool plain = read_plain_sequence(bytes, end - start, in_read, from_bytes);
          ASSERT_EQ(masks.read_plain_sequence(at, from_masks), plain) << where;
          from_bytes.end += start;
          if (plain) {
            ASSERT_TRUE(same_plain_sequence(from_masks, from_bytes)) << where;
          }
        }
        start = end;
      }
    }
  }
}

}  // namespace
}  // namespace ravlin::converter
