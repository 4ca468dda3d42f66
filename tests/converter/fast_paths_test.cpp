// The vector scan of literal spans and the one-go reading of plain control
// sequences against their plain counterparts: the byte-at-a-time scan and
// the sequence tokenizer, at every position of bytes chosen to put input
// codes, runs and read ends in every lane.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "converter/literal_scan.hpp"
#include "converter/plain_sequence.hpp"
#include "converter/sequence_tokenizer.hpp"

namespace ravlin::converter {
namespace {

constexpr std::size_t slack = 64;

// The bytes, then slack bytes that are not theirs and would end a scan.
std::vector<std::uint8_t> padded(const std::string& bytes, std::uint8_t filler) {
  std::vector<std::uint8_t> buffer(bytes.begin(), bytes.end());
  buffer.resize(bytes.size() + slack, filler);
  return buffer;
}

TEST(LiteralScan, FindsWhatTheByteAtATimeScanFinds) {
  std::mt19937 random(7);
  const std::uint8_t alphabet[] = {0x00, 0x1A, 0x1B, 'a', 'a', 'a', 'b', 0xDB, 0xDB};
  for (int trial = 0; trial < 400; ++trial) {
    std::string bytes;
    const std::size_t size = random() % 70;
    while (bytes.size() < size) {
      const std::uint8_t b = alphabet[random() % std::size(alphabet)];
      bytes.append(1 + random() % 7, static_cast<char>(b));
    }
    bytes.resize(size);
    for (const std::uint8_t filler : {std::uint8_t{0x00}, std::uint8_t{'a'}}) {
      const std::vector<std::uint8_t> buffer = padded(bytes, filler);
      for (std::size_t at = 0; at <= size; ++at) {
        ASSERT_EQ(find_attention(buffer.data(), size, at),
                  find_attention_bytewise(buffer.data(), size, at))
            << "trial " << trial << " at " << at;
      }
    }
  }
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

}  // namespace
}  // namespace ravlin::converter
