/*
 * Draws the input on one terminal while the caller feeds the BBS bytes to the other through
 * converted(), then compares the two screens. compare_into() comes once, after the last bytes of
 * both.
 */
#include "frontend/screen_check.hpp"

#include "screens/screen_compare.hpp"

namespace ravlin::frontend {

void ScreenCheck::take_input(std::span<const std::uint8_t> bytes) {
  tail_.take(bytes);
  if (!sauce_) {
    original_.feed(bytes);
    return;
  }
  sauce_->feed(bytes, [this](std::span<const std::uint8_t> part) {
    original_.feed(part);
    return true;
  });
}

void ScreenCheck::compare_into(FileResult& result) {
  if (sauce_) {
    // The cutter may still hold bytes that turned out not to be a record; they must be drawn
    // before original_ is finished.
    sauce_->finish([this](std::span<const std::uint8_t> part) {
      original_.feed(part);
      return true;
    });
  }
  original_.finish();
  converted_.finish();
  const screens::ScreenDifference difference =
      screens::compare_screens(original_.screen(), converted_.screen());
  result.verified = true;
  result.cells_differing = difference.otherwise();
  result.cells_unshowable = difference.unshowable;
  result.first_difference = screens::describe_first_difference(difference);
}

}  // namespace ravlin::frontend
