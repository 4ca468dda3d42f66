// A whole input converted in memory and its screens compared, for the
// screen tests.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "converter/converter.hpp"
#include "editions/parse_failure.hpp"
#include "hex.hpp"
#include "in_memory.hpp"
#include "screens/screen_compare.hpp"

namespace ravlin::testing {

// Converts gbs and compares what the input and the BBS file show: cells
// that differ, and the first difference as a report writes it.
inline void expect_verified(const converter::EditionProfile& profile, const Bytes& gbs,
                            std::size_t cells, const std::string& first_difference) {
  const Conversion converted = convert_in_memory(profile, gbs);
  ASSERT_EQ(converted.console, "");
  const screens::ScreenDifference difference = screens::verify_conversion(gbs, converted.output);
  EXPECT_EQ(difference.cells, cells);
  EXPECT_EQ(screens::describe_first_difference(difference), first_difference);
}

}  // namespace ravlin::testing
