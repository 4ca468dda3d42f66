// The faithful rules: the input drawn as an ANSI terminal draws it (80
// columns, rows growing downwards, the deferred wrap, the cursor moves,
// clears and colours), and each cell written, in the input's order, so that
// a BBS terminal shows the same screen. What an ANSI terminal would do with
// any other sequence changes nothing on the screen; such sequences are
// dropped and counted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "converter/bbs_writer.hpp"
#include "converter/byte_sink.hpp"
#include "converter/control_sequence.hpp"
#include "converter/dropped_sequences.hpp"
#include "converter/instruction_set.hpp"
#include "converter/read_masks.hpp"
#include "converter/sequence_tokenizer.hpp"
#include "converter/sgr_memo.hpp"

namespace ravlin::converter {

// The pen as SGR leaves it, packed so that each SGR number changes it by
// one mask and one set: the foreground and background as attribute colours
// (0 to 15) or default_colour, bold, blink and reverse.
struct SgrPen {
  static constexpr std::uint16_t default_colour = 16;
  static constexpr std::uint16_t foreground_mask = 0x001F;
  static constexpr unsigned background_shift = 5;
  static constexpr std::uint16_t background_mask = 0x001F << background_shift;
  static constexpr std::uint16_t bold = 1U << 10;
  static constexpr std::uint16_t blink = 1U << 11;
  static constexpr std::uint16_t reverse = 1U << 12;
  static constexpr std::uint16_t reset = default_colour | (default_colour << background_shift);

  std::uint16_t bits = reset;
};

// What one SGR number, or a whole SGR sequence, does to the pen: the bits
// it keeps, then those it sets.
struct SgrEffect {
  std::uint16_t keep = 0xFFFF;
  std::uint16_t set = 0;

  void apply(SgrPen& pen) const { pen.bits = static_cast<std::uint16_t>((pen.bits & keep) | set); }
  // This effect and then next, as one.
  SgrEffect then(SgrEffect next) const {
    return {static_cast<std::uint16_t>(keep & next.keep),
            static_cast<std::uint16_t>((set & next.keep) | next.set)};
  }
};

class FaithfulConversion {
 public:
  // The most rows a screen has; one more, and the rest of the input is
  // not drawn.
  static constexpr std::size_t max_rows = 10000;

  // How the input is scanned: in blocks classified into masks, with the
  // SGR sequences met remembered and glyphs handed to the writer in spans,
  // or a byte at a time, each SGR number applied as it is read and each
  // glyph drawn on its own. The output is the same; the plain scan is what
  // the other is checked against.
  enum class Scan : std::uint8_t { masks, plain };

  // The masks are classified with the instructions given, or the
  // baseline when the processor lacks them.
  explicit FaithfulConversion(ByteSink& sink, Scan scan = Scan::masks,
                              InstructionSet instructions = best_instructions());

  // False once the end-of-input byte has been met. Once the screen is full
  // the rest of the input is taken and counted as lost, not drawn.
  bool feed(std::span<const std::uint8_t> bytes);
  void finish();
  // Takes over what last remembered of the SGR sequences it met.
  void take_sgr_memo(FaithfulConversion& last) { sgr_memo_ = std::move(last.sgr_memo_); }

  const DroppedTally& dropped() const { return dropped_; }
  // Bytes of the input not drawn because the screen was full.
  std::uint64_t lost() const { return lost_; }

 private:
  // The next block of rest to draw, readable for ReadMasks::reach bytes past
  // its end: in place, or the last bytes copied.
  std::span<const std::uint8_t> readable_block(std::span<const std::uint8_t> rest);
  // Draws bytes; returns where drawing stopped (the end-of-input byte, the
  // screen filled), or bytes.size().
  template <Scan scan>
  std::size_t draw_block(std::span<const std::uint8_t> bytes);
  template <Scan scan>
  std::size_t glyphs_end(std::span<const std::uint8_t> bytes, std::size_t at) const;
  template <Scan scan>
  std::size_t take_escape(std::span<const std::uint8_t> bytes, std::size_t esc);
  std::size_t take_token(std::span<const std::uint8_t> bytes, SequenceTokenizer::Token token,
                         std::size_t at);
  std::size_t masked_sequence(std::span<const std::uint8_t> bytes, std::size_t esc);
  std::size_t simple_sgr(std::span<const std::uint8_t> bytes, std::size_t esc);
  std::size_t plain_sequence(std::span<const std::uint8_t> bytes, std::size_t esc);
  std::size_t after_escape(std::span<const std::uint8_t> bytes, std::size_t at);
  std::size_t in_escape_sequence(std::span<const std::uint8_t> bytes, std::size_t at);
  bool execute(const ControlSequence& sequence);
  void take_control(std::uint8_t byte);
  template <Scan scan>
  std::size_t draw_glyphs(std::span<const std::uint8_t> glyphs);
  void draw(std::uint8_t glyph);
  ShownCell pen_cell(std::uint8_t glyph) const;
  // The colours a glyph drawn with pen shows in.
  static ShownCell colours_of(SgrPen pen);
  std::uint8_t pen_background() const;
  void move_to(std::size_t row, std::size_t column);
  void erase_display(int mode);
  void erase_line(int mode);
  void apply_sgr(const ControlSequence& sequence);
  void apply_effect(SgrEffect effect);
  void set_pen(SgrPen pen);
  void record_drop(std::string text, DropReason reason);
  void drop_sequence(std::span<const std::uint8_t> bytes, std::size_t end, DropReason reason);

  const Scan scan_;
  BbsWriter writer_;
  SequenceTokenizer tokenizer_;
  ReadMasks masks_;  // of the block being drawn
  SgrMemo<SgrEffect> sgr_memo_;
  // The last bytes of a feed, copied with room to read past them.
  std::unique_ptr<std::uint8_t[]> tail_;
  DroppedTally dropped_;
  std::uint64_t lost_ = 0;
  SgrPen pen_;
  ShownCell pen_colours_ = colours_of(pen_);  // kept with pen_
  std::size_t row_ = 0;
  std::size_t column_ = 0;
  bool wrap_pending_ = false;
  bool autowrap_ = true;
  std::size_t saved_row_ = 0;
  std::size_t saved_column_ = 0;
  std::size_t rows_ = 1;  // rows the cursor has reached
  bool full_ = false;     // the cursor went below the last row
  bool ended_ = false;
  // ESC, intermediates and a final byte: a sequence that is not a control
  // sequence, being read.
  bool in_escape_sequence_ = false;
  std::string escape_text_;
};

}  // namespace ravlin::converter
