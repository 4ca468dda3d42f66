// The escape sequences that the lenient rules drop, counted by kind for a
// report: "ESC [ 7 h" x 3 when every sequence of a kind was the same,
// "ESC [ ... t" x 212 when their numbers varied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace ravlin::converter {

struct DroppedSequences {
  std::string kind;  // written readably
  std::uint64_t count = 0;
};

enum class DropReason : std::uint8_t {
  untranslated,  // a final byte the edition does not translate, or a malformed sequence
  ended_early,   // a byte that cannot continue a sequence ended it; that byte is kept as input
  cut_off,       // still open when the input ended
};

class DroppedTally {
 public:
  // sequence holds the sequence from its ESC: through its final byte, or
  // through the byte that ended it early, or as far as it went when cut off.
  void record(std::span<const std::uint8_t> sequence, DropReason reason);
  // The kinds in the order they were first met.
  std::vector<DroppedSequences> kinds() const;
  std::uint64_t total() const { return total_; }

 private:
  struct Kind {
    DropReason reason;
    std::string shape;   // the sequence with its numbers left out
    std::string sample;  // the first sequence of the kind
    bool varied = false;
    bool other = false;  // stands for every kind past the ones kept apart
    std::uint64_t count = 0;
  };
  static std::string describe(const Kind& kind);

  std::vector<Kind> kinds_;
  std::unordered_map<std::string, std::size_t> by_key_;
  std::uint64_t total_ = 0;
};

}  // namespace ravlin::converter
