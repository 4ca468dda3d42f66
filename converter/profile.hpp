// The settings that tell the editions of the program apart, and which rules
// a conversion follows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ravlin::converter {

enum class Rules : std::uint8_t {
  // The edition's own: its bytes exactly, stopping on what it cannot
  // translate.
  edition,
  // The edition's bytes for what it translates; what real art holds beyond
  // that is dropped and counted: sequences go on across reads, SGR takes any
  // number of numbers, a SAUCE record at the end is not converted.
  lenient,
  // What the original shows on an ANSI terminal, drawn the same on a BBS
  // terminal; the edition's settings play no part.
  faithful,
};

struct EditionProfile {
  std::string_view banner;       // written to the console first thing
  std::size_t read_limit;        // bytes of one read, terminator included
  bool accepts_save_restore;     // ESC [ s and ESC [ u are commands
  bool keeps_attribute;          // colour carried from one SGR sequence to the next
  Rules rules = Rules::edition;  // never other for the classic programs
};

constexpr EditionProfile with_rules(EditionProfile profile, Rules rules) {
  profile.rules = rules;
  return profile;
}

// The faithful rules; the profile's edition settings play no part.
constexpr EditionProfile faithful(EditionProfile profile) {
  return with_rules(profile, Rules::faithful);
}

// The edition's rules with the lenient ones added.
constexpr EditionProfile lenient(EditionProfile profile) {
  return with_rules(profile, Rules::lenient);
}

}  // namespace ravlin::converter
