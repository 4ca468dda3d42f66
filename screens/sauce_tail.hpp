// The end of a screen file as it goes by, kept so that its SAUCE record
// can be read once the file has ended, without holding the whole file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "converter/sauce_record.hpp"

namespace ravlin::screens {

class SauceTail {
 public:
  void take(std::span<const std::uint8_t> bytes);

  // The file ends in a SAUCE record that asks for iCE colours: its flags
  // byte has bit 0 set, and blink is to be shown as a bright background.
  bool ice_colours() const;

 private:
  static constexpr std::size_t flags_at = 105;  // in the record
  std::array<std::uint8_t, converter::sauce::record_size> last_{};
  std::size_t size_ = 0;
};

}  // namespace ravlin::screens
