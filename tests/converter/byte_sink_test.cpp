// The sink hands its drain the bytes in the order they were written, by
// every way of writing; a sink with a block size drains whole blocks but
// for the flush at the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "converter/byte_sink.hpp"
#include "hex.hpp"

namespace ravlin::testing {
namespace {

using converter::ByteSink;

class RecordingDrain final : public converter::Drain {
 public:
  void drain(std::span<const std::uint8_t> bytes) override {
    written.insert(written.end(), bytes.begin(), bytes.end());
    sizes.push_back(bytes.size());
  }
  Bytes written;
  std::vector<std::size_t> sizes;
};

// Writes bytes to the sink in one of the ways the writers use.
using WriteWay = void (*)(ByteSink&, const Bytes&);

void by_put(ByteSink& sink, const Bytes& bytes) {
  for (const std::uint8_t b : bytes) sink.put(b);
}

void by_write(ByteSink& sink, const Bytes& bytes) {
  sink.write(bytes.data(), bytes.size());
}

// Commands of at most spare_room bytes, each stored with the stray bytes
// past it that a vector store leaves.
void by_take(ByteSink& sink, const Bytes& bytes) {
  for (std::size_t at = 0, count = 0; at < bytes.size(); at += count) {
    count = std::min({ByteSink::spare_room, sink.capacity(), bytes.size() - at});
    std::uint8_t* const room = sink.take(count);
    std::memset(room, 0xEE, count + ByteSink::spare_room);
    std::memcpy(room, bytes.data() + at, count);
  }
}

void by_write_over(ByteSink& sink, const Bytes& bytes) {
  Bytes readable = bytes;
  readable.resize(bytes.size() + ByteSink::spare_room, 0xEE);
  sink.write_over(readable.data(), bytes.size());
}

// Stored through the room while it lasts, as the conversion's loop stores;
// the rest written.
void by_room(ByteSink& sink, const Bytes& bytes) {
  std::uint8_t* out = sink.open_room();
  const auto room = static_cast<std::size_t>(sink.room_end() - out);
  const std::size_t stored = std::min(room, bytes.size());
  std::memcpy(out, bytes.data(), stored);
  sink.close_room(out + stored);
  sink.write(bytes.data() + stored, bytes.size() - stored);
}

const WriteWay ways[] = {by_put, by_write, by_take, by_write_over, by_room};

// Pieces of these sizes, each written all five ways in turn: shorter and
// longer than a command, a block and the whole buffer.
const std::size_t piece_sizes[] = {1, 3, 64, 65, 100, 250, 1000, 5};

Bytes numbered(std::size_t size, std::size_t from) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>((from + i) * 7 % 251);
  return bytes;
}

// Writes the pieces every way into sink and returns what was written.
Bytes write_everything(ByteSink& sink) {
  Bytes expected;
  for (int round = 0; round < 3; ++round) {
    for (const std::size_t size : piece_sizes) {
      for (const WriteWay write : ways) {
        const Bytes piece = numbered(size, expected.size());
        write(sink, piece);
        expected.insert(expected.end(), piece.begin(), piece.end());
      }
    }
  }
  sink.flush();
  return expected;
}

struct SinkCase {
  std::size_t capacity;
  std::size_t block;
};

std::string sink_name(const SinkCase& c) {
  return "a sink of " + std::to_string(c.capacity) + " in blocks of " + std::to_string(c.block);
}

// Sinks without blocks, and with blocks too large to leave room for a
// command, which drain whole.
TEST(ByteSink, DrainsTheBytesInOrderEveryWay) {
  for (const SinkCase& c : {SinkCase{4, 0}, SinkCase{5, 0}, SinkCase{64, 0}, SinkCase{129, 0},
                            SinkCase{4096, 0}, SinkCase{100, 50}, SinkCase{64, 64}}) {
    RecordingDrain drain;
    ByteSink sink(drain, c.capacity, c.block);
    const Bytes expected = write_everything(sink);
    EXPECT_EQ(to_hex(drain.written), to_hex(expected)) << sink_name(c);
  }
}

TEST(ByteSink, WithABlockSizeDrainsWholeBlocksButForTheEnd) {
  for (const SinkCase& c : {SinkCase{128, 64}, SinkCase{200, 64}, SinkCase{300, 100},
                            SinkCase{1064, 1000}, SinkCase{4096 + 64, 4096}, SinkCase{70, 3}}) {
    RecordingDrain drain;
    ByteSink sink(drain, c.capacity, c.block);
    const Bytes expected = write_everything(sink);
    EXPECT_EQ(to_hex(drain.written), to_hex(expected)) << sink_name(c);
    ASSERT_GT(drain.sizes.size(), 1U) << sink_name(c);
    for (std::size_t i = 0; i + 1 < drain.sizes.size(); ++i) {
      EXPECT_EQ(drain.sizes[i] % c.block, 0U)
          << sink_name(c) << ", drain " << i << " of " << drain.sizes[i] << " bytes";
    }
  }
}

}  // namespace
}  // namespace ravlin::testing
