// The system's wording of an error number, kept in a buffer of its own:
// safe on several threads at once, and nothing allocated.
#pragma once

#include <array>
#include <string_view>

namespace ravlin::system {

class ErrorText {
 public:
  explicit ErrorText(int error);
  ErrorText(const ErrorText&) = delete;
  ErrorText& operator=(const ErrorText&) = delete;
  ~ErrorText() = default;

  std::string_view view() const { return text_; }

 private:
  std::array<char, 256> buffer_{};
  std::string_view text_;
};

}  // namespace ravlin::system
