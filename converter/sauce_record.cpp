/*
 * Works back from the end of the bytes, counting the comment block in only when its id stands
 * where the line count puts it.
 */
#include "converter/sauce_record.hpp"

#include <string_view>

namespace ravlin::converter {

namespace {

using namespace sauce;

bool starts_with(std::span<const std::uint8_t> bytes, std::string_view text) {
  return bytes.size() >= text.size() && std::equal(text.begin(), text.end(), bytes.begin());
}

}  // namespace

std::size_t sauce_record_start(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < record_size) return bytes.size();
  const std::size_t record = bytes.size() - record_size;
  if (!starts_with(bytes.subspan(record), record_id)) return bytes.size();
  const std::size_t lines = bytes[record + comment_lines_at];
  const std::size_t comments = comment_id.size() + comment_line_size * lines;
  // The size test comes before the subtraction, which would wrap below zero. Two lines take 5 + 2
  // * 64 = 133 bytes; with fewer before the record, its own start is returned.
  if (lines > 0 && record >= comments &&
      starts_with(bytes.subspan(record - comments), comment_id)) {
    return record - comments;
  }
  return record;
}

}  // namespace ravlin::converter
