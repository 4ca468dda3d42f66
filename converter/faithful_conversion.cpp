#include "converter/faithful_conversion.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <utility>

#include "converter/attribute_colours.hpp"
#include "converter/faithful_colours.hpp"
#include "converter/faithful_commands.hpp"
#include "converter/input_codes.hpp"
#include "converter/plain_sequence.hpp"
#include "converter/sgr_rendition.hpp"

namespace ravlin::converter {

namespace {

constexpr std::size_t tab_width = 8;
constexpr std::size_t last_column = BbsWriter::width - 1;
constexpr std::size_t kept_escape_bytes = 64;

enum class ByteClass : std::uint8_t { glyph, control, blank, escape, end_of_input };

constexpr std::array<ByteClass, 256> byte_classes = [] {
  std::array<ByteClass, 256> classes{};
  for (unsigned byte = 0; byte < classes.size(); ++byte) {
    if (input::is_control(static_cast<std::uint8_t>(byte))) classes[byte] = ByteClass::control;
  }
  classes[0x00] = ByteClass::blank;
  classes[input::escape] = ByteClass::escape;
  classes[input::end_of_input] = ByteClass::end_of_input;
  return classes;
}();

constexpr SgrEffect set_flag(std::uint16_t flag, bool on) {
  return {static_cast<std::uint16_t>(~flag), on ? flag : std::uint16_t{0}};
}
constexpr SgrEffect set_foreground(std::uint16_t colour) {
  return {static_cast<std::uint16_t>(~SgrPen::foreground_mask), colour};
}
constexpr SgrEffect set_background(std::uint16_t colour) {
  return {static_cast<std::uint16_t>(~SgrPen::background_mask),
          static_cast<std::uint16_t>(colour << SgrPen::background_shift)};
}

// What SGR numbers 0 to 107 do; those without an entry change nothing.
constexpr std::array<SgrEffect, 108> sgr_effects = [] {
  std::array<SgrEffect, 108> table{};
  table[0] = {0, SgrPen::reset};
  table[1] = set_flag(SgrPen::bold, true);
  table[22] = set_flag(SgrPen::bold, false);
  table[5] = set_flag(SgrPen::blink, true);
  table[6] = set_flag(SgrPen::blink, true);
  table[25] = set_flag(SgrPen::blink, false);
  table[7] = set_flag(SgrPen::reverse, true);
  table[27] = set_flag(SgrPen::reverse, false);
  table[39] = set_foreground(SgrPen::default_colour);
  table[49] = set_background(SgrPen::default_colour);
  for (unsigned i = 0; i < 8; ++i) {
    table[30 + i] = set_foreground(indexed_colour(i));
    table[40 + i] = set_background(indexed_colour(i));
    table[90 + i] = set_foreground(indexed_colour(8 + i));
    table[100 + i] = set_background(indexed_colour(8 + i));
  }
  return table;
}();

constexpr bool is_digit(std::uint8_t b) {
  return b >= '0' && b <= '9';
}

// The most digits simple_sgr reads in a number.
constexpr std::size_t simple_digits = 3;

// The bytes the masks are made for at a time: enough that making them and
// a sequence cut by a block's end are rare, few enough that the masks stay
// in the nearest cache.
constexpr std::size_t block_bytes = std::size_t{8} * 1024;
// The last bytes of a feed, drawn from a copy: those that cannot be read
// for ReadMasks::reach bytes past in place.
constexpr std::size_t tail_bytes = ReadMasks::reach;
static_assert(block_bytes > tail_bytes);

// The colours a glyph drawn with pen shows in: bold is the bright form of
// the foreground, reverse swaps the two, and a bright background shows as
// its dark form, the nearest a BBS terminal has.
constexpr ShownCell shown_colours(SgrPen pen) {
  const unsigned foreground_bits = pen.bits & SgrPen::foreground_mask;
  const unsigned background_bits = (pen.bits & SgrPen::background_mask) >> SgrPen::background_shift;
  auto foreground = static_cast<std::uint8_t>(
      foreground_bits == SgrPen::default_colour ? colour::white : foreground_bits);
  if ((pen.bits & SgrPen::bold) != 0) foreground |= colour::bright;
  auto background = static_cast<std::uint8_t>(
      background_bits == SgrPen::default_colour ? colour::black : background_bits);
  if ((pen.bits & SgrPen::reverse) != 0) std::swap(foreground, background);
  return {' ', foreground, static_cast<std::uint8_t>(background & ~colour::bright),
          (pen.bits & SgrPen::blink) != 0};
}

// Every bit an SGR pen uses.
constexpr std::uint16_t pen_bits = (SgrPen::reverse << 1) - 1;

// shown_colours of every pen, looked up once a pen changes: art changes
// the pen at nearly every sequence.
constexpr auto pen_colours = [] {
  std::array<ShownCell, pen_bits + 1> table{};
  for (unsigned bits = 0; bits < table.size(); ++bits) {
    table[bits] = shown_colours({static_cast<std::uint16_t>(bits)});
  }
  return table;
}();

// What one part of an SGR sequence does to the pen.
SgrEffect effect_of(const SgrPart& part) {
  if (part.colour_kind == 0) {
    if (static_cast<std::size_t>(part.value) < sgr_effects.size()) return sgr_effects[part.value];
    return {};
  }
  const std::uint8_t colour = part.colour_kind == 5
                                  ? nearest_of_256(static_cast<unsigned>(part.colour[0]))
                                  : nearest_of_rgb(static_cast<std::uint8_t>(part.colour[0]),
                                                   static_cast<std::uint8_t>(part.colour[1]),
                                                   static_cast<std::uint8_t>(part.colour[2]));
  return part.value == 38 ? set_foreground(colour) : set_background(colour);
}

// What the SGR sequence of simple_sgr's shape at bytes[esc] does, read into
// effect; returns where scanning goes on, or 0 for any other shape.
std::size_t read_simple_sgr(std::span<const std::uint8_t> bytes, std::size_t esc,
                            SgrEffect& effect) {
  std::size_t at = esc + 1;
  if (at + 1 >= bytes.size() || bytes[at] != '[') return 0;
  ++at;
  if (bytes[at] == 'm') {
    effect = sgr_effects[0];
    return at + 1;
  }
  SgrEffect read;
  for (;;) {
    unsigned value = 0;
    const std::size_t first = at;
    while (at < bytes.size() && at - first < simple_digits && is_digit(bytes[at])) {
      value = value * 10 + (bytes[at] - '0');
      ++at;
    }
    if (at == first || at == bytes.size() || value == 38 || value == 48) return 0;
    if (value < sgr_effects.size()) read = read.then(sgr_effects[value]);
    if (bytes[at] == 'm') break;
    if (bytes[at] != ';') return 0;
    ++at;
  }
  effect = read;
  return at + 1;
}

// What a whole SGR sequence does to the pen, as one effect.
SgrEffect effect_of_sgr(std::span<const std::int16_t> numbers) {
  SgrEffect effect;
  for_each_sgr_part(numbers,
                    [&effect](const SgrPart& part) { effect = effect.then(effect_of(part)); });
  return effect;
}

}  // namespace

FaithfulConversion::FaithfulConversion(ByteSink& sink, Scan scan, InstructionSet instructions)
    : scan_(scan),
      writer_(sink),
      tokenizer_({.most_numbers = std::numeric_limits<std::size_t>::max(),
                  .spans_pieces = true,
                  .empty_parameters_count = true}),
      masks_(Attention::faithful, instructions),
      tail_(std::make_unique<std::uint8_t[]>(tail_bytes + ReadMasks::reach)) {}

// The feed is drawn in blocks; the output does not depend on how the input
// is cut, so a block is drawn as a piece fed on its own would be.
bool FaithfulConversion::feed(std::span<const std::uint8_t> bytes) {
  if (full_) {
    lost_ += bytes.size();
    return true;
  }
  std::size_t done = 0;
  while (done < bytes.size() && !ended_) {
    const std::span<const std::uint8_t> rest = bytes.subspan(done);
    const std::span<const std::uint8_t> block = scan_ == Scan::plain ? rest : readable_block(rest);
    const std::size_t drawn =
        scan_ == Scan::plain ? draw_block<Scan::plain>(block) : draw_block<Scan::masks>(block);
    done += block.size();
    if (full_) lost_ += block.size() - drawn + (bytes.size() - done);
  }
  if (ended_) writer_.flush();
  return !ended_ || full_;
}

std::span<const std::uint8_t> FaithfulConversion::readable_block(
    std::span<const std::uint8_t> rest) {
  if (rest.size() > tail_bytes) return rest.first(std::min(block_bytes, rest.size() - tail_bytes));
  std::memcpy(tail_.get(), rest.data(), rest.size());
  return {tail_.get(), rest.size()};
}

template <FaithfulConversion::Scan scan>
std::size_t FaithfulConversion::draw_block(std::span<const std::uint8_t> bytes) {
  if constexpr (scan == Scan::masks) masks_.classify(bytes);
  std::size_t at = 0;
  if (tokenizer_.unfinished()) {
    std::size_t resumed = 0;
    const SequenceTokenizer::Token token = tokenizer_.resume(bytes, resumed);
    at = take_token(bytes, token, resumed);
  } else if (in_escape_sequence_) {
    at = in_escape_sequence(bytes, 0);
  }
  while (at < bytes.size() && !ended_) {
    if (const std::size_t end = glyphs_end<scan>(bytes, at); end != at) {
      at += draw_glyphs<scan>(bytes.subspan(at, end - at));
      if (at == bytes.size() || ended_) break;
    }
    const std::uint8_t b = bytes[at];
    switch (byte_classes[b]) {
      case ByteClass::glyph: break;  // never: the glyphs are drawn
      case ByteClass::control:
        take_control(b);
        ++at;
        break;
      case ByteClass::blank:
        draw(' ');
        ++at;
        break;
      case ByteClass::end_of_input: ended_ = true; break;
      case ByteClass::escape: at = take_escape<scan>(bytes, at); break;
    }
  }
  return at;
}

// Where the glyphs from bytes[at] on end.
template <FaithfulConversion::Scan scan>
std::size_t FaithfulConversion::glyphs_end(std::span<const std::uint8_t> bytes,
                                           std::size_t at) const {
  if constexpr (scan == Scan::masks) {
    return masks_.next_attention(at);
  } else {
    while (at < bytes.size() && byte_classes[bytes[at]] == ByteClass::glyph) ++at;
    return at;
  }
}

template <FaithfulConversion::Scan scan>
std::size_t FaithfulConversion::take_escape(std::span<const std::uint8_t> bytes, std::size_t esc) {
  if constexpr (scan == Scan::masks) {
    if (const std::size_t end = masked_sequence(bytes, esc); end != 0) return end;
  } else {
    if (const std::size_t sgr = simple_sgr(bytes, esc); sgr != 0) return sgr;
    if (const std::size_t plain = plain_sequence(bytes, esc); plain != 0) return plain;
  }
  std::size_t next = 0;
  const SequenceTokenizer::Token token = tokenizer_.start(bytes, esc, next);
  return take_token(bytes, token, next);
}

void FaithfulConversion::finish() {
  if (tokenizer_.introduced()) drop_sequence({}, 0, DropReason::cut_off);
  tokenizer_.reset();
  if (in_escape_sequence_) record_drop(std::exchange(escape_text_, {}), DropReason::cut_off);
  in_escape_sequence_ = false;
  writer_.flush();
}

std::size_t FaithfulConversion::take_token(std::span<const std::uint8_t> bytes,
                                           SequenceTokenizer::Token token, std::size_t at) {
  switch (token) {
    case SequenceTokenizer::Token::unfinished: return bytes.size();
    case SequenceTokenizer::Token::not_a_sequence: return after_escape(bytes, at);
    case SequenceTokenizer::Token::too_many_numbers:  // never: any number of numbers is read
    case SequenceTokenizer::Token::sequence: break;
  }
  const ControlSequence sequence = tokenizer_.sequence();
  if (!is_final_byte(
          sequence.final_byte)) {  // a control byte or 0x7F to 0xFF ended it: drawn as input
    drop_sequence(bytes, at + 1, DropReason::ended_early);
    return at;
  }
  if (!execute(sequence)) drop_sequence(bytes, at + 1, DropReason::untranslated);
  return at + 1;
}

// The sequence at the block's ESC at esc, when it is a plain one that
// changes the screen, drawn; a short SGR sequence met before by what it
// did then. Returns where scanning goes on, or 0 to leave the sequence to
// the tokenizer.
std::size_t FaithfulConversion::masked_sequence(std::span<const std::uint8_t> bytes,
                                                std::size_t esc) {
  const SgrKey key = SgrKey::at(masks_, esc);
  if (key.word != 0) {
    if (const SgrEffect* known = sgr_memo_.find(key.word)) {
      apply_effect(*known);
      return key.end + 1;
    }
    SgrEffect effect;
    if (const std::size_t end = read_simple_sgr(bytes, esc, effect); end != 0) {
      sgr_memo_.remember(key.word, effect);
      apply_effect(effect);
      return end;
    }
  }
  PlainSequence plain;
  if (!masks_.read_plain_sequence(esc, plain) || plain.empty_parameters) return 0;
  if (plain.final_byte == sgr::final_byte) {
    const SgrEffect effect = effect_of_sgr({plain.numbers.data(), plain.count});
    if (key.word != 0) sgr_memo_.remember(key.word, effect);
    apply_effect(effect);
    return plain.end + 1;
  }
  if (!execute(plain.sequence())) return 0;
  return plain.end + 1;
}

// Most sequences of art set colours: ESC [ m, or ESC [ and numbers of one
// to three digits, none 38 or 48, between semicolons, and m. Such a
// sequence at bytes[esc], whole in bytes, is applied here; returns where
// scanning goes on, or 0 to leave it to the general readers.
std::size_t FaithfulConversion::simple_sgr(std::span<const std::uint8_t> bytes, std::size_t esc) {
  SgrEffect effect;
  const std::size_t end = read_simple_sgr(bytes, esc, effect);
  if (end != 0) apply_effect(effect);
  return end;
}

// The plain sequence at bytes[esc] drawn, when there is one that changes
// the screen; returns where scanning goes on, or 0 to leave the sequence to
// the tokenizer.
std::size_t FaithfulConversion::plain_sequence(std::span<const std::uint8_t> bytes,
                                               std::size_t esc) {
  PlainSequence plain;
  if (bytes.size() - esc < plain_sequence_reach ||
      !read_plain_sequence(bytes.data(), bytes.size(), esc, plain) || plain.empty_parameters ||
      !execute(plain.sequence())) {
    return 0;
  }
  return plain.end + 1;
}

// ESC and a byte other than "[": with intermediates and a final byte it is
// a sequence of its own, which shows nothing; before anything else, the ESC
// alone is dropped.
std::size_t FaithfulConversion::after_escape(std::span<const std::uint8_t> bytes, std::size_t at) {
  escape_text_ = "\x1B";
  in_escape_sequence_ = true;
  return in_escape_sequence(bytes, at);
}

std::size_t FaithfulConversion::in_escape_sequence(std::span<const std::uint8_t> bytes,
                                                   std::size_t at) {
  for (; at < bytes.size(); ++at) {
    const std::uint8_t b = bytes[at];
    const EscapeByte kind = escape_byte(b);
    if (kind != EscapeByte::other) {
      if (escape_text_.size() < kept_escape_bytes) escape_text_ += static_cast<char>(b);
      if (kind == EscapeByte::intermediate) continue;
      in_escape_sequence_ = false;
      record_drop(std::exchange(escape_text_, {}), DropReason::untranslated);
      return at + 1;
    }
    in_escape_sequence_ = false;
    record_drop(std::exchange(escape_text_, {}), DropReason::ended_early);
    return at;
  }
  return at;
}

bool FaithfulConversion::execute(const ControlSequence& sequence) {
  const std::int16_t first = sequence.number(0);
  switch (faithful_command(sequence)) {
    case FaithfulCommand::none: return false;
    case FaithfulCommand::cursor_up:
      move_to(row_ - std::min(row_, count_of(first)), column_);
      break;
    case FaithfulCommand::cursor_down: move_to(row_ + count_of(first), column_); break;
    case FaithfulCommand::cursor_right:
      move_to(row_, std::min(last_column, column_ + count_of(first)));
      break;
    case FaithfulCommand::cursor_left:
      move_to(row_, column_ - std::min(column_, count_of(first)));
      break;
    case FaithfulCommand::go_to:
      move_to(count_of(first) - 1, std::min(count_of(sequence.number(1)), BbsWriter::width) - 1);
      break;
    case FaithfulCommand::erase_display: erase_display(value_of(first)); break;
    case FaithfulCommand::erase_line: erase_line(value_of(first)); break;
    case FaithfulCommand::save_cursor:
      saved_row_ = row_;
      saved_column_ = column_;
      break;
    case FaithfulCommand::restore_cursor: move_to(saved_row_, saved_column_); break;
    case FaithfulCommand::graphic_rendition: apply_sgr(sequence); break;
    case FaithfulCommand::autowrap_on: autowrap_ = true; break;
    case FaithfulCommand::autowrap_off: autowrap_ = false; break;
  }
  return true;
}

void FaithfulConversion::take_control(std::uint8_t byte) {
  switch (byte) {
    case input::carriage_return: move_to(row_, 0); break;
    case input::line_feed: move_to(row_ + 1, column_); break;
    case input::backspace: move_to(row_, column_ == 0 ? 0 : column_ - 1); break;
    case input::tab:  // a wrap in waiting stays so
      if (!wrap_pending_) column_ = std::min(last_column, (column_ / tab_width + 1) * tab_width);
      break;
    default: break;  // the bell
  }
}

// The glyphs, those before the last column as one span, or, in the plain
// scan, one by one, which is what the spans are checked against; returns
// how many were taken (all, unless the screen filled).
template <FaithfulConversion::Scan scan>
std::size_t FaithfulConversion::draw_glyphs(std::span<const std::uint8_t> glyphs) {
  std::size_t at = 0;
  while (at < glyphs.size() && !ended_) {
    if (scan == Scan::plain || wrap_pending_ || column_ == last_column) {
      draw(glyphs[at++]);
      continue;
    }
    const std::size_t span = std::min(last_column - column_, glyphs.size() - at);
    writer_.draw_span(row_, column_, glyphs.subspan(at, span), pen_colours_);
    column_ += span;
    at += span;
  }
  return at;
}

// A glyph where the cursor is; after the last column the cursor waits there
// and the next glyph goes on to the next row, unless wrapping is off.
void FaithfulConversion::draw(std::uint8_t glyph) {
  if (wrap_pending_) {
    move_to(row_ + 1, 0);
    if (full_) {
      ++lost_;  // this glyph
      return;
    }
  }
  writer_.draw(row_, column_, pen_cell(glyph));
  if (column_ < last_column) {
    ++column_;
  } else if (autowrap_) {
    wrap_pending_ = true;
  }
}

// Every move ends a wrap in waiting. A move below the last row fills the
// screen: nothing more is drawn, and the rest of the input is lost.
void FaithfulConversion::move_to(std::size_t row, std::size_t column) {
  wrap_pending_ = false;
  if (row >= max_rows) {
    full_ = true;
    ended_ = true;
    return;
  }
  row_ = row;
  column_ = column;
  rows_ = std::max(rows_, row + 1);
}

void FaithfulConversion::erase_display(int mode) {
  const std::uint8_t background = pen_background();
  switch (mode) {
    case 0:
      writer_.blank(row_, column_, last_column, background);
      for (std::size_t row = row_ + 1; row < rows_; ++row) {
        writer_.blank(row, 0, last_column, background);
      }
      break;
    case 1:
      for (std::size_t row = 0; row < row_; ++row) writer_.blank(row, 0, last_column, background);
      writer_.blank(row_, 0, column_, background);
      break;
    default:
      writer_.clear(rows_, background);
      move_to(0, 0);
      break;
  }
}

void FaithfulConversion::erase_line(int mode) {
  const std::uint8_t background = pen_background();
  switch (mode) {
    case 0: writer_.blank(row_, column_, last_column, background); break;
    case 1: writer_.blank(row_, 0, column_, background); break;
    default: writer_.blank(row_, 0, last_column, background); break;
  }
}

// The cell a glyph is drawn in, in the pen's colours.
ShownCell FaithfulConversion::pen_cell(std::uint8_t glyph) const {
  return {glyph, pen_colours_.foreground, pen_colours_.background, pen_colours_.blink};
}

ShownCell FaithfulConversion::colours_of(SgrPen pen) {
  return pen_colours[pen.bits & pen_bits];
}

std::uint8_t FaithfulConversion::pen_background() const {
  return pen_cell(' ').background;
}

// Each part applied in turn: the plain counterpart of effect_of_sgr.
void FaithfulConversion::apply_sgr(const ControlSequence& sequence) {
  SgrPen pen = pen_;
  for_each_sgr_part(sequence.numbers, [&pen](const SgrPart& part) { effect_of(part).apply(pen); });
  set_pen(pen);
}

void FaithfulConversion::apply_effect(SgrEffect effect) {
  SgrPen pen = pen_;
  effect.apply(pen);
  set_pen(pen);
}

void FaithfulConversion::set_pen(SgrPen pen) {
  pen_ = pen;
  pen_colours_ = colours_of(pen_);
}

void FaithfulConversion::record_drop(std::string text, DropReason reason) {
  dropped_.record({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, reason);
}

void FaithfulConversion::drop_sequence(std::span<const std::uint8_t> bytes, std::size_t end,
                                       DropReason reason) {
  tokenizer_.reset();
  record_drop(tokenizer_.text(bytes, end), reason);
}

}  // namespace ravlin::converter
