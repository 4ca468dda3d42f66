// A whole input converted in memory, and its screens compared, for the
// screen tests.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "converter.hpp"
#include "hex.hpp"
#include "in_memory.hpp"
#include "screen_compare.hpp"

namespace ravlin::testing {

struct Converted {
  Bytes bbs;
  std::string error;  // the parse error's message, if one stopped it
};

inline Converted convert_whole(const EditionProfile& profile, const Bytes& gbs) {
  MemoryDrain drain;
  ByteSink sink(drain);
  Converter converter(profile, sink);
  Converted converted;
  try {
    if (converter.feed(gbs)) converter.finish();
  } catch (const ParseError& error) {
    converted.error = error.what();
  }
  sink.flush();
  converted.bbs = std::move(drain.written);
  return converted;
}

// Converts gbs and compares what the input and the BBS file show: cells
// that differ, and the first difference as a report writes it.
inline void expect_verified(const EditionProfile& profile, const Bytes& gbs, std::size_t cells,
                            const std::string& first_difference) {
  const Converted converted = convert_whole(profile, gbs);
  ASSERT_EQ(converted.error, "");
  const ScreenDifference difference = verify_conversion(gbs, converted.bbs);
  EXPECT_EQ(difference.cells, cells);
  EXPECT_EQ(describe_first_difference(difference), first_difference);
}

}  // namespace ravlin::testing
