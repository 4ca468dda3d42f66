// The faithful rules' scan by masks, with the SGR sequences met remembered
// and glyphs drawn in spans, against the plain scan a byte at a time, each
// glyph drawn on its own: where the masks stop a glyph span, and the whole
// conversion's bytes, drops and lost input, fed whole and in pieces, for
// inputs that put stops and sequences across the masks' words, the ends of
// blocks and of feeds, and past the bytes fed, and for generated art.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "converter/byte_sink.hpp"
#include "converter/faithful_conversion.hpp"
#include "converter/read_masks.hpp"
#include "generated_screens.hpp"
#include "hex.hpp"
#include "in_memory.hpp"
#include "real_art.hpp"

namespace ravlin::converter {
namespace {

using Scan = FaithfulConversion::Scan;

// Letters that never repeat next to each other.
std::string letters(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text.push_back(static_cast<char>('a' + i % 23));
  return text;
}

std::string joined(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (const std::string_view part : parts) text += part;
  return text;
}

// The bytes that stop a glyph span, and bytes next to them that do not.
const std::vector<std::uint8_t> stop_bytes = {0x00, 0x07, 0x08, 0x09, 0x0A, 0x0D, 0x1A, 0x1B};
const std::vector<std::uint8_t> glyph_bytes = {0x01, 0x06, 0x0B, 0x0C, 0x0E, 0x19, 0x1C, 0x20,
                                               0x7F, 0x80, 0x87, 0x8A, 0x8D, 0x9A, 0x9B, 0xFF};

std::size_t plain_stop(const std::vector<std::uint8_t>& bytes, std::size_t size, std::size_t at) {
  while (at < size && !is_faithful_stop(bytes[at])) ++at;
  return at;
}

TEST(FaithfulMasks, StopWhereTheByteScanStops) {
  EXPECT_TRUE(std::ranges::all_of(stop_bytes, is_faithful_stop));
  EXPECT_TRUE(std::ranges::none_of(glyph_bytes, is_faithful_stop));
  std::vector<std::string> reads;
  std::vector<std::uint8_t> specials = stop_bytes;
  specials.insert(specials.end(), glyph_bytes.begin(), glyph_bytes.end());
  for (const std::uint8_t special : specials) {
    const std::string one(1, static_cast<char>(special));
    for (std::size_t at = 0; at <= 130; ++at) reads.push_back(letters(at) + one + letters(70));
    for (const std::size_t size : {std::size_t{1}, std::size_t{63}, std::size_t{64},
                                   std::size_t{65}, std::size_t{128}, std::size_t{1000}}) {
      reads.push_back(letters(size - 1) + one);  // the read's last byte
    }
  }
  for (const InstructionSet instructions : testing::instruction_sets) {
    ReadMasks masks(Attention::faithful, instructions);
    for (const std::string& read : reads) {
      // Past the read's end: stops, that must not be found, or glyphs.
      for (const std::uint8_t past : {std::uint8_t{0x1B}, std::uint8_t{0x0A}, std::uint8_t{'x'}}) {
        std::vector<std::uint8_t> buffer(read.begin(), read.end());
        buffer.resize(read.size() + ReadMasks::reach, past);
        masks.classify({buffer.data(), read.size()});
        for (std::size_t at = 0; at < read.size(); ++at) {
          ASSERT_EQ(masks.next_attention(at), plain_stop(buffer, read.size(), at))
              << "read of " << read.size() << " at " << at << " past " << int{past} << ", "
              << testing::instruction_set_name(instructions);
        }
      }
    }
  }
}

struct Drawn {
  std::vector<std::uint8_t> output;
  std::string dropped;
  std::uint64_t lost = 0;
  bool ended = false;

  bool operator==(const Drawn&) const = default;
};

// input drawn by scan, fed in pieces of piece bytes (0: whole) into a small sink.
Drawn draw(Scan scan, const std::string& input, std::size_t piece,
           InstructionSet instructions = best_instructions()) {
  testing::MemoryDrain drain;
  ByteSink sink(drain, 16);
  FaithfulConversion conversion(sink, scan, instructions);
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(input.data()),
                                            input.size());
  const std::size_t step = piece == 0 ? std::max<std::size_t>(bytes.size(), 1) : piece;
  bool more = true;
  for (std::size_t at = 0; more && at < bytes.size(); at += step) {
    more = conversion.feed(bytes.subspan(at, std::min(step, bytes.size() - at)));
  }
  if (more) conversion.finish();
  sink.flush();
  return {.output = std::move(drain.written),
          .dropped = testing::dropped_lines(conversion.dropped()),
          .lost = conversion.lost(),
          .ended = !more};
}

// Inputs whose stops, sequences and remembered SGR sequences fall on the
// masks' words, a block's end (8 KiB) and a feed's last 64 bytes.
std::vector<std::string> edge_inputs() {
  std::vector<std::string> inputs;
  const std::string sequences[] = {
      "\x1B[1;31m",
      "\x1B[0;1;3;4m",   // seven parameter bytes: remembered
      "\x1B[0;1;34;4m",  // eight: not
      "\x1B[m",
      "\x1B[1;;4m",  // an empty parameter is a 0
      "\x1B[;1m",       "\x1B[38;5;196m", "\x1B[48;2;10;200;30m",
      "\x1B[00001m",    "\x1B[1234m",     "\x1B[12;40H",
      "\x1B[3C",        "\x1B[2J",        "\x1B[?7l",
      "\x1B(B",         "\x1B[1 q",
  };
  for (const std::string& sequence : sequences) {
    for (std::size_t at = 56; at <= 70; ++at) {
      inputs.push_back(joined({letters(at), sequence, "X", letters(70), sequence, "Y"}));
    }
    for (std::size_t at = 8192 - 80; at <= 8192 + 8; at += 8) {
      inputs.push_back(joined({letters(at), sequence, "X", letters(100)}));
    }
    for (std::size_t from_end = 0; from_end <= 70; from_end += 3) {
      inputs.push_back(joined({letters(300), sequence, "X", letters(from_end)}));
    }
    inputs.push_back(letters(20) + sequence.substr(0, sequence.size() - 1));  // cut off
  }
  // The same sequences from other pens, and a remembered sequence met again.
  inputs.emplace_back("\x1B[1;34mA\x1B[0;5mB\x1B[1;34mC\x1B[7mD\x1B[1;34mE\x1B[27;22mF\x1B[1;34mG");
  inputs.emplace_back("\x1B[30mA\x1B[1mB\x1B[0mC\x1B[1mD\x1B[44;1mE\x1B[1mF");
  inputs.emplace_back("\x1B[1;;4mA\x1B[1;4mB\x1B[1;;4mC\x1B[;mD\x1B[mE");
  inputs.emplace_back("\x1B[38;5;9mA\x1B[38;5mB\x1B[38;5;9mC\x1B[48;5;300mD\x1B[38;2;1;2mE");
  // Rows filled, wraps in waiting, the screen full, the end-of-input byte.
  inputs.push_back(std::string(80, '\xDB') + "A\x1B[?7l" + std::string(90, 'B') + "\x1B[?7h" +
                   std::string(200, 'C'));
  inputs.push_back(std::string(85000, '\xB0') + "end");
  std::string rows;
  for (int row = 0; row < 10002; ++row) rows += "\x1B[1;31mA\r\n";
  inputs.push_back(rows + "lost");
  inputs.push_back(letters(100) + "\x1A" + letters(100));
  inputs.push_back(letters(8192 - 64) + "\x1A" + "\x1B[1m");
  return inputs;
}

// Random inputs of up to 20,000 bytes from pieces that make sequences.
std::vector<std::string> random_inputs() {
  std::mt19937 random(17);
  const std::string pieces[] = {"\x1B[",
                                "\x1B",
                                ";",
                                "0",
                                "1",
                                "34",
                                "5;",
                                "m",
                                "H",
                                "C",
                                "\xDB",
                                "  ",
                                "ab",
                                "\r\n",
                                "\t",
                                "\x08",
                                "?7l",
                                "K",
                                "J",
                                "\x1B[1;33m",
                                "\x1B[0m",
                                "\x1B[44m",
                                std::string(1, '\0')};
  std::vector<std::string> inputs;
  for (int trial = 0; trial < 60; ++trial) {
    const std::size_t size = random() % 20000;
    std::string input;
    while (input.size() < size) input += pieces[random() % std::size(pieces)];
    inputs.push_back(input);
  }
  return inputs;
}

// Art as the generators make it: glyph spans that land where the BBS
// cursor is and where it is not, pens changed in and between spans, blanks
// over blanks, rows drawn over after clears, gotos and blinks.
std::vector<std::string> art_inputs() {
  std::vector<std::string> inputs;
  testing::Random random(0xFA17);
  for (const testing::ArtShape& shape : {testing::art_for_1_2, testing::art_for_1_1}) {
    std::string art;
    testing::append_art_screens(art, 300000, shape, random);
    inputs.push_back(std::move(art));
  }
  for (int file = 0; file < 24; ++file) {
    std::string art;
    testing::append_real_art_file(art, 12000, random);
    inputs.push_back(std::move(art));
  }
  return inputs;
}

TEST(FaithfulMasks, DrawWhatThePlainScanDraws) {
  std::vector<std::string> inputs = edge_inputs();
  for (std::vector<std::string> more : {random_inputs(), art_inputs()}) {
    inputs.insert(inputs.end(), more.begin(), more.end());
  }
  for (const std::string& input : inputs) {
    const Drawn expected = draw(Scan::plain, input, 0);
    for (const std::size_t piece :
         {std::size_t{0}, std::size_t{1}, std::size_t{63}, std::size_t{65}, std::size_t{8193}}) {
      if (piece == 1 && input.size() > 2000) continue;  // a byte at a time: the short ones
      // The masks are classified with the baseline instructions for the
      // odd pieces, the processor's best for the others.
      const InstructionSet instructions =
          piece % 2 == 1 ? InstructionSet::baseline : best_instructions();
      const Drawn got = draw(Scan::masks, input, piece, instructions);
      ASSERT_EQ(testing::to_hex(got.output), testing::to_hex(expected.output))
          << "input of " << input.size() << " in pieces of " << piece << ": "
          << testing::to_hex(std::vector<std::uint8_t>(
                 input.begin(),
                 input.begin() +
                     std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(input.size()), 80)));
      ASSERT_EQ(got.dropped, expected.dropped) << input.size() << " in pieces of " << piece;
      ASSERT_EQ(got.lost, expected.lost) << input.size() << " in pieces of " << piece;
      ASSERT_EQ(got.ended, expected.ended) << input.size() << " in pieces of " << piece;
    }
  }
}

// Spans drawn over cells already drawn, from the cursor and after moves:
// a span tells whether a cell shows its glyph already (blanks of every
// kind alike in one background; the glyph, its foreground and blink
// otherwise) and sets the pen where a glyph needs another, as the plain
// scan does cell by cell. Command bytes drawn as glyphs go by repeats.
TEST(FaithfulMasks, SpansOverDrawnCellsDrawWhatThePlainScanDraws) {
  const std::string pens[] = {"\x1B[0m",    "\x1B[0;5m",      "\x1B[0;1m", "\x1B[0;33m",
                              "\x1B[0;44m", "\x1B[0;5;44m",   "\x1B[0;7m", "\x1B[0;1;5;33;44m",
                              "\x1B[0;45m", "\x1B[0;5;35;45m"};
  const std::string texts[] = {"   ",
                               "\xFF\xFF\xFF",
                               "AAA",
                               "A A",
                               std::string(" \xFF") + 'A',
                               "AB\xFF",
                               "\xDB\xDB\xDB\xDB\xDB",
                               "\x16\x19\x0C",
                               std::string("A\0\xFF", 3)};
  const std::string moves[] = {"\x1B[1;1H", "\x1B[1;2H", "\x1B[1;1H\x1B[2C", "\r"};
  for (const std::string& first_pen : pens) {
    for (const std::string& first : texts) {
      for (const std::string& second_pen : pens) {
        for (const std::string& second : texts) {
          for (const std::string& move : moves) {
            const std::string input =
                joined({first_pen, first, first, move, second_pen, second, first, second});
            const Drawn expected = draw(Scan::plain, input, 0);
            const Drawn got = draw(Scan::masks, input, 0);
            ASSERT_EQ(testing::to_hex(got.output), testing::to_hex(expected.output))
                << testing::to_hex(std::vector<std::uint8_t>(input.begin(), input.end()));
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace ravlin::converter
