// One read of the editions' rules classified once, up front, into bit masks
// of 64 positions a word: where the scan must stop (0x00, 0x1A, ESC, the
// first of five equal bytes), and where digits and parameter bytes (digits
// or ';') are. The scan for the next position needing a decision and the
// reading of a plain control sequence then work on the masks, a few
// instructions each, instead of loading and comparing bytes anew for every
// literal span and every sequence.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "converter/plain_sequence.hpp"

namespace ravlin::converter {

class ReadMasks {
 public:
  // The bytes past the read's end that classifying it may load.
  static constexpr std::size_t reach = 64;

  ReadMasks() = default;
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

  // The first position from at on (at < the read's size) where the read
  // holds an input code or the first of five equal bytes; the read's size
  // when there is none. The same as find_attention.
  std::size_t next_attention(std::size_t at) const {
    std::size_t word = at / bits;
    std::uint64_t found = attention_[word] & (~std::uint64_t{0} << (at % bits));
    while (found == 0) {
      if (++word >= used_) return size_;
      found = attention_[word];
    }
    return word * bits + static_cast<std::size_t>(std::countr_zero(found));
  }

  // The read classified.
  const std::uint8_t* bytes() const { return bytes_; }
  std::size_t size() const { return size_; }

  // How many digits and separators follow one another from at on (at most
  // the read's size), up to plain::lanes.
  std::size_t parameter_bytes(std::size_t at) const {
    return static_cast<std::size_t>(std::countr_one(window(parameters_, at)));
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

  // The plain::lanes bits of mask from position at on (at at most the
  // read's size; the bits past it are any).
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

  void classify_words();
  void mark_runs();

  const std::uint8_t* bytes_ = nullptr;
  std::size_t size_ = 0;
  std::size_t used_ = 0;  // words of each mask covering the read
  // The masks, each of capacity_ words: where a byte needs a decision,
  // where digits are, where digits and separators are, where a byte equals
  // the next one.
  std::vector<std::uint64_t> storage_;
  std::size_t capacity_ = 0;
  std::uint64_t* attention_ = nullptr;
  std::uint64_t* digits_ = nullptr;
  std::uint64_t* parameters_ = nullptr;
  std::uint64_t* equal_ = nullptr;
};

}  // namespace ravlin::converter
