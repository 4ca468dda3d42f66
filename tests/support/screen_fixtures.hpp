// The screen files of tests/edition_screens, and the SAUCE record that art
// editors append to a screen (sauce_record.hpp).
#pragma once

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "hex.hpp"
#include "sauce_record.hpp"

namespace ravlin::testing {

// The bytes of tests/edition_screens/name; throws when there is no such file, so
// that a test never passes on an empty screen.
inline Bytes read_screen_fixture(const std::string& name) {
  std::ifstream file(std::string(RAVLIN_SCREEN_FIXTURES) + "/" + name, std::ios::binary);
  if (!file) throw std::runtime_error("no screen fixture " + name);
  return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace ravlin::testing
