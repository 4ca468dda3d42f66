// The --help texts, fitted to 80 columns: each option and subcommand with its
// description beside it, the description wrapped at word boundaries and its
// further lines indented as its first.
#pragma once

#include <CLI/CLI.hpp>
#include <cstddef>
#include <string>
#include <string_view>

namespace ravlin::frontend {

inline constexpr std::size_t help_width = 80;

// text wrapped to lines of at most width columns, each but the first
// starting with indent spaces; a word longer than a line stands alone on
// its own. A line feed in text starts a new line.
std::string wrap_words(std::string_view text, std::size_t indent, std::size_t width);

class HelpFormatter : public CLI::Formatter {
 public:
  HelpFormatter();

  std::string make_option(const CLI::Option* option, bool is_positional) const override;
  std::string make_subcommand(const CLI::App* subcommand) const override;
  std::string make_description(const CLI::App* app) const override;
  std::string make_footer(const CLI::App* app) const override;

 private:
  // "  NAME" padded to the description column, or on a line of its own when
  // longer, then the description wrapped beside it.
  static std::string entry(const std::string& name, const std::string& description);
};

}  // namespace ravlin::frontend
