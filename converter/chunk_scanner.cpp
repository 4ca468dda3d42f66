// The scan of one read: literal bytes copied, runs of five or more equal
// bytes compressed into repeat commands, escape sequences handed to the
// parser, and the bytes 0x00 and 0x1A.
#include "converter/converter.hpp"
#include "converter/input_codes.hpp"

namespace ravlin::converter {

namespace {

bool is_input_code(std::uint8_t b) {
  return b == input::end_of_read || b == input::end_of_input || b == input::escape;
}

// True when read[at] is an input code or the first of five equal bytes.
bool needs_attention(std::span<const std::uint8_t> read, std::size_t at) {
  const std::uint8_t b = read[at];
  if (is_input_code(b)) return true;
  return at + code::min_repeat <= read.size() && b == read[at + 1] && b == read[at + 2] &&
         b == read[at + 3] && b == read[at + 4];
}

// The first position from at on that needs attention, or the read's size.
std::size_t find_attention(std::span<const std::uint8_t> read, std::size_t at) {
  while (at < read.size() && !needs_attention(read, at)) ++at;
  return at;
}

// The end of the run of bytes equal to read[at]: the first position after
// at that holds another byte, or the read's size.
std::size_t run_end(std::span<const std::uint8_t> read, std::size_t at) {
  const std::uint8_t b = read[at];
  std::size_t end = at + 1;
  while (end < read.size() && read[end] == b) ++end;
  return end;
}

}  // namespace

Converter::ReadEnd Converter::convert_chunk(std::span<const std::uint8_t> read) {
  // Under the lenient rules a sequence cut off by the last read goes on.
  std::size_t at = sequence_.phase == Sequence::Phase::none ? 0 : continue_escape(read, 0);
  while (at < read.size()) {
    // Everything up to the next byte that needs a decision is a literal.
    const std::size_t next = find_attention(read, at);
    sink_.write(read.data() + at, next - at);
    if (next == read.size()) break;
    const std::uint8_t b = read[next];
    switch (b) {
      case input::end_of_read: return ReadEnd::finished;  // drops the rest of the read
      case input::end_of_input: return ReadEnd::end_of_input;
      case input::escape: at = parse_escape(read, next); break;
      default: {  // the first of five or more equal bytes
        const std::size_t end = run_end(read, next);
        write_repeat(sink_, b, end - next);
        at = end;
      }
    }
  }
  return ReadEnd::finished;
}

}  // namespace ravlin::converter
