// libFuzzer target over the screens: the ANSI terminal (libvterm and what
// is handled before it), the BBS terminal and the comparison --verify makes.
//
// Input layout: byte 0 gives the size of the pieces the input is fed in
// (bits 0-5, 0 meaning a byte at a time) and the edition whose lenient rules
// convert it (bit 6); the rest is the file, drawn both as an ANSI screen and
// as a BBS file.
//
// Checks, besides the sanitizers and libFuzzer's timeout: each terminal
// draws the same screen whether the file comes whole or in pieces, a screen
// keeps its cursor within it, and the check after a lenient conversion
// compares what the two screens hold.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "converter/converter.hpp"
#include "editions/profiles.hpp"
#include "in_memory.hpp"
#include "screens/ansi_terminal.hpp"
#include "screens/bbs_terminal.hpp"
#include "screens/screen_compare.hpp"

namespace {

using ravlin::screens::Screen;

void fail(const char* what, const std::string& detail = {}) {
  std::fprintf(stderr, "\n%s\n%s\n", what, detail.c_str());
  std::abort();
}

void expect_sound(const char* name, const Screen& screen) {
  if (screen.rows() < 1 || screen.rows() > Screen::max_rows) fail(name, "rows out of bounds");
  if (screen.cursor.row >= screen.rows() || screen.cursor.column >= Screen::width) {
    fail(name, "the cursor is outside the screen");
  }
}

// The same rows, cells, cursor and end.
void expect_same(const char* what, const Screen& a, const Screen& b) {
  const ravlin::screens::ScreenDifference difference = ravlin::screens::compare_screens(a, b);
  if (a.rows() != b.rows() || a.cursor != b.cursor || a.overflowed() != b.overflowed()) {
    fail(what, "rows " + std::to_string(a.rows()) + " and " + std::to_string(b.rows()) +
                   ", cursor " + std::to_string(a.cursor.row) + "," +
                   std::to_string(a.cursor.column) + " and " + std::to_string(b.cursor.row) + "," +
                   std::to_string(b.cursor.column));
  }
  for (std::size_t row = 0; row < a.rows(); ++row) {
    if (!std::ranges::equal(a.row(row), b.row(row))) {
      fail(what, "row " + std::to_string(row + 1) + ": " +
                     ravlin::screens::describe_first_difference(difference));
    }
  }
}

template <typename Terminal>
Screen draw_in_pieces(std::span<const std::uint8_t> file, std::size_t piece) {
  Terminal terminal;
  while (!file.empty()) {
    const std::size_t size = std::min(piece, file.size());
    terminal.feed(file.first(size));
    file = file.subspan(size);
  }
  terminal.finish();
  return terminal.take_screen();
}

// The file converted under the lenient rules, which never stop on a
// sequence.
std::vector<std::uint8_t> convert(const ravlin::converter::EditionProfile& edition,
                                  std::span<const std::uint8_t> file) {
  ravlin::testing::MemoryDrain drain;
  ravlin::converter::ByteSink sink(drain);
  ravlin::converter::Converter converter(ravlin::converter::lenient(edition), sink);
  if (converter.feed(file)) converter.finish();
  sink.flush();
  return std::move(drain.written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t header = data[0];
  const std::size_t piece = std::max<std::size_t>(header & 0x3F, 1);
  const ravlin::converter::EditionProfile& edition =
      (header & 0x40) != 0 ? ravlin::editions::edition_1_1 : ravlin::editions::edition_1_2;
  const std::span<const std::uint8_t> file(data + 1, size - 1);

  const Screen ansi = ravlin::screens::draw_ansi(file);
  expect_sound("ANSI", ansi);
  expect_same("the ANSI screen depends on how the input is fed", ansi,
              draw_in_pieces<ravlin::screens::AnsiTerminal>(file, piece));

  const Screen bbs = ravlin::screens::draw_bbs(file);
  expect_sound("BBS", bbs);
  expect_same("the BBS screen depends on how the input is fed", bbs,
              draw_in_pieces<ravlin::screens::BbsTerminal>(file, piece));

  const ravlin::screens::ScreenDifference difference =
      ravlin::screens::verify_conversion(file, convert(edition, file));
  const std::size_t cells = std::size_t{Screen::max_rows} * Screen::width;
  if (difference.cells > cells) fail("more cells differ than a screen has");
  const bool described = !ravlin::screens::describe_first_difference(difference).empty();
  if (described != (!difference.same() || difference.too_tall)) {
    fail("a difference is described when there is one, and only then");
  }
  return 0;
}
