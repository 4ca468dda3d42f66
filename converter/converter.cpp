#include "converter/converter.hpp"

#include <optional>

#include "converter/edition_conversion.hpp"
#include "converter/faithful_conversion.hpp"
#include "converter/read_cutter.hpp"
#include "converter/sauce_record.hpp"

namespace ravlin::converter {

// The stages a conversion runs through: under the lenient and faithful
// rules a SAUCE record is cut off the end first; then, by the editions'
// rules, the input is cut into reads and each read converted, or, by the
// faithful rules, drawn and written cell by cell.
struct Converter::Stages {
  Stages(const EditionProfile& profile, ByteSink& sink, InstructionSet instructions)
      : reads(profile.read_limit - 1),  // the limit counts the terminator
        edition(profile, sink, instructions) {
    if (profile.rules != Rules::edition) sauce.emplace();
    if (profile.rules == Rules::faithful) {
      faithful.emplace(sink, FaithfulConversion::Scan::masks, instructions);
    }
  }

  bool feed_reads(std::span<const std::uint8_t> bytes) {
    if (faithful) return faithful->feed(bytes);
    return reads.feed(
        bytes, [this](std::span<const std::uint8_t> read) { return edition.take_read(read); },
        [this](std::span<const std::uint8_t> whole, std::size_t& taken) {
          return edition.take_reads(whole, taken);
        });
  }

  bool feed(std::span<const std::uint8_t> bytes) {
    if (!sauce) return feed_reads(bytes);
    return sauce->feed(bytes,
                       [this](std::span<const std::uint8_t> part) { return feed_reads(part); });
  }

  // False when the end-of-input byte was met.
  bool finish() {
    if (sauce &&
        !sauce->finish([this](std::span<const std::uint8_t> part) { return feed_reads(part); })) {
      return false;
    }
    if (faithful) {
      faithful->finish();
      return true;
    }
    if (reads.holds_read()) {
      if (!reads.finish(
              [this](std::span<const std::uint8_t> read) { return edition.take_read(read); })) {
        return false;
      }
    } else {
      // A reader that stopped at a line end tries once more and finds nothing.
      edition.take_read({});
    }
    edition.finish();
    return true;
  }

  // From the stages of the last input, by the same rules.
  void take_sgr_memo(Stages& last) {
    edition.take_sgr_memo(last.edition);
    if (faithful) faithful->take_sgr_memo(*last.faithful);
  }

  ReadCutter reads;
  EditionConversion edition;
  std::optional<SauceCutter> sauce;
  std::optional<FaithfulConversion> faithful;
};

Converter::Converter(const EditionProfile& profile, ByteSink& sink, InstructionSet instructions)
    : profile_(profile),
      sink_(sink),
      instructions_(instructions),
      stages_(std::make_unique<Stages>(profile, sink, instructions)) {}

Converter::~Converter() = default;

bool Converter::feed(std::span<const std::uint8_t> bytes) {
  if (ended_) return false;
  if (bytes.empty()) return true;  // data() may be null, which memchr and memcpy must not see
  if (!stages_->feed(bytes)) ended_ = true;
  return !ended_;
}

void Converter::begin_next_input() {
  auto next = std::make_unique<Stages>(profile_, sink_, instructions_);
  next->take_sgr_memo(*stages_);
  stages_ = std::move(next);
  ended_ = false;
}

void Converter::finish() {
  if (ended_) return;
  if (!stages_->finish()) ended_ = true;
}

std::uint64_t Converter::reads() const {
  return stages_->edition.reads();
}

const DroppedTally& Converter::dropped() const {
  if (stages_->faithful) return stages_->faithful->dropped();
  return stages_->edition.dropped();
}

std::uint64_t Converter::lost() const {
  if (stages_->faithful) return stages_->faithful->lost();
  return stages_->edition.lost();
}

}  // namespace ravlin::converter
