#include "converter/output_codes.hpp"

#include <algorithm>
#include <array>

namespace ravlin::converter {

namespace {

void put_repeat(ByteSink& sink, std::uint8_t byte, std::size_t count) {
  std::uint8_t* const command = sink.take(3);
  command[0] = code::repeat;
  command[1] = byte;
  command[2] = static_cast<std::uint8_t>(count);
}
}  // namespace

// A run of exactly 26 is one literal and a repeat of 25. Longer runs than
// one count holds are cut greedily into commands of at most 255, each piece
// chosen so that what is left is never below the minimum nor 26.
void write_repeat(ByteSink& sink, std::uint8_t byte, std::size_t run) {
  if (run == code::forbidden_repeat) {
    sink.put(byte);
    put_repeat(sink, byte, code::forbidden_repeat - 1);
    return;
  }
  while (run > code::max_repeat) {
    std::size_t piece = code::max_repeat;
    const std::size_t rest = run - piece;
    if (rest < code::min_repeat) {
      piece = run - code::min_repeat;
    } else if (rest == code::forbidden_repeat) {
      piece = code::max_repeat - 1;
    }
    put_repeat(sink, byte, piece);
    run -= piece;
  }
  put_repeat(sink, byte, run);
}

// A move is written a batch of commands at a time, not a command at a time:
// a whole batch is stored, of which the move takes what it needs.
void write_cursor(ByteSink& sink, std::uint8_t cursor_code, unsigned count) {
  constexpr std::size_t batch = ByteSink::spare_room / 2;
  using Batch = std::array<std::uint8_t, 2 * batch>;
  static constexpr std::array<Batch, code::code_7 + 1> batches = [] {
    std::array<Batch, code::code_7 + 1> all{};
    for (std::size_t c = 0; c < all.size(); ++c) {
      for (std::size_t i = 0; i < batch; ++i) {
        all[c][2 * i] = code::video;
        all[c][2 * i + 1] = static_cast<std::uint8_t>(c);
      }
    }
    return all;
  }();
  const Batch& commands = batches[cursor_code];
  for (; count > batch; count -= batch) sink.write(commands.data(), commands.size());
  const std::size_t bytes = std::size_t{2} * count;
  if (bytes <= sink.capacity()) {
    std::memcpy(sink.take(bytes), commands.data(), commands.size());
  } else {
    sink.write(commands.data(), bytes);
  }
}

}  // namespace ravlin::converter
