#include "output_codes.hpp"

#include <algorithm>

namespace ravlin {

ByteSink::ByteSink(Drain& drain, std::size_t capacity)
    : drain_(drain),
      capacity_(std::max<std::size_t>(capacity, 1)),
      buffer_(std::make_unique_for_overwrite<std::uint8_t[]>(capacity_)) {}

void ByteSink::flush() {
  if (used_ == 0) return;
  drain_.drain({buffer_.get(), used_});
  used_ = 0;
}

void ByteSink::write_slow(const std::uint8_t* bytes, std::size_t count) {
  flush();
  if (count >= capacity_) {
    drain_.drain({bytes, count});
    return;
  }
  std::memcpy(buffer_.get(), bytes, count);
  used_ = count;
}

namespace {

void put_repeat(ByteSink& sink, std::uint8_t byte, std::size_t count) {
  const std::uint8_t command[] = {code::repeat, byte, static_cast<std::uint8_t>(count)};
  sink.write(command, sizeof command);
}

void put_video(ByteSink& sink, std::uint8_t command_code) {
  const std::uint8_t command[] = {code::video, command_code};
  sink.write(command, sizeof command);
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

void write_set_attribute(ByteSink& sink, std::uint8_t attribute) {
  const std::uint8_t command[] = {code::video, code::set_attribute, code::attribute_lead,
                                  attribute};
  sink.write(command, sizeof command);
}

void write_blink(ByteSink& sink) {
  put_video(sink, code::blink);
}

// A long move is written a batch of commands at a time, not a command at a
// time.
void write_cursor(ByteSink& sink, std::uint8_t cursor_code, unsigned count) {
  constexpr unsigned batch = 32;
  std::uint8_t commands[2 * batch];
  for (std::size_t i = 0; i < std::min(count, batch); ++i) {
    commands[2 * i] = code::video;
    commands[2 * i + 1] = cursor_code;
  }
  for (; count > batch; count -= batch) sink.write(commands, sizeof commands);
  sink.write(commands, std::size_t{2} * count);
}

void write_goto(ByteSink& sink, unsigned row, unsigned column) {
  const std::uint8_t command[] = {code::video, code::go_to, static_cast<std::uint8_t>(row),
                                  static_cast<std::uint8_t>(column)};
  sink.write(command, sizeof command);
}

void write_clear_screen(ByteSink& sink) {
  sink.put(code::clear_screen);
}

}  // namespace ravlin
