// The editions' rules over the reads of one input: literal bytes copied,
// runs of five or more equal bytes compressed, control sequences read by the
// tokenizer and translated, 0x00 dropping the rest of a read and 0x1A
// ending the input. Under the editions' own rules a sequence that cannot be
// translated stops the conversion with a ParseError; under the lenient
// rules it is dropped and counted.
#pragma once

#include <cstdint>
#include <span>

#include "converter/byte_sink.hpp"
#include "converter/dropped_sequences.hpp"
#include "converter/edition_translator.hpp"
#include "converter/instruction_set.hpp"
#include "converter/parse_error.hpp"
#include "converter/profile.hpp"
#include "converter/read_masks.hpp"
#include "converter/sequence_tokenizer.hpp"
#include "converter/sgr_memo.hpp"

namespace ravlin::converter {

class EditionConversion {
 public:
  // Converts with the instructions given, or the baseline when the
  // processor lacks them.
  EditionConversion(const EditionProfile& profile, ByteSink& sink,
                    InstructionSet instructions = best_instructions());

  // Counts the read and converts it; false at the end-of-input byte.
  // The read must be readable for ReadCutter::readable_past_end bytes past
  // its end. Throws ParseError.
  bool take_read(std::span<const std::uint8_t> read);
  // Converts the whole reads at the start of bytes, cut as ReadCutter cuts
  // them, a few kilobytes at a time, and sets taken to their size; what is
  // left begins with a read that does not end within bytes. bytes must be
  // readable for ReadCutter::readable_past_end bytes past their end. False
  // at the end-of-input byte. Throws ParseError.
  bool take_reads(std::span<const std::uint8_t> bytes, std::size_t& taken);
  // The input has ended (after its last read).
  void finish();
  // Takes over what last, a conversion by the same rules, remembered of the
  // SGR sequences it met.
  void take_sgr_memo(EditionConversion& last) { sgr_memo_ = std::move(last.sgr_memo_); }

  std::uint64_t reads() const { return reads_; }
  const DroppedTally& dropped() const { return dropped_; }
  // Bytes of the input the rules never converted: the rest of a read after
  // a 0x00 or after ESC [ s, and an ESC that ended a read with the text of
  // the sequence it started, drawn as text at the start of the next read.
  std::uint64_t lost() const { return lost_; }

 private:
  enum class ReadEnd : std::uint8_t { finished, end_of_input };

  // Counts a read beginning at the start of reads.
  void begin_read(std::span<const std::uint8_t> reads);
  // Converts reads, classified in masks_: one read, or several in a row,
  // each but the last ending in its line feed. The loop is built for each
  // instruction set.
  ReadEnd convert_chunk(std::span<const std::uint8_t> reads);
  ReadEnd convert_chunk_baseline(std::span<const std::uint8_t> reads);
  RAVLIN_WIDE_LOOP ReadEnd convert_chunk_wide(std::span<const std::uint8_t> reads);
  ReadEnd convert_reads(std::span<const std::uint8_t> reads);
  // Drops the rest of the read holding position from, counted as lost;
  // returns where the next read begins, the masks' size when none does.
  std::size_t skip_rest_of_read(std::size_t from);
  // At read[esc], an ESC: reads and translates its sequence and returns
  // where scanning goes on.
  std::size_t parse_escape(std::span<const std::uint8_t> read, std::size_t esc);
  // The common sequences at the ESC at esc stored straight into the sink's
  // room at out; 0 when the sequence needs parse_escape().
  std::size_t stored_escape(std::size_t esc, std::uint8_t*& out, const std::uint8_t* room_end);
  // The tokenizer's answer at read[at]; returns where scanning goes on.
  std::size_t take_token(std::span<const std::uint8_t> read, SequenceTokenizer::Token token,
                         std::size_t at);
  std::size_t end_sequence(std::span<const std::uint8_t> read, std::size_t at);
  // Where scanning goes on after the sequence ending at read[at] came to result.
  std::size_t translated(std::span<const std::uint8_t> read, EditionTranslator::Result result,
                         std::size_t at);
  void drop_sequence(std::span<const std::uint8_t> read, std::size_t end, DropReason reason);
  [[noreturn]] void fail(ParseError::Kind kind, std::span<const std::uint8_t> read, std::size_t at);

  const bool lenient_;
  const bool wide_;              // the loop built for the wide instruction set is used
  const std::size_t read_size_;  // the most bytes of a read
  ByteSink& sink_;
  SequenceTokenizer tokenizer_;
  EditionTranslator translator_;
  SgrMemo<SgrFunction> sgr_memo_;
  ReadMasks masks_;  // of the reads being converted
  std::uint64_t reads_ = 0;
  DroppedTally dropped_;
  std::uint64_t lost_ = 0;
  bool escape_ended_read_ = false;  // the last read ended in an ESC that began no sequence
};

}  // namespace ravlin::converter
