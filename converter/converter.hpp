// The conversion core: ANSI bytes in, BBS bytes out through a ByteSink. It
// touches no file, no console and no thread; its callers own those.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "converter/byte_sink.hpp"
#include "converter/dropped_sequences.hpp"
#include "converter/instruction_set.hpp"
#include "converter/parse_error.hpp"
#include "converter/profile.hpp"

namespace ravlin::converter {

class Converter {
 public:
  // The core's loops run with the instructions given, or the baseline
  // when the processor lacks them; the output is the same either way.
  Converter(const EditionProfile& profile, ByteSink& sink,
            InstructionSet instructions = best_instructions());
  ~Converter();
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  Converter(Converter&&) = delete;
  Converter& operator=(Converter&&) = delete;

  // Feeds the next bytes of the input, in pieces of any size; the output
  // does not depend on how the input is cut. Returns false once the
  // end-of-input byte has been met; later input is ignored. Throws
  // ParseError under an edition's own rules.
  bool feed(std::span<const std::uint8_t> bytes);
  // The input has ended: converts what is left of it.
  void finish();
  // Begins another input, converted as by a new converter of the same
  // profile into the same sink, but for what each SGR sequence met so far
  // does, which depends on its bytes alone and is kept: the files of a
  // collection share most of theirs.
  void begin_next_input();

  bool ended() const { return ended_; }
  // The reads the editions' rules cut the input into.
  std::uint64_t reads() const;
  // What the lenient or faithful rules dropped; empty for an edition's own.
  const DroppedTally& dropped() const;
  // Bytes of the input never converted. An edition's rules, lenient or not:
  // the rest of a read after a 0x00 or after ESC [ s, and an ESC that ended
  // a read with the sequence text it began, drawn as text. The faithful
  // rules: what comes after the screen's last row. A SAUCE record and what
  // follows the end-of-input byte are not screen, and do not count.
  std::uint64_t lost() const;

 private:
  struct Stages;

  const EditionProfile profile_;
  ByteSink& sink_;
  const InstructionSet instructions_;
  std::unique_ptr<Stages> stages_;
  bool ended_ = false;
};

}  // namespace ravlin::converter
