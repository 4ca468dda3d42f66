// What short SGR sequences came to, remembered: art repeats a few hundred
// SGR sequences over and over ("ESC [ 0 m", "ESC [ 1 ; 3 4 m"), and what one
// does to the attribute (or to the faithful rules' pen) depends only on its
// bytes and on the attribute it starts from. Each is remembered as what it
// does to any attribute, so that one met again is translated by one look-up
// instead of reading and applying its numbers.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <utility>

#include "converter/read_masks.hpp"
#include "converter/sgr_rendition.hpp"

namespace ravlin::converter {

// The bytes of a short SGR sequence after its ESC: "[", at most
// SgrKey::most_parameter_bytes digits and separators, and "m", as one word
// (the bytes past the "m" cleared), and where its "m" is.
struct SgrKey {
  static constexpr std::size_t most_parameter_bytes = 7;

  std::uint64_t word = 0;  // 0: not a short SGR sequence within the bytes
  std::size_t end = 0;     // where the "m" is

  // The key of the sequence at the ESC at esc of the read classified.
  static SgrKey at(const ReadMasks& masks, std::size_t esc);
  // The word of the length parameter bytes at parameters, length at most
  // most_parameter_bytes, an "m" after them.
  static std::uint64_t word_of(const std::uint8_t* parameters, std::size_t length);
};

// What an SGR sequence does to whatever attribute it starts from, worked
// out once from its numbers: the bits it keeps and the bits it sets, the
// latter in two versions when a bold (1) lands on a black foreground for
// some starting attributes and not for others.
struct SgrFunction {
  std::uint8_t keep = 0xFF;
  std::uint8_t test = 0;  // a start with none of these bits set gets set_if_clear
  std::uint8_t set_if_clear = 0;
  std::uint8_t set_otherwise = 0;
  std::uint8_t blink = 0;
  bool exact = true;  // false: the sequence is beyond this form

  static SgrFunction of(std::span<const std::int16_t> numbers) {
    SgrFunction function;
    for (const std::int16_t number : numbers) function.apply(number);
    return function;
  }

  SgrRendition from(std::uint8_t start) const {
    // Chosen by a mask rather than a jump: the start is any.
    const auto clear = static_cast<std::uint8_t>(-static_cast<int>((start & test) == 0));
    const auto set =
        static_cast<std::uint8_t>(set_otherwise ^ ((set_if_clear ^ set_otherwise) & clear));
    return {.attribute = static_cast<std::uint8_t>((start & keep) | set), .blink = blink};
  }

 private:
  static constexpr std::uint8_t low_bits = sgr::foreground_bits | sgr::intensity_bit;

  void apply(std::int16_t number) {
    const sgr::Action& action = sgr::action_of(number);
    const Blackness black = action.if_black != 0 ? blackness() : Blackness{};
    keep &= action.keep;
    set_if_clear = static_cast<std::uint8_t>((set_if_clear & action.keep) | action.set);
    set_otherwise = static_cast<std::uint8_t>((set_otherwise & action.keep) | action.set);
    if (black.if_clear) set_if_clear |= action.if_black;
    if (black.otherwise) set_otherwise |= action.if_black;
    blink |= action.blink;
    if (set_if_clear == set_otherwise) test = 0;
  }

  struct Blackness {
    bool if_clear = false;
    bool otherwise = false;
  };

  // Whether the foreground and intensity come out all clear so far, for
  // each kind of start. Splits the starts in two kinds where that depends
  // on the start's own bits still kept; marks the function inexact where
  // two kinds are not enough.
  Blackness blackness() {
    const auto live = static_cast<std::uint8_t>(keep & low_bits);  // the start's bits still there
    if (set_if_clear == set_otherwise) {                           // one kind of start so far
      if ((set_if_clear & low_bits) != 0) return {};
      if (live == 0) return {.if_clear = true, .otherwise = true};
      test = live;
      return {.if_clear = true};
    }
    Blackness black;
    if ((set_if_clear & low_bits) == 0) {
      // The start has none of test: black when that means none of live.
      if ((live & ~test) != 0) exact = false;
      black.if_clear = true;
    }
    // The start has one of test: never black when that means one of live.
    if ((set_otherwise & low_bits) == 0 && (test & ~live) != 0) exact = false;
    return black;
  }
};

// What the short SGR sequences met so far do, by their keys: an
// SgrFunction for the editions' attribute, or what a sequence does to the
// faithful rules' pen. The table is made at the first sequence remembered,
// so that an input without SGR sequences never pays for it. Each key has
// a set of two places, looked in without a jump on which holds it: art's
// few hundred sequences would push one another out of a table of one place
// a key.
template <typename Function>
class SgrMemo {
 public:
  SgrMemo() = default;
  ~SgrMemo() = default;
  SgrMemo(const SgrMemo&) = delete;
  SgrMemo& operator=(const SgrMemo&) = delete;
  // The memo moved from is left empty.
  SgrMemo(SgrMemo&& other) noexcept { *this = std::move(other); }
  SgrMemo& operator=(SgrMemo&& other) noexcept {
    owned_ = std::move(other.owned_);
    entries_ = owned_ ? owned_.get() : &no_entries;
    other.entries_ = &no_entries;
    return *this;
  }

  const Function* find(std::uint64_t key) const {
    const Entry* const set = entries_->entry.data() + ways * set_of(key);
    const Entry& entry = set[set[0].key != key ? 1 : 0];
    return entry.key == key ? &entry.function : nullptr;
  }

  // The sequence met last goes first in its set, the one it pushes aside
  // second, the one second before leaves.
  void remember(std::uint64_t key, const Function& function) {
    if (!owned_) entries_ = (owned_ = std::make_unique<Entries>()).get();
    Entry* const set = owned_->entry.data() + ways * set_of(key);
    if (set[0].key != key) set[1] = set[0];
    set[0] = {.key = key, .function = function};
  }

 private:
  static constexpr unsigned set_bits = 9;
  static constexpr std::size_t ways = 2;

  struct Entry {
    std::uint64_t key = 0;  // no key is 0: every key holds its "m"
    Function function;
  };
  // Aligned so that no set crosses a cache line.
  struct alignas(64) Entries {
    std::array<Entry, ways << set_bits> entry;
  };

  static std::size_t set_of(std::uint64_t key) {
    constexpr std::uint64_t golden = 0x9E3779B97F4A7C15ULL;  // spreads the bits of the product
    return static_cast<std::size_t>((key * golden) >> (64 - set_bits));
  }

  // Until the first sequence is remembered, the memo looks in a table of
  // no keys shared by all, so that looking up needs no test for a table.
  static inline const Entries no_entries{};

  std::unique_ptr<Entries> owned_;
  const Entries* entries_ = &no_entries;
};

inline SgrKey SgrKey::at(const ReadMasks& masks, std::size_t esc) {
  const std::uint8_t* const bytes = masks.bytes();
  const std::size_t size = masks.size();
  if (esc + 1 >= size || bytes[esc + 1] != plain::introducer) return {};
  const std::size_t length = masks.parameter_bytes(esc + 2);
  const std::size_t end = esc + 2 + length;
  if (length > most_parameter_bytes || end >= size || bytes[end] != sgr::final_byte) return {};
  return {.word = word_of(bytes + esc + 2, length), .end = end};
}

inline std::uint64_t SgrKey::word_of(const std::uint8_t* parameters, std::size_t length) {
  // The bytes of a key of each length, the "m" among them, as a mask.
  static constexpr std::array<std::uint64_t, most_parameter_bytes + 1> kept = [] {
    std::array<std::uint64_t, most_parameter_bytes + 1> masks{};
    for (std::size_t n = 0; n < masks.size(); ++n) {
      if constexpr (std::endian::native == std::endian::little) {
        masks[n] = ~std::uint64_t{0} >> (8 * (most_parameter_bytes - n));
      } else {
        masks[n] = ~std::uint64_t{0} << (8 * (most_parameter_bytes - n));
      }
    }
    return masks;
  }();
  std::uint64_t word = 0;
  std::memcpy(&word, parameters, sizeof word);
  return word & kept[length];
}

}  // namespace ravlin::converter
