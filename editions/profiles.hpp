// The two editions of the program.
#pragma once

#include "converter/profile.hpp"

namespace ravlin::editions {

// An inline constexpr object lasts as long as the process, so references to it stay valid.
inline constexpr converter::EditionProfile edition_1_2{
    .banner = "Ravlin [1.2]\r\n",
    .read_limit = 1024,
    .accepts_save_restore = true,
    .keeps_attribute = true,
};

// Differs from edition_1_2 in each field, not just the banner.
inline constexpr converter::EditionProfile edition_1_1{
    .banner = "Ravlin [1.1]\r\n",
    .read_limit = 256,
    .accepts_save_restore = false,
    .keeps_attribute = false,
};

}  // namespace ravlin::editions
