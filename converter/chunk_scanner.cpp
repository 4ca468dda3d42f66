// The scan of one read: literal bytes copied, runs of five or more equal
// bytes compressed into repeat commands, escape sequences handed to the
// parser, and the bytes 0x00 and 0x1A.
#include <cstring>

#include "converter.hpp"
#include "input_codes.hpp"
#include "literal_scan.hpp"

namespace ravlin {

Converter::ReadEnd Converter::convert_chunk(std::span<const std::uint8_t> read) {
  // Under the lenient rules a sequence cut off by the last read goes on.
  std::size_t at = sequence_.phase == Sequence::Phase::none ? 0 : continue_escape(read, 0);
  while (at < read.size()) {
    // Everything up to the next byte that needs a decision is a literal.
    const std::size_t next = find_attention(read.data(), at, read.size());
    sink_.write(read.data() + at, next - at);
    if (next == read.size()) break;
    const std::uint8_t b = read[next];
    switch (b) {
      case input::end_of_read: return ReadEnd::finished;  // drops the rest of the read
      case input::end_of_input: return ReadEnd::end_of_input;
      case input::escape: at = parse_escape(read, next); break;
      default: {  // the first of five or more equal bytes
        const std::size_t end = run_end(read.data(), next, read.size());
        write_repeat(sink_, b, end - next);
        at = end;
      }
    }
  }
  return ReadEnd::finished;
}

}  // namespace ravlin
