// The scanner copies whole literal spans and measures runs before it writes
// them. These tests hold it to the byte-at-a-time reference model, on
// inputs that put runs, input codes and escape sequences at every offset of
// a line and around the ends of reads.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "convert.hpp"
#include "editions/profiles.hpp"
#include "reference_model.hpp"

namespace ravlin::testing {
namespace {

// Escape sequences that both editions translate.
constexpr std::array<const char*, 6> escapes = {
    "\x1B[2J", "\x1B[3C", "\x1B[0m", "\x1B[12;40H", "\x1B[A", "\x1B[1;33;44m",
};

// "" when equal, else where the outputs part and what each holds there.
std::string first_difference(const Bytes& actual, const Bytes& expected) {
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  if (at == actual.size() && at == expected.size()) return "";
  auto around = [at](const Bytes& bytes) {
    const std::size_t from = at < 8 ? 0 : at - 8;
    const std::size_t to = std::min(bytes.size(), at + 8);
    return to_hex(Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                        bytes.begin() + static_cast<std::ptrdiff_t>(to)));
  };
  return "outputs part at byte " + std::to_string(at) + ": actual ..." + around(actual) +
         " expected ..." + around(expected);
}

// Letters that never repeat next to each other.
Bytes filler(std::size_t size, std::size_t phase = 0) {
  Bytes bytes;
  for (std::size_t i = 0; i < size; ++i)
    bytes.push_back(static_cast<std::uint8_t>('a' + (i + phase) % 23));
  return bytes;
}

struct Edition {
  const char* name;
  const converter::EditionProfile& profile;
};
const std::array<Edition, 2> editions = {
    {{"1.2", editions::edition_1_2}, {"1.1", editions::edition_1_1}}};

// Whole, and in pieces that cut reads and vectors at odd places.
constexpr std::array<std::size_t, 4> pieces = {0, 1, 7, 33};

void expect_like_model(const Bytes& input, const std::string& label) {
  for (const Edition& edition : editions) {
    const reference::Outcome expected = reference::convert(edition.profile, input);
    for (const converter::InstructionSet instructions : instruction_sets) {
      const std::string where =
          label + ", edition " + edition.name + ", " + instruction_set_name(instructions);
      for (const std::size_t piece : pieces) {
        const Conversion result = convert(edition.profile, input, piece, instructions);
        ASSERT_EQ(result.console, expected.console) << where;
        ASSERT_EQ(first_difference(result.output, expected.output), "")
            << where << ", pieces of " << piece;
        ASSERT_EQ(result.ended, expected.ended) << where;
        ASSERT_EQ(result.reads, expected.reads) << where;
      }
    }
  }
}

constexpr std::array<std::size_t, 12> run_lengths = {2, 4, 5, 6, 15, 16, 17, 25, 26, 27, 255, 300};

TEST(ScanPositions, RunsAtEveryOffsetOfALine) {
  for (std::size_t offset = 0; offset <= 40; ++offset) {
    for (const std::size_t run : run_lengths) {
      for (const std::uint8_t byte : {std::uint8_t{' '}, std::uint8_t{0xDB}}) {
        const Bytes input = filler(offset) + repeated(byte, run) + filler(offset % 7 + 1) +
                            from_text("\r\n") + repeated(byte, run) + from_text("\r\n");
        expect_like_model(input, "run of " + std::to_string(run) + " after " +
                                     std::to_string(offset) + " letters");
      }
    }
  }
}

TEST(ScanPositions, InputCodesAndSequencesAtEveryOffset) {
  std::vector<Bytes> specials = {from_hex("00"), from_hex("1A"), from_hex("1B 71"),
                                 from_hex("1B 1B 5B 41")};
  for (const char* escape : escapes) specials.push_back(from_text(escape));
  for (std::size_t offset = 0; offset <= 40; ++offset) {
    for (const Bytes& special : specials) {
      const Bytes input = filler(offset) + special + filler(40 - offset, 3) + repeated('-', 6) +
                          from_text("\r\nnext line\r\n");
      expect_like_model(input, to_hex(special) + " after " + std::to_string(offset) + " letters");
    }
  }
}

TEST(ScanPositions, RunsAndCodesAroundTheEndOfARead) {
  for (const Edition& edition : editions) {
    const std::size_t read_size = edition.profile.read_limit - 1;
    for (std::size_t before = read_size - 24; before <= read_size + 4; ++before) {
      for (const std::size_t run :
           {std::size_t{3}, std::size_t{5}, std::size_t{9}, std::size_t{30}}) {
        const Bytes input = filler(before) + repeated(0xB0, run) + filler(10) + from_text("\r\n");
        expect_like_model(input, "run of " + std::to_string(run) + " after " +
                                     std::to_string(before) + " letters");
      }
      for (const Bytes& code : {from_hex("00"), from_hex("1A"), from_hex("1B 71")}) {
        const Bytes input = filler(before) + code + filler(30) + from_text("\r\n");
        expect_like_model(input, to_hex(code) + " after " + std::to_string(before) + " letters");
      }
    }
  }
}

// Where a read's bytes are classified 64 at a time: sequences and runs
// across those words, and ending at the read's last bytes.
TEST(ScanPositions, SequencesAndRunsAcrossWordsOfARead) {
  std::vector<Bytes> specials = {repeated(0xDB, 5), repeated(' ', 9), from_hex("1B 1B 5B 41")};
  for (const char* escape : escapes) specials.push_back(from_text(escape));
  for (const Edition& edition : editions) {
    const std::size_t read_size = edition.profile.read_limit - 1;
    std::vector<std::size_t> offsets;
    for (std::size_t at = 52; at <= 66; ++at) offsets.push_back(at);
    for (std::size_t at = 124; at <= 130; ++at) offsets.push_back(at);
    for (std::size_t at = read_size - 14; at <= read_size; ++at) offsets.push_back(at);
    for (const std::size_t offset : offsets) {
      for (const Bytes& special : specials) {
        const Bytes input = filler(offset) + special + filler(3, 5) + from_text("\r\n");
        expect_like_model(input, to_hex(special) + " after " + std::to_string(offset) +
                                     " letters, edition " + edition.name);
      }
    }
  }
}

// The literal spans, remembered SGR sequences and cursor moves are stored
// straight into the sink's room when they fit. A line of them: the
// commands of one, two, four and six bytes, moves of one batch of commands
// and more, and literal spans around the 64 bytes of one store; the tests
// below fill a sink to every byte before each of them.
Bytes stores_line() {
  Bytes line = from_text("\x1B[0m\x1B[5;30m\x1B[5m\x1B[1;34;44m\x1B[A");
  for (const char* move : {"\x1B[C", "\x1B[31C", "\x1B[32C", "\x1B[33C", "\x1B[65C", "\x1B[0D",
                           "\x1B[2B", "\x1B[7k"}) {
    line = line + filler(3) + from_text(move) + from_text("\x1B[0;5m");
  }
  line = line + filler(63) + from_text("\x1B[37m") + filler(64) + from_text("\x1B[37m") +
         filler(65) + repeated(0xDB, 7) + from_text("\r\n");
  return line;
}

// Converts three of stores_line() into sinks of the capacities from first
// to last, in blocks of block bytes (none when 0).
void expect_stores_like_model(std::size_t first, std::size_t last, std::size_t block) {
  const Bytes line = stores_line();
  const Bytes input = line + line + line;  // the SGR sequences remembered after the first
  for (const Edition& edition : editions) {
    const reference::Outcome expected = reference::convert(edition.profile, input);
    ASSERT_EQ(expected.console, "") << edition.name;
    for (const converter::InstructionSet instructions : instruction_sets) {
      for (std::size_t capacity = first; capacity <= last; ++capacity) {
        Feeding feeding = pieces_of(0, capacity, instructions);
        feeding.sink_block = block;
        const Conversion result = convert_in_memory(edition.profile, input, feeding);
        ASSERT_EQ(first_difference(result.output, expected.output), "")
            << "edition " << edition.name << ", a sink of " << capacity << " in blocks of " << block
            << ", " << instruction_set_name(instructions);
      }
    }
  }
}

TEST(ScanPositions, StoresAsTheSinkFillsAtEveryByte) {
  expect_stores_like_model(converter::ByteSink::command_room, 2 * stores_line().size(), 0);
}

// A sink in blocks keeps what is past its last whole block: the room then
// ends at every byte of the line too.
TEST(ScanPositions, StoresAsASinkInBlocksFillsAtEveryByte) {
  constexpr std::size_t block = converter::ByteSink::spare_room;
  constexpr std::size_t least = converter::ByteSink::capacity_for_blocks(block);
  expect_stores_like_model(least, least + stores_line().size(), block);
}

// xorshift: the same inputs on every platform.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::size_t below(std::size_t bound) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return static_cast<std::size_t>(state_ % bound);
  }

 private:
  std::uint64_t state_;
};

// Lines short enough that no sequence is cut by the end of a read, made of
// runs of a few bytes, sequences and, rarely, 0x00 and 0x1A.
Bytes random_screen(Random& random) {
  static constexpr std::array<std::uint8_t, 5> alphabet = {'a', 'b', ' ', 0xDB, 0xB0};
  Bytes input;
  for (std::size_t line = 0; line < 30; ++line) {
    const std::size_t width = random.below(200);
    const std::size_t end = input.size() + width;
    while (input.size() < end) {
      const std::size_t pick = random.below(100);
      if (pick < 10) {
        input = input + from_text(escapes[random.below(escapes.size())]);
      } else if (pick == 10) {
        input.push_back(random.below(4) == 0 ? 0x1A : 0x00);
      } else {
        input = input + repeated(alphabet[random.below(alphabet.size())], 1 + random.below(30));
      }
    }
    input = input + from_text("\r\n");
  }
  return input;
}

// Lines far longer than a read, with no sequence in them.
Bytes random_long_lines(Random& random) {
  Bytes input;
  for (std::size_t line = 0; line < 4; ++line) {
    const std::size_t end = input.size() + 200 + random.below(3000);
    while (input.size() < end) {
      if (random.below(3) == 0) {
        input = input + filler(1 + random.below(40), random.below(23));
      } else {
        input = input + repeated(random.below(2) == 0 ? 0x20 : 0xDB, 1 + random.below(300));
      }
    }
    input = input + from_text("\r\n");
  }
  return input;
}

TEST(ScanPositions, GeneratedScreens) {
  Random random(0x9E3779B97F4A7C15ULL);
  for (int i = 0; i < 150; ++i) {
    expect_like_model(random_screen(random), "screen " + std::to_string(i));
    expect_like_model(random_long_lines(random), "long lines " + std::to_string(i));
  }
}

}  // namespace
}  // namespace ravlin::testing
