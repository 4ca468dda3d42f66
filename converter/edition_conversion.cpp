#include "converter/edition_conversion.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "converter/input_codes.hpp"
#include "converter/output_codes.hpp"
#include "converter/parse_error.hpp"
#include "converter/read_cutter.hpp"
#include "converter/readable_sequence.hpp"

namespace ravlin::converter {

namespace {

static_assert(ReadMasks::reach <= ReadCutter::readable_past_end,
              "classifying a read loads only bytes every read may be read for");

constexpr std::size_t edition_numbers = 4;

// The bytes classified at a time for reads in a row: enough for a few
// dozen reads of art and for the longest read, few enough for the bytes and
// their masks to stay in the first cache.
constexpr std::size_t stretch_bytes = 4096;
static_assert(stretch_bytes >= 1024, "a stretch holds a read of any edition");

// The sequence at read[esc] that stopped at read[at], written readably: up
// to its final byte when one follows within the read, so that the reader
// sees "ESC [ ? 7 h" rather than where parsing gave up.
std::string offending(std::span<const std::uint8_t> read, std::size_t esc, std::size_t at) {
  constexpr auto is_inner = [](std::uint8_t b) { return b >= 0x20 && b <= 0x3F; };
  std::size_t end = at;
  while (end < read.size() && is_inner(read[end])) ++end;
  if (end == read.size()) {
    return readable_sequence(read.subspan(esc)) + " (cut off by the end of a read)";
  }
  if (end > at && !is_final_byte(read[end])) return readable_sequence(read.subspan(esc, end - esc));
  return readable_sequence(read.subspan(esc, end + 1 - esc));
}

// The length of the sequence text at the start of a read whose last read
// ended in an ESC: "[", its parameter and intermediate bytes and its final
// byte, as far as they go; 0 when the read does not start with "[".
std::size_t orphaned_sequence_length(std::span<const std::uint8_t> read) {
  if (read.empty() || read[0] != '[') return 0;
  constexpr auto is_inner = [](std::uint8_t b) { return b >= 0x20 && b <= 0x3F; };
  std::size_t end = 1;
  while (end < read.size() && is_inner(read[end])) ++end;
  if (end < read.size() && is_final_byte(read[end])) ++end;
  return end;
}

SequenceTokenizer::Settings tokenizer_settings(bool lenient) {
  return {.most_numbers = lenient ? std::numeric_limits<std::size_t>::max() : edition_numbers,
          .spans_pieces = lenient,
          .empty_parameters_count = false};
}

}  // namespace

EditionConversion::EditionConversion(const EditionProfile& profile, ByteSink& sink,
                                     InstructionSet instructions)
    : lenient_(profile.rules == Rules::lenient),
      wide_(usable_instructions(instructions) == InstructionSet::wide),
      read_size_(profile.read_limit - 1),  // the limit counts the terminator
      sink_(sink),
      tokenizer_(tokenizer_settings(lenient_)),
      translator_(profile, sink),
      masks_(Attention::edition, instructions) {}

bool EditionConversion::take_read(std::span<const std::uint8_t> read) {
  begin_read(read);
  if (read.empty()) return true;  // the last read of an input that ends with a line end
  masks_.classify(read);
  return convert_chunk(read) == ReadEnd::finished;
}

bool EditionConversion::take_reads(std::span<const std::uint8_t> bytes, std::size_t& taken) {
  taken = 0;
  if (read_size_ < ReadMasks::least_read_size) return true;
  std::size_t window_size = stretch_bytes;
  while (taken < bytes.size()) {
    const std::span<const std::uint8_t> window =
        bytes.subspan(taken, std::min(window_size, bytes.size() - taken));
    const std::size_t size = masks_.classify_reads(window, read_size_);
    if (size == 0) break;
    taken += size;
    const std::span<const std::uint8_t> reads = window.first(size);
    begin_read(reads);
    if (convert_chunk(reads) == ReadEnd::end_of_input) return false;
    // A read cut by its size ends the reads converted together, so a
    // screen without line ends goes one read at a time: the bytes classified
    // then are the next read's, not a stretch that is classified again
    // from its second read on.
    window_size = reads.back() == input::line_feed ? stretch_bytes : read_size_;
  }
  return true;
}

void EditionConversion::begin_read(std::span<const std::uint8_t> reads) {
  ++reads_;
  if (std::exchange(escape_ended_read_, false)) {
    if (const std::size_t orphaned = orphaned_sequence_length(reads); orphaned > 0) {
      lost_ += 1 + orphaned;  // the ESC too
    }
  }
}

void EditionConversion::finish() {
  if (tokenizer_.introduced()) drop_sequence({}, 0, DropReason::cut_off);
  tokenizer_.reset();
}

EditionConversion::ReadEnd EditionConversion::convert_chunk(std::span<const std::uint8_t> reads) {
  return wide_ ? convert_chunk_wide(reads) : convert_chunk_baseline(reads);
}

EditionConversion::ReadEnd EditionConversion::convert_chunk_baseline(
    std::span<const std::uint8_t> reads) {
  return convert_reads(reads);
}

RAVLIN_WIDE_LOOP EditionConversion::ReadEnd EditionConversion::convert_chunk_wide(
    std::span<const std::uint8_t> reads) {
  return convert_reads(reads);
}

// Inlined into each instruction set's loop, as are the scans and stores it
// calls but for the rare sequences of parse_escape().
//
// Only the last of the reads can end within a sequence or right after an
// ESC: the line feed that ends each of the others ends any sequence before
// it. So a sequence is read, translated or dropped within all of the reads
// as within its own read, but for where a read's rest is dropped; and
// literals and runs go on over the line feeds, which runs never hold. The
// reads after the first are counted from their line feeds where the
// conversion ends.
[[gnu::always_inline]] inline EditionConversion::ReadEnd EditionConversion::convert_reads(
    std::span<const std::uint8_t> read) {
  std::size_t at = 0;
  if (tokenizer_.unfinished()) {  // lenient: a sequence the last read cut off goes on
    std::size_t resumed = 0;
    const SequenceTokenizer::Token token = tokenizer_.resume(read, resumed);
    at = take_token(read, token, resumed);
  }
  // The literal spans and the common sequences are stored through out;
  // everything else goes through the sink, handed back its room first.
  const std::uint8_t* const room_end = sink_.room_end();
  std::uint8_t* out = sink_.open_room();
  ReadMasks::Stops stops = masks_.stops_from(at);
  while (at < read.size()) {
    // Everything up to the next byte that needs a decision is a literal.
    std::size_t next = stops.next();
    if (next < at) {  // within what the last stop took
      stops = masks_.stops_from(at);
      next = stops.next();
    }
    stops.pass();
    const std::size_t literal = next - at;
    if (literal <= ByteSink::spare_room && literal <= static_cast<std::size_t>(room_end - out)) {
      std::memcpy(out, read.data() + at, ByteSink::spare_room);  // write_over's store
      out += literal;
    } else {
      sink_.close_room(out);
      sink_.write(read.data() + at, literal);
      out = sink_.open_room();
    }
    if (next == read.size()) break;
    const std::uint8_t b = read[next];
    if (b == input::escape) {
      if (const std::size_t after = stored_escape(next, out, room_end); after != 0) {
        at = after;
        continue;
      }
    } else if (b != input::end_of_read && b != input::end_of_input) {
      // The first of five or more equal bytes.
      const std::size_t end = masks_.run_end(next);
      if (one_repeat(end - next) && room_end - out >= 3) {
        out = store_repeat(out, b, end - next);
      } else {
        sink_.close_room(out);
        write_repeat(sink_, b, end - next);
        out = sink_.open_room();
      }
      at = end;
      continue;
    }
    sink_.close_room(out);
    switch (b) {
      case input::end_of_read: at = skip_rest_of_read(next); break;
      case input::end_of_input:
        reads_ += masks_.line_feeds_before(next);
        return ReadEnd::end_of_input;
      default: at = parse_escape(read, next); break;  // ESC: the others are above
    }
    out = sink_.open_room();
  }
  sink_.close_room(out);
  reads_ += masks_.line_feeds_before(read.size() - 1);
  return ReadEnd::finished;
}

// A remembered short SGR sequence, or a cursor move of one number of at
// most four digits (or none), at the ESC at esc, stored at out as
// parse_escape() would write it, when it fits before room_end; returns
// where scanning goes on, 0 for any other sequence (out unchanged). The
// kind of sequence is told by its final byte, found after its parameter
// bytes in the masks, with one guess.
[[gnu::always_inline]] inline std::size_t EditionConversion::stored_escape(
    std::size_t esc, std::uint8_t*& out, const std::uint8_t* room_end) {
  const std::uint8_t* const bytes = masks_.bytes();
  const std::size_t size = masks_.size();
  // The read can be read past its end: an ESC that ends it is let through
  // to the test of where the final byte is, which it fails.
  if (bytes[esc + 1] != plain::introducer) return 0;
  const std::size_t parameters = esc + 2;
  const std::size_t length = masks_.parameter_bytes(parameters);
  const std::size_t end = parameters + length;
  if (end >= size) return 0;
  const std::uint8_t final_byte = bytes[end];
  if (final_byte == sgr::final_byte) {
    if (length > SgrKey::most_parameter_bytes) return 0;
    const SgrFunction* known = sgr_memo_.find(SgrKey::word_of(bytes + parameters, length));
    if (known == nullptr) return 0;
    // From black on black (1.1) what the sequence comes to is its entry's
    // own bits: from(0) needs neither the attribute nor any working out.
    const SgrRendition rendition = translator_.starts_from_black()
                                       ? known->from(0)
                                       : known->from(translator_.start_rendition().attribute);
    std::uint8_t* const stored = translator_.store_rendition(rendition, out, room_end);
    if (stored == nullptr) return 0;
    out = stored;
    return end + 1;
  }
  const std::uint8_t cursor = EditionTranslator::cursor_code(final_byte);
  if (cursor == 0 || length > PlainSequence::most_digits ||
      masks_.digit_bytes(parameters) < length) {
    return 0;
  }
  // Without digits the number is absent; a move of 0 moves once.
  const auto number = static_cast<unsigned>(
      plain::digits_value(bytes + parameters, std::max<std::size_t>(length, 1)));
  const unsigned count = length == 0 ? 1 : std::max(number, 1U);
  if (std::size_t{2} * count > static_cast<std::size_t>(room_end - out)) return 0;
  out = store_cursor(out, cursor, count);
  return end + 1;
}

std::size_t EditionConversion::parse_escape(std::span<const std::uint8_t> read, std::size_t esc) {
  // Most sequences of art are short SGR sequences, met again and again.
  const SgrKey sgr = SgrKey::at(masks_, esc);
  if (sgr.word != 0) {
    if (const SgrFunction* known = sgr_memo_.find(sgr.word)) {
      translator_.write_rendition(known->from(translator_.start_rendition().attribute));
      return sgr.end + 1;
    }
  }
  PlainSequence plain;
  if (masks_.read_plain_sequence(esc, plain)) {
    if (plain.final_byte == sgr::final_byte) {
      const std::span<const std::int16_t> numbers{plain.numbers.data(), plain.count};
      if (sgr.word != 0) {
        if (const SgrFunction function = SgrFunction::of(numbers); function.exact) {
          sgr_memo_.remember(sgr.word, function);
        }
      }
      translator_.apply_sgr(numbers);
      return plain.end + 1;
    }
    if (translator_.knows(plain.final_byte)) {
      return translated(read, translator_.translate(plain.sequence()), plain.end);
    }
  }
  std::size_t at = 0;
  const SequenceTokenizer::Token token = tokenizer_.start(read, esc, at);
  return take_token(read, token, at);
}

std::size_t EditionConversion::take_token(std::span<const std::uint8_t> read,
                                          SequenceTokenizer::Token token, std::size_t at) {
  switch (token) {
    case SequenceTokenizer::Token::sequence: return end_sequence(read, at);
    case SequenceTokenizer::Token::not_a_sequence:  // the ESC is dropped
      // Only the editions' own rules end a sequence with its read.
      if (at == read.size()) escape_ended_read_ = true;
      return at;
    case SequenceTokenizer::Token::unfinished:
      // The read's end reads as its terminator, a byte no sequence holds.
      if (!lenient_) fail(ParseError::Kind::unknown_command, read, at);
      return at;
    case SequenceTokenizer::Token::too_many_numbers:
      fail(ParseError::Kind::too_complicated, read, at);
  }
  return at;
}

// The sequence ends at read[at], its final byte or a byte that cannot be
// part of it; returns where scanning goes on.
std::size_t EditionConversion::end_sequence(std::span<const std::uint8_t> read, std::size_t at) {
  const ControlSequence sequence = tokenizer_.sequence();
  const std::uint8_t b = sequence.final_byte;
  if (lenient_) {
    if (!is_final_byte(b)) {  // a control byte or 0x7F to 0xFF: it is converted as input
      drop_sequence(read, at + 1, DropReason::ended_early);
      return at;
    }
    if (!translator_.knows(b) || sequence.private_marker != 0 || sequence.malformed) {
      drop_sequence(read, at + 1, DropReason::untranslated);
      return at + 1;
    }
  }
  return translated(read, translator_.translate(sequence), at);
}

std::size_t EditionConversion::translated(std::span<const std::uint8_t> read,
                                          EditionTranslator::Result result, std::size_t at) {
  switch (result) {
    case EditionTranslator::Result::translated: return at + 1;
    case EditionTranslator::Result::unknown: fail(ParseError::Kind::unknown_command, read, at);
    case EditionTranslator::Result::ends_read: return skip_rest_of_read(at);
  }
  return at + 1;
}

std::size_t EditionConversion::skip_rest_of_read(std::size_t from) {
  const std::size_t end = masks_.read_end(from);
  lost_ += end - from - 1;
  return end;
}

void EditionConversion::drop_sequence(std::span<const std::uint8_t> read, std::size_t end,
                                      DropReason reason) {
  tokenizer_.reset();
  const std::string bytes = tokenizer_.text(read, end);
  dropped_.record({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, reason);
}

void EditionConversion::fail(ParseError::Kind kind, std::span<const std::uint8_t> read,
                             std::size_t at) {
  reads_ += masks_.line_feeds_before(at);
  throw ParseError(kind, reads_, offending(read, tokenizer_.start_in_bytes(), at));
}

}  // namespace ravlin::converter
