// A whole input converted in memory, and its screens compared, for the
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

struct Converted {
  Bytes bbs;
  std::string error;  // the parse error's message, if one stopped it
};

inline Converted convert_whole(const converter::EditionProfile& profile, const Bytes& gbs) {
  MemoryDrain drain;
  converter::ByteSink sink(drain);
  converter::Converter converter(profile, sink);
  Converted converted;
  try {
    if (converter.feed(gbs)) converter.finish();
  } catch (const converter::ParseError& error) {
    converted.error = editions::parse_failure_line(error);
  }
  sink.flush();
  converted.bbs = std::move(drain.written);
  return converted;
}

// Converts gbs and compares what the input and the BBS file show: cells
// that differ, and the first difference as a report writes it.
inline void expect_verified(const converter::EditionProfile& profile, const Bytes& gbs,
                            std::size_t cells, const std::string& first_difference) {
  const Converted converted = convert_whole(profile, gbs);
  ASSERT_EQ(converted.error, "");
  const screens::ScreenDifference difference = screens::verify_conversion(gbs, converted.bbs);
  EXPECT_EQ(difference.cells, cells);
  EXPECT_EQ(screens::describe_first_difference(difference), first_difference);
}

}  // namespace ravlin::testing
