// The masks' tests run once for each way of classifying a read, so that
// every classifier the processor can run is held to the byte-at-a-time
// scans, not only the one the program chooses.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "converter/read_masks.hpp"

namespace ravlin::testing {

inline constexpr std::array<converter::Classifier, 3> classifiers = {
    converter::Classifier::bytes, converter::Classifier::sse2, converter::Classifier::avx2};

inline std::string classifier_name(const ::testing::TestParamInfo<converter::Classifier>& info) {
  static constexpr std::array<const char*, 3> names = {"bytes", "sse2", "avx2"};
  return names.at(static_cast<std::size_t>(info.param));
}

// A test of one classifier, skipped where this build or this processor
// has none of its kind.
class EachClassifier : public ::testing::TestWithParam<converter::Classifier> {
 protected:
  void SetUp() override {
    if (!converter::ReadMasks::runs_here(GetParam())) {
      GTEST_SKIP() << "no " << classifier_name({GetParam(), 0}) << " classifier here";
    }
  }
};

}  // namespace ravlin::testing
