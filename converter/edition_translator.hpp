// The editions' translation of a finished control sequence into video
// codes: cursor moves, goto, clear and colours, by the edition's profile.
#pragma once

#include <cstdint>

#include "converter/byte_sink.hpp"
#include "converter/control_sequence.hpp"
#include "converter/profile.hpp"

namespace ravlin::converter {

class EditionTranslator {
 public:
  enum class Result : std::uint8_t {
    translated,
    unknown,    // the edition has no such command
    ends_read,  // translated; the rest of the read is dropped
  };

  EditionTranslator(const EditionProfile& profile, ByteSink& sink);

  // Whether the edition translates sequences ending in final_byte.
  bool knows(std::uint8_t final_byte) const;
  Result translate(const ControlSequence& sequence);

 private:
  // What one SGR sequence comes to so far.
  struct Rendition {
    std::uint8_t attribute;
    bool blink;
  };

  void emit_cursor(std::uint8_t cursor_code, const ControlSequence& sequence);
  void go_to(const ControlSequence& sequence);
  void apply_sgr(const ControlSequence& sequence);
  Rendition start_rendition() const;
  static void apply_sgr_value(Rendition& rendition, std::int16_t number);
  void write_rendition(Rendition rendition);

  const bool accepts_save_restore_;
  const bool keeps_attribute_;
  ByteSink& sink_;
  std::uint8_t attribute_ = 0x07;
};

}  // namespace ravlin::converter
