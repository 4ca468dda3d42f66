// The four settings that tell the editions of the program apart.
#pragma once

#include <cstddef>
#include <string_view>

namespace ravlin {

struct EditionProfile {
  std::string_view banner;    // written to the console first thing
  std::size_t read_limit;     // bytes of one read, terminator included
  bool accepts_save_restore;  // ESC [ s and ESC [ u are commands
  bool keeps_attribute;       // colour carried from one SGR sequence to the next
};

}  // namespace ravlin
