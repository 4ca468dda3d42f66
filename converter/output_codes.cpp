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

// A move is written a batch of commands at a time (CursorBatches), each
// batch as write() would write it.
void write_cursor(ByteSink& sink, std::uint8_t cursor_code, unsigned count) {
  const CursorBatches::Batch& commands = CursorBatches::of(cursor_code);
  for (; count > CursorBatches::commands; count -= CursorBatches::commands) {
    sink.write(commands.data(), commands.size());
  }
  const std::size_t bytes = std::size_t{2} * count;
  if (bytes <= sink.capacity()) {
    std::memcpy(sink.take(bytes), commands.data(), commands.size());
  } else {
    sink.write(commands.data(), bytes);
  }
}

}  // namespace ravlin::converter
