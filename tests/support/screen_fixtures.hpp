// The screen files of tests/edition_screens, and the SAUCE record that art editors
// append to a screen.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "hex.hpp"

namespace ravlin::testing {

// The bytes of tests/edition_screens/name; throws when there is no such file, so
// that a test never passes on an empty screen.
inline Bytes read_screen_fixture(const std::string& name) {
  std::ifstream file(std::string(RAVLIN_SCREEN_FIXTURES) + "/" + name, std::ios::binary);
  if (!file) throw std::runtime_error("no screen fixture " + name);
  return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A SAUCE record: "SAUCE00", then fields up to the comment-line count at
// offset 104, 128 bytes in all.
inline Bytes sauce_record(std::uint8_t comment_lines = 0) {
  Bytes record = from_text("SAUCE00") + repeated(' ', 97);
  record.push_back(comment_lines);
  record.resize(128, 0x00);
  return record;
}

}  // namespace ravlin::testing
