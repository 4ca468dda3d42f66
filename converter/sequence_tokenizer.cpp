/*
 * A state machine that reads one control sequence, in one span of bytes or across several. start
 * clears the state and reads on through the introducer to the parameters; where spans_pieces is
 * set and the bytes run out, suspend saves what was read and phase_ tells resume where to go on.
 * The numbers gather in numbers_ until a final byte ends the sequence. Only then does sequence()
 * describe it whole, and the next start begins it all anew.
 */
#include "converter/sequence_tokenizer.hpp"

#include <algorithm>

#include "converter/input_codes.hpp"

namespace ravlin::converter {

namespace {

constexpr std::uint8_t control_sequence_introducer = '[';
constexpr std::uint8_t parameter_separator = ';';

// Bytes of a sequence kept from earlier spans to name it by.
constexpr std::size_t kept_sequence_bytes = 64;

constexpr bool is_digit(std::uint8_t b) {
  return b >= '0' && b <= '9';
}
constexpr bool is_private_marker(std::uint8_t b) {
  return b >= '<' && b <= '?';
}
constexpr bool is_other_parameter(std::uint8_t b) {
  return b == ':' || is_private_marker(b);
}
constexpr bool is_intermediate(std::uint8_t b) {
  return b >= 0x20 && b <= 0x2F;
}

}  // namespace

SequenceTokenizer::Token SequenceTokenizer::start(std::span<const std::uint8_t> bytes,
                                                  std::size_t esc, std::size_t& at) {
  // number_ and numbers_ need no clearing: the one is read only while in_number_ is set, the other
  // only up to count_.
  phase_ = Phase::after_escape;
  start_ = esc;
  count_ = 0;
  in_number_ = false;
  after_separator_ = false;
  has_parameters_ = false;
  private_marker_ = 0;
  malformed_ = false;
  earlier_.clear();
  at = esc + 1;
  return read_introducer(bytes, at);
}

SequenceTokenizer::Token SequenceTokenizer::resume(std::span<const std::uint8_t> bytes,
                                                   std::size_t& at) {
  at = 0;
  if (phase_ == Phase::after_escape) return read_introducer(bytes, at);
  // A number that the last bytes ended right after has ended too.
  if (in_number_ && !bytes.empty() && !is_digit(bytes[0])) end_number(number_);
  return read_parameters(bytes, at);
}

ControlSequence SequenceTokenizer::sequence() const {
  // The span looks into numbers_, which the next sequence overwrites. count_ may exceed the array,
  // hence the min.
  return {.numbers = std::span<const std::int16_t>(numbers_.data(), std::min(count_, kept_numbers)),
          .final_byte = final_byte_,
          .private_marker = private_marker_,
          .malformed = malformed_ || count_ > kept_numbers};
}

std::string SequenceTokenizer::text(std::span<const std::uint8_t> bytes, std::size_t end) const {
  std::string text = earlier_;
  if (end > start_)
    text.append(bytes.begin() + static_cast<std::ptrdiff_t>(start_),
                bytes.begin() + static_cast<std::ptrdiff_t>(end));
  return text;
}

// The byte after the ESC: "[" starts a control sequence; anything else
// leaves the ESC alone and is scanned as usual.
SequenceTokenizer::Token SequenceTokenizer::read_introducer(std::span<const std::uint8_t> bytes,
                                                            std::size_t& at) {
  // With spans_pieces an ESC as the last byte waits for the next span; without it, that ESC is
  // not_a_sequence.
  if (at == bytes.size() && settings_.spans_pieces) return suspend(bytes, at);
  if (at == bytes.size() || bytes[at] != control_sequence_introducer) {
    phase_ = Phase::none;
    return Token::not_a_sequence;
  }
  phase_ = Phase::parameters;
  ++at;
  return read_parameters(bytes, at);
}

SequenceTokenizer::Token SequenceTokenizer::read_parameters(std::span<const std::uint8_t> bytes,
                                                            std::size_t& at) {
  while (at < bytes.size()) {
    const std::uint8_t b = bytes[at];
    if (is_digit(b)) {
      if (read_number(bytes, at) == Token::too_many_numbers) return Token::too_many_numbers;
      continue;
    }
    if (b == parameter_separator) {
      // A separator adds an absent number only when no value stood before it: "; 5" gives absent
      // and 5, "5 ; ; 7" gives 5, absent and 7. An empty parameter right before the final byte
      // adds none.
      if (settings_.empty_parameters_count && (!has_parameters_ || after_separator_)) {
        end_number(static_cast<std::uint16_t>(ControlSequence::absent));
      }
      has_parameters_ = true;
      after_separator_ = true;
      ++at;
      continue;
    }
    if (settings_.spans_pieces && (is_other_parameter(b) || is_intermediate(b))) {
      add_other_byte(b);
      ++at;
      continue;
    }
    // Whatever byte is left ends the sequence, and at stays on it.
    phase_ = Phase::none;
    final_byte_ = b;
    return Token::sequence;
  }
  if (settings_.spans_pieces) return suspend(bytes, at);
  return Token::unfinished;
}

// The digit run at bytes[at], computed in 16 bits, so that a long run wraps.
// A run that the end of the bytes cuts off goes on in the next.
SequenceTokenizer::Token SequenceTokenizer::read_number(std::span<const std::uint8_t> bytes,
                                                        std::size_t& at) {
  std::uint16_t value = 0;
  if (in_number_) {
    value = number_;
  } else if (count_ == settings_.most_numbers) {
    return Token::too_many_numbers;
  }
  for (; at < bytes.size() && is_digit(bytes[at]); ++at) {
    value = static_cast<std::uint16_t>(value * 10 + (bytes[at] - '0'));
  }
  // More digits may follow in the next span, so the number is not counted yet: "4" at the end here
  // and "4 m" there make 44.
  if (at == bytes.size()) {
    in_number_ = true;
    number_ = value;
  } else {
    end_number(value);
  }
  has_parameters_ = true;
  after_separator_ = false;
  return Token::sequence;
}

void SequenceTokenizer::end_number(std::uint16_t value) {
  // Past kept_numbers the value is dropped but still counted, which is how sequence() knows to
  // report malformed.
  if (count_ < kept_numbers) numbers_[count_] = static_cast<std::int16_t>(value);
  ++count_;
  in_number_ = false;
}

// A private marker first, or any other parameter or intermediate byte.
void SequenceTokenizer::add_other_byte(std::uint8_t b) {
  // In "? 2 5" the "?" is the private marker; in "2 ? 5" it comes too late and marks the sequence
  // malformed.
  if (is_private_marker(b) && !has_parameters_) {
    private_marker_ = b;
  } else {
    malformed_ = true;
  }
  has_parameters_ = true;
  after_separator_ = false;
}

// The bytes ended inside the sequence, which goes on in the next.
SequenceTokenizer::Token SequenceTokenizer::suspend(std::span<const std::uint8_t> bytes,
                                                    std::size_t& at) {
  const std::span<const std::uint8_t> part = bytes.subspan(start_);
  // With 50 bytes kept already, a part of 20 adds only its first 14.
  const std::size_t room = kept_sequence_bytes - std::min(kept_sequence_bytes, earlier_.size());
  earlier_.append(part.begin(),
                  part.begin() + static_cast<std::ptrdiff_t>(std::min(room, part.size())));
  // The sequence now covers the next span from its first byte, so text() and a further suspend
  // must count from 0.
  start_ = 0;
  at = bytes.size();
  return Token::unfinished;
}

}  // namespace ravlin::converter
