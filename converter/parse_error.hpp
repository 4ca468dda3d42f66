// A sequence the editions' rules cannot translate: what kind of failure,
// in which read, and the sequence as far as it was read.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace ravlin::converter {

class ParseError : public std::runtime_error {
 public:
  enum class Kind : std::uint8_t {
    unknown_command,  // a command the edition does not know, or one a read's end cut off
    too_complicated,  // more numbers than the edition holds
  };

  ParseError(Kind kind, std::uint64_t read, std::string sequence)
      : std::runtime_error(std::string(name(kind))),
        kind_(kind),
        read_(read),
        sequence_(std::move(sequence)) {}

  Kind kind() const { return kind_; }
  // The read it happened in, counted from 1.
  std::uint64_t read() const { return read_; }
  // Written readably: "ESC [ ? 7 h".
  const std::string& sequence() const { return sequence_; }

  static std::string_view name(Kind kind) {
    return kind == Kind::unknown_command ? "Unknown ANSI command" : "Too complicated";
  }

 private:
  Kind kind_;
  std::uint64_t read_;
  std::string sequence_;
};

}  // namespace ravlin::converter
