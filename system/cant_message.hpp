// "Can't VERB NAME: REASON", how every program says that an operation on a
// file failed ("Can't rename MENU.Bak: No such file or directory").
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace ravlin::system {

struct CantMessage {
  std::string_view verb;        // "open", "create folder"
  std::string_view name;        // the file's name
  std::string_view reason;      // the system's wording, or the program's
  std::string_view name_end{};  // the rest of the name, when it comes in two parts

  static constexpr std::size_t piece_count = 8;

  // The message in pieces, line_end last, to be written in one writev
  // without allocating anything.
  std::array<std::string_view, piece_count> pieces(std::string_view line_end = {}) const {
    return {"Can't ", verb, " ", name, name_end, ": ", reason, line_end};
  }
  // The message as one string, without a line end.
  std::string text() const;
};

}  // namespace ravlin::system
