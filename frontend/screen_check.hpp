// The two screens --verify compares: the input as an ANSI terminal draws
// it, and the BBS bytes as a BBS terminal draws them.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "converter/converter.hpp"
#include "converter/sauce_record.hpp"
#include "frontend/file_result.hpp"
#include "screens/ansi_terminal.hpp"
#include "screens/bbs_terminal.hpp"
#include "screens/sauce_tail.hpp"

namespace ravlin::frontend {

class ScreenCheck {
 public:
  explicit ScreenCheck(bool cuts_sauce)
      : sauce_(cuts_sauce ? std::make_unique<converter::SauceCutter>() : nullptr) {}
  void take_input(std::span<const std::uint8_t> bytes);
  screens::BbsTerminal& converted() { return converted_; }
  const screens::Screen& original() const { return original_.screen(); }
  bool ice_colours() const { return tail_.ice_colours(); }
  // Both have ended: adds the comparison to result.
  void compare_into(FileResult& result);

 private:
  screens::AnsiTerminal original_;
  screens::BbsTerminal converted_;
  // Under the lenient and faithful rules a SAUCE record at the end is no more drawn
  // than it is converted.
  std::unique_ptr<converter::SauceCutter> sauce_;
  screens::SauceTail tail_;  // for the gallery's pictures
};

}  // namespace ravlin::frontend
