#include <gtest/gtest.h>

#include "convert.hpp"
#include "editions/profiles.hpp"

namespace ravlin::testing {
namespace {

// One line from colour sequence to line end, in edition 1.2.
TEST(Road, FirstLineOfAFile) {
  const Bytes line = from_text("\x1b[1;31mHello     World\r\n");
  const Conversion result = convert(editions::edition_1_2, line);
  EXPECT_EQ(to_hex(result.output), "16 01 10 8C 48 65 6C 6C 6F 19 20 05 57 6F 72 6C 64 0D 0A");
  EXPECT_EQ(result.console, "");
  EXPECT_FALSE(result.ended);
}

}  // namespace
}  // namespace ravlin::testing
