// The editions' translation of a finished control sequence into video
// codes: cursor moves, goto, clear and colours, by the edition's profile.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "converter/byte_sink.hpp"
#include "converter/control_sequence.hpp"
#include "converter/output_codes.hpp"
#include "converter/profile.hpp"
#include "converter/sgr_rendition.hpp"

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
  // The cursor command that translate() writes for a sequence ending in
  // final_byte, moving by its first number; 0 for a sequence of any other
  // kind.
  static constexpr std::uint8_t cursor_code(std::uint8_t final_byte) {
    return cursor_codes[final_byte];
  }
  Result translate(const ControlSequence& sequence);
  // The SGR sequence of these numbers, as translate() writes it.
  void apply_sgr(std::span<const std::int16_t> numbers) {
    SgrRendition rendition = start_rendition();
    for (const std::int16_t number : numbers) rendition.apply(number);
    write_rendition(rendition);
  }

  // The same in two steps, for a caller that knows what a sequence does
  // without its numbers: the rendition an SGR sequence starts from (edition
  // 1.2 carries the attribute from one sequence to the next; 1.1 starts
  // every sequence from black on black), and the writing of the one it
  // came to.
  SgrRendition start_rendition() const {
    return {.attribute = static_cast<std::uint8_t>(attribute_ & kept_bits_), .blink = 0};
  }
  // Whether every SGR sequence starts from black on black (1.1), whatever
  // came before it.
  bool starts_from_black() const { return kept_bits_ == 0; }
  // What write_rendition writes, stored at out when it fits before end
  // (out may be stored into for 8 bytes); nullptr when it does not, and
  // then nothing is stored.
  std::uint8_t* store_rendition(SgrRendition rendition, std::uint8_t* out,
                                const std::uint8_t* end) {
    const bool blink = rendition.blink != 0;
    const bool set = !blink || rendition.attribute != 0;
    const std::size_t count = (set ? 4 : 0) + (blink ? 2 : 0);
    if (static_cast<std::size_t>(end - out) < count) return nullptr;
    const auto a =
        static_cast<std::uint8_t>(rendition.attribute | (set ? code::attribute_written : 0));
    store_commands(out, a, set);
    attribute_ = a;
    return out + count;
  }
  // Blinking black on black is written as the blink alone.
  void write_rendition(SgrRendition rendition) {
    std::uint8_t a = rendition.attribute;
    if (rendition.blink == 0 || a != 0) {
      a |= code::attribute_written;
      write_set_attribute(sink_, a);
    }
    if (rendition.blink != 0) write_blink(sink_);
    attribute_ = a;
  }

 private:
  // The set-attribute command for attribute a, then the blink command,
  // stored as one word at out; without the former when set is false.
  static void store_commands(std::uint8_t* out, std::uint8_t a, bool set) {
    if constexpr (std::endian::native == std::endian::little) {
      constexpr std::uint64_t both =
          std::uint64_t{code::video} | std::uint64_t{code::set_attribute} << 8 |
          std::uint64_t{code::attribute_lead} << 16 | std::uint64_t{code::video} << 32 |
          std::uint64_t{code::blink} << 40;
      const std::uint64_t commands = (both | std::uint64_t{a} << 24) >> (set ? 0 : 32);
      std::memcpy(out, &commands, sizeof commands);
    } else {
      const std::array<std::uint8_t, 12> commands{
          code::video, code::set_attribute, code::attribute_lead, a, code::video, code::blink};
      std::memcpy(out, commands.data() + (set ? 0 : 4), 8);
    }
  }

  static constexpr std::array<std::uint8_t, 256> cursor_codes = [] {
    std::array<std::uint8_t, 256> codes{};
    codes['A'] = code::cursor_up;     // CUU
    codes['B'] = code::cursor_down;   // CUD
    codes['C'] = code::cursor_right;  // CUF
    codes['D'] = code::cursor_left;   // CUB
    codes['k'] = code::code_7;
    return codes;
  }();

  void emit_cursor(std::uint8_t cursor_code, const ControlSequence& sequence);
  void go_to(const ControlSequence& sequence);

  const bool accepts_save_restore_;
  const std::uint8_t kept_bits_;  // of the attribute, from one SGR sequence to the next
  ByteSink& sink_;
  std::uint8_t attribute_ = 0x07;
};

}  // namespace ravlin::converter
