// The settings that tell the editions of the program apart, and the lenient
// rules the front-end can add to either edition for what real art holds.
#pragma once

#include <cstddef>
#include <string_view>

namespace ravlin::converter {

struct EditionProfile {
  std::string_view banner;    // written to the console first thing
  std::size_t read_limit;     // bytes of one read, terminator included
  bool accepts_save_restore;  // ESC [ s and ESC [ u are commands
  bool keeps_attribute;       // colour carried from one SGR sequence to the next
  // Never set for the classic editions. A sequence cut by the end of a read
  // goes on in the next; one the edition does not translate is dropped and
  // counted instead of stopping the run, as is one ended by a byte that
  // cannot continue it; SGR takes any number of numbers; a SAUCE record at
  // the end of the input is not converted.
  bool lenient = false;
};

// The edition's rules with the lenient ones added.
constexpr EditionProfile lenient(EditionProfile profile) {
  profile.lenient = true;
  return profile;
}

}  // namespace ravlin::converter
