// The two editions of the program.
#pragma once

#include "profile.hpp"

namespace ravlin {

inline constexpr EditionProfile edition_1_2{
    .banner = "Ravlin [1.2]\r\n",
    .read_limit = 1024,
    .accepts_save_restore = true,
    .keeps_attribute = true,
};

inline constexpr EditionProfile edition_1_1{
    .banner = "Ravlin [1.1]\r\n",
    .read_limit = 256,
    .accepts_save_restore = false,
    .keeps_attribute = false,
};

}  // namespace ravlin
