// The one way a case of a table of test cases is labelled: a member
// `label`, which gtest prints instead of the bytes of the struct, and
// which label_name turns into the name of a parameterised test.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

namespace ravlin::testing {

template <typename Case>
concept Labelled = requires(const Case& c) {
  std::string_view(c.label);
};

template <Labelled Case>
void PrintTo(const Case& test_case, std::ostream* stream) {
  *stream << test_case.label;
}

// Tables in a test file's unnamed namespace find PrintTo there.
namespace {
using ::ravlin::testing::PrintTo;
}  // namespace

// A label as the name of a parameterised test: each character other than
// a letter or a digit becomes '_'.
inline std::string case_name(std::string_view label) {
  std::string name;
  for (const char c : label) {
    const bool letter_or_digit =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    name += letter_or_digit ? c : '_';
  }
  return name;
}

// For INSTANTIATE_TEST_SUITE_P: the test of each case named by its label.
struct LabelName {
  template <Labelled Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return case_name(info.param.label);
  }
};
inline constexpr LabelName label_name{};

}  // namespace ravlin::testing
