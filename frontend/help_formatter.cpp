/*
 * Lays out help texts to a fixed width through overrides that CLI11 calls while it builds the
 * help. Options and subcommands go through entry(), which sets name and description in two
 * columns; descriptions and footers start at column 0. The text is fitted by wrap_words(), which
 * cuts it at its line feeds and hands each piece to wrap_line().
 */
#include "frontend/help_formatter.hpp"

#include <vector>

namespace ravlin::frontend {

namespace {

// Where an entry's name starts, and where its description does.
constexpr std::size_t name_indent = 2;
constexpr std::size_t description_column = 24;

// Columns a text takes on a terminal: one a character, not a byte.
std::size_t columns_of(std::string_view text) {
  std::size_t columns = 0;
  for (const char c : text) {
    // UTF-8 continuation bytes have the form 10xxxxxx and add no column, so a two-byte letter
    // counts once.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++columns;
  }
  return columns;
}

// Runs of spaces act as one separator and leading ones are dropped, so alignment made with spaces
// does not survive wrapping.
std::vector<std::string_view> words_of(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t start = line.find_first_not_of(' ', at);
    if (start == std::string_view::npos) break;
    const std::size_t end = std::min(line.find(' ', start), line.size());
    words.push_back(line.substr(start, end - start));
    at = end;
  }
  return words;
}

// One line of text (no line feed in it) wrapped; the first line starts at
// column indent too, as the caller has filled it.
void wrap_line(std::string& out, std::string_view line, std::size_t indent, std::size_t width) {
  std::size_t column = indent;
  bool line_empty = true;
  for (const std::string_view word : words_of(line)) {
    const std::size_t size = columns_of(word);
    // The 1 is the space before the word: at column 74 and width 80, a word of 5 ends at 80 and
    // stays, one of 6 moves down. The first word of a line skips this test, so an overlong word
    // causes no empty line.
    if (!line_empty && column + 1 + size > width) {
      out += '\n';
      out.append(indent, ' ');
      column = indent;
      line_empty = true;
    }
    if (!line_empty) {
      out += ' ';
      ++column;
    }
    out += word;
    column += size;
    line_empty = false;
  }
}

}  // namespace

std::string wrap_words(std::string_view text, std::size_t indent, std::size_t width) {
  std::string out;
  std::size_t at = 0;
  // at may equal the size: an empty text still gets one pass, and a line feed at the end adds a
  // line of the indent alone.
  for (bool first = true; at <= text.size(); first = false) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    if (!first) {
      out += '\n';
      out.append(indent, ' ');
    }
    wrap_line(out, text.substr(at, end - at), indent, width);
    at = end + 1;
  }
  return out;
}

HelpFormatter::HelpFormatter() {
  column_width(description_column);
}

std::string HelpFormatter::entry(const std::string& name, const std::string& description) {
  std::string out(name_indent, ' ');
  out += name;
  if (description.empty()) return out + '\n';
  const std::size_t used = name_indent + columns_of(name);
  // The 1 keeps a space between the two: a name of 21 columns uses 23 and fits, one of 22 uses 24
  // and does not.
  if (used + 1 > description_column) {  // no room beside it: the description goes below
    out += '\n';
    out.append(description_column, ' ');
  } else {
    out.append(description_column - used, ' ');
  }
  return out + wrap_words(description, description_column, help_width) + '\n';
}

std::string HelpFormatter::make_option(const CLI::Option* option, bool is_positional) const {
  return entry(make_option_name(option, is_positional) + make_option_opts(option),
               make_option_desc(option));
}

std::string HelpFormatter::make_subcommand(const CLI::App* subcommand) const {
  return entry(subcommand->get_display_name(true), subcommand->get_description());
}

std::string HelpFormatter::make_description(const CLI::App* app) const {
  return wrap_words(CLI::Formatter::make_description(app), 0, help_width);
}

std::string HelpFormatter::make_footer(const CLI::App* app) const {
  const std::string& footer = app->get_footer();
  if (footer.empty()) return {};
  return wrap_words(footer, 0, help_width) + '\n';
}

}  // namespace ravlin::frontend
