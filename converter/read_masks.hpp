// One read classified once, up front, into bit masks of 64 positions a
// word: where the scan must stop, and where digits and parameter bytes
// (digits or ';') are. Where the scan stops depends on the rules: for the
// editions' at 0x00, 0x1A, ESC and the first of five equal bytes; for the
// faithful rules at every byte that is not a glyph (ESC, 0x00, 0x1A and the
// controls). The editions' masks may cover several reads in a row, each but
// the last ending in its line feed. The scan for the next position needing
// a decision and the reading of a plain control sequence then work on the
// masks, a few instructions each, instead of loading and comparing bytes
// anew for every literal span and every sequence.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "converter/input_codes.hpp"
#include "converter/instruction_set.hpp"
#include "converter/plain_sequence.hpp"

namespace ravlin::converter {

// The bytes a scan stops at: those of the editions' rules (input codes and
// the first of five equal bytes, as find_attention finds them), or those of
// the faithful rules (every byte that is_faithful_stop).
enum class Attention : std::uint8_t { edition, faithful };

// The bytes that are no glyph to the faithful rules: ESC, 0x00, 0x1A and
// the controls an ANSI terminal obeys.
constexpr bool is_faithful_stop(std::uint8_t b) {
  return b == input::end_of_read || b == input::end_of_input || b == input::escape ||
         input::is_control(b);
}

class ReadMasks {
 public:
  // The bytes past the read's end that classifying it may load.
  static constexpr std::size_t reach = 64;
  // The shortest reads that classify_reads() takes.
  static constexpr std::size_t least_read_size = 64;

  // Classifies with the instructions given, or the baseline when the
  // processor lacks them.
  explicit ReadMasks(Attention attention = Attention::edition,
                     InstructionSet instructions = best_instructions())
      : attention_kind_(attention),
        wide_(usable_instructions(instructions) == InstructionSet::wide) {}
  // The masks point into their own storage: moved along with it, never
  // shared by a copy.
  ReadMasks(const ReadMasks&) = delete;
  ReadMasks& operator=(const ReadMasks&) = delete;
  ReadMasks(ReadMasks&&) noexcept = default;
  ReadMasks& operator=(ReadMasks&&) noexcept = default;
  ~ReadMasks() = default;

  // Classifies read, which must be readable for reach bytes past its end
  // and outlive the queries about it.
  void classify(std::span<const std::uint8_t> read);
  // For the editions' rules: classifies the whole reads at the start of
  // bytes, which must be readable for reach bytes past their end and
  // outlive the queries, reads of at most read_size bytes (at least
  // least_read_size) cut as ReadCutter cuts them. Returns their size: the
  // reads that end within bytes, all but the last ending in a line feed; 0
  // when none does.
  std::size_t classify_reads(std::span<const std::uint8_t> bytes, std::size_t read_size);

  // For the editions' rules: the line feeds before position at, so many
  // reads ending before it.
  std::size_t line_feeds_before(std::size_t at) const;
  // For the editions' rules: where the read holding position at ends,
  // after its line feed; the size classified when it is the last.
  std::size_t read_end(std::size_t at) const {
    std::size_t word = at / bits;
    std::uint64_t feeds = line_feeds_[word] & (~std::uint64_t{0} << (at % bits));
    while (feeds == 0 && ++word < used_) feeds = line_feeds_[word];
    if (feeds == 0) return size_;
    return std::min(size_, word * bits + static_cast<std::size_t>(std::countr_zero(feeds)) + 1);
  }

  // The first position from at on (at < the read's size) where the scan
  // stops: for the editions' rules an input code or the first of five
  // equal bytes, the same as find_attention; for the faithful rules a byte
  // that is_faithful_stop. The read's size when there is none (the stop
  // at the read's end).
  std::size_t next_attention(std::size_t at) const { return stops_from(at).next(); }

  // The stops of a read in order, for a scan that takes them one after
  // another: the next one is found from the last one's word, a bit cleared
  // and a count of zeros, rather than from where scanning goes on, which
  // is known only once what is at the last one has been read. A stop
  // before where scanning goes on (within a sequence or a run taken) is
  // found by next() and left to the caller, which starts again with
  // stops_from().
  class Stops {
   public:
    // The first stop not passed yet; the read's size when there is none:
    // the mask holds a stop there, so that the scan needs no test for the
    // read's end.
    std::size_t next() {
      while (bits_ == 0) bits_ = masks_->attention_[++word_];
      return word_ * bits + static_cast<std::size_t>(std::countr_zero(bits_));
    }
    // The stop next() found is passed.
    void pass() { bits_ &= bits_ - 1; }

   private:
    friend class ReadMasks;
    Stops(const ReadMasks& masks, std::size_t word, std::uint64_t bits)
        : masks_(&masks), word_(word), bits_(bits) {}

    const ReadMasks* masks_;
    std::size_t word_;
    std::uint64_t bits_;  // of word_, the stops not passed yet
  };

  // The stops from at on (at at most the read's size): the first one that
  // next_attention(at) finds, then those after it.
  Stops stops_from(std::size_t at) const {
    return {*this, at / bits, attention_[at / bits] & (~std::uint64_t{0} << (at % bits))};
  }

  // For the editions' rules: the end of the run of bytes equal to the one
  // at at (at < the read's size), at most the read's size. Of reads in a
  // row, a run ends with its read.
  std::size_t run_end(std::size_t at) const {
    std::size_t word = at / bits;
    std::uint64_t differs = ~equal_[word] & (~std::uint64_t{0} << (at % bits));
    while (differs == 0) differs = ~equal_[++word];  // the read's last byte differs
    return word * bits + static_cast<std::size_t>(std::countr_zero(differs)) + 1;
  }

  // The read classified.
  const std::uint8_t* bytes() const { return bytes_; }
  std::size_t size() const { return size_; }

  // How many digits and separators follow one another from at on (at most
  // one past the read's size, where what it says is any), up to
  // plain::lanes.
  std::size_t parameter_bytes(std::size_t at) const {
    return static_cast<std::size_t>(std::countr_one(window(parameters_, at)));
  }

  // How many digits follow one another from at on (at most the read's
  // size), up to plain::lanes.
  std::size_t digit_bytes(std::size_t at) const {
    return static_cast<std::size_t>(std::countr_one(window(digits_, at)));
  }

  // Reads the plain sequence at the read's ESC at esc into sequence; false
  // when the bytes there have another shape. The same as read_plain_sequence.
  bool read_plain_sequence(std::size_t esc, PlainSequence& sequence) const {
    if (esc + 1 >= size_ || bytes_[esc + 1] != plain::introducer) return false;
    const std::size_t parameters = esc + 2;
    return plain::read_from_masks(bytes_, size_, esc, window(digits_, parameters),
                                  window(parameters_, parameters), sequence);
  }

 private:
  static constexpr std::size_t bits = 64;
  static constexpr std::size_t padding = 2;  // words after a mask's used ones a window may load

  // The plain::lanes bits of mask from position at on (at at most one
  // past the read's size; the bits past it are any).
  static std::uint32_t window(const std::uint64_t* mask, std::size_t at) {
    constexpr std::uint64_t lanes = (std::uint64_t{1} << plain::lanes) - 1;
    if constexpr (std::endian::native == std::endian::little) {
      std::uint64_t eight_bytes = 0;  // bit at of the masks is bit at % 8 of byte at / 8
      std::memcpy(&eight_bytes, reinterpret_cast<const std::uint8_t*>(mask) + at / 8,
                  sizeof eight_bytes);
      return static_cast<std::uint32_t>((eight_bytes >> (at % 8)) & lanes);
    }
    const std::size_t word = at / bits;
    const std::size_t shift = at % bits;
    const std::uint64_t joined =
        (mask[word] >> shift) | ((mask[word + 1] << 1) << (bits - 1 - shift));
    return static_cast<std::uint32_t>(joined & lanes);
  }

  void take(std::span<const std::uint8_t> bytes);
  // The masks' words of the bytes taken, with the instructions chosen.
  template <Attention attention>
  void classify_words();
  template <Attention attention>
  void classify_words_baseline();
  template <Attention attention>
  RAVLIN_WIDE_LOOP void classify_words_wide();
  // One word of each mask, as each way of classifying builds it.
  struct WordMasks {
    std::uint64_t attention = 0;
    std::uint64_t digits = 0;
    std::uint64_t parameters = 0;
    std::uint64_t equal = 0;       // the editions' rules only
    std::uint64_t line_feeds = 0;  // the editions' rules only
  };
  template <Attention attention>
  void store_word(std::size_t word, const WordMasks& masks);
  // The size of the whole reads of at most read_size bytes among the size_
  // bytes classified, by their line feeds.
  std::size_t whole_reads(std::size_t read_size) const;
  void cut_at(std::size_t size);
  void mark_runs();
  void mark_end();

  Attention attention_kind_;
  bool wide_;  // the wide instruction set is used
  const std::uint8_t* bytes_ = nullptr;
  std::size_t size_ = 0;
  std::size_t used_ = 0;  // words of each mask covering the read
  // The masks, each of capacity_ words: where a byte needs a decision,
  // where digits are, where digits and separators are, and for the
  // editions' rules only where a byte equals the next one within its read,
  // and where the line feeds are.
  std::vector<std::uint64_t> storage_;
  std::size_t capacity_ = 0;
  std::uint64_t* attention_ = nullptr;
  std::uint64_t* digits_ = nullptr;
  std::uint64_t* parameters_ = nullptr;
  std::uint64_t* equal_ = nullptr;
  std::uint64_t* line_feeds_ = nullptr;
};

}  // namespace ravlin::converter
