// A case of a table of test cases shows as its label, not as the bytes of
// the struct.
#pragma once

#include <ostream>
#include <string_view>

namespace ravlin::testing {

// The tables live in each test file's unnamed namespace, where lookup
// finds this.
namespace {
template <typename Case>
requires requires(const Case& c) {
  std::string_view(c.label);
}
void PrintTo(const Case& test_case, std::ostream* stream) {
  *stream << test_case.label;
}
}  // namespace

}  // namespace ravlin::testing
