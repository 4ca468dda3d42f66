// The faithful rules: the input drawn as an ANSI terminal draws it (80
// columns, rows growing downwards, the deferred wrap, the cursor moves,
// clears and colours), and each cell written, in the input's order, so that
// a BBS terminal shows the same screen. What an ANSI terminal would do with
// any other sequence changes nothing on the screen; such sequences are
// dropped and counted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "converter/bbs_writer.hpp"
#include "converter/byte_sink.hpp"
#include "converter/control_sequence.hpp"
#include "converter/dropped_sequences.hpp"
#include "converter/sequence_tokenizer.hpp"

namespace ravlin::converter {

// What one SGR number does to the pen.
struct SgrEffect {
  enum class Kind : std::uint8_t { none, reset, bold, blink, reverse, foreground, background };
  Kind kind = Kind::none;
  bool on = false;
  int colour = -1;  // an attribute colour, or -1 for the default
};

class FaithfulConversion {
 public:
  // The most rows a screen has; one more, and the rest of the input is
  // not drawn.
  static constexpr std::size_t max_rows = 10000;

  explicit FaithfulConversion(ByteSink& sink);

  // False once the end-of-input byte has been met. Once the screen is full
  // the rest of the input is taken and counted as lost, not drawn.
  bool feed(std::span<const std::uint8_t> bytes);
  void finish();

  const DroppedTally& dropped() const { return dropped_; }
  // Bytes of the input not drawn because the screen was full.
  std::uint64_t lost() const { return lost_; }

 private:
  // The colours of what is drawn, as SGR leaves them.
  struct Pen {
    int foreground = -1;  // an attribute colour, or -1 for the default
    int background = -1;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
  };

  std::size_t take_token(std::span<const std::uint8_t> bytes, SequenceTokenizer::Token token,
                         std::size_t at);
  std::size_t plain_sequence(std::span<const std::uint8_t> bytes, std::size_t esc);
  std::size_t after_escape(std::span<const std::uint8_t> bytes, std::size_t at);
  std::size_t in_escape_sequence(std::span<const std::uint8_t> bytes, std::size_t at);
  bool execute(const ControlSequence& sequence);
  void take_control(std::uint8_t byte);
  std::size_t draw_glyphs(std::span<const std::uint8_t> bytes, std::size_t at);
  void draw(std::uint8_t glyph);
  ShownCell pen_cell(std::uint8_t glyph) const;
  // The colours a glyph drawn with pen shows in.
  static ShownCell colours_of(const Pen& pen);
  std::uint8_t pen_background() const;
  void move_to(std::size_t row, std::size_t column);
  void erase_display(int mode);
  void erase_line(int mode);
  void apply_sgr(const ControlSequence& sequence);
  void apply_effect(SgrEffect effect);
  void record_drop(std::string text, DropReason reason);
  void drop_sequence(std::span<const std::uint8_t> bytes, std::size_t end, DropReason reason);

  BbsWriter writer_;
  SequenceTokenizer tokenizer_;
  DroppedTally dropped_;
  std::uint64_t lost_ = 0;
  Pen pen_;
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
