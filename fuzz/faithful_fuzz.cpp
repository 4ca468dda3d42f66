// libFuzzer target over the faithful rules, a differential one: the fuzzer's
// bytes choose an ANSI screen built from the pieces those rules cover (and
// some they drop); its faithful BBS file, drawn by the BBS terminal, must
// show what the ANSI terminal shows for the screen, every cell but those a
// BBS terminal cannot show. Also: no byte 0x1A in the BBS file, and the
// same bytes whatever pieces the screen is fed in.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "converter/converter.hpp"
#include "converter/sauce_record.hpp"
#include "editions/profiles.hpp"
#include "hex.hpp"
#include "in_memory.hpp"
#include "screens/ansi_terminal.hpp"
#include "screens/bbs_terminal.hpp"
#include "screens/screen_compare.hpp"
#include "structured_ansi.hpp"

namespace {

const ravlin::converter::EditionProfile faithful_rules =
    ravlin::converter::faithful(ravlin::editions::edition_1_2);

[[noreturn]] void fail(const char* what, const ravlin::testing::Bytes& screen,
                       const std::string& detail) {
  std::fprintf(stderr, "%s: %s\nscreen: %s\n", what, detail.c_str(),
               ravlin::testing::to_hex(screen).c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = 1 + data[0] % 64;
  const ravlin::testing::Bytes screen = ravlin::testing::structured_ansi_screen(
      std::span(data + 1, size - 1), std::size_t{16} * 1024);

  const ravlin::testing::Bytes whole =
      ravlin::testing::convert_in_memory(faithful_rules, screen).output;
  ravlin::testing::Feeding feeding;
  feeding.pieces = {piece};
  feeding.sink_capacity = 8;
  const ravlin::testing::Bytes pieces =
      ravlin::testing::convert_in_memory(faithful_rules, screen, feeding).output;
  if (pieces != whole) fail("fed in pieces, other bytes", screen, std::to_string(piece));
  for (const std::uint8_t byte : whole) {
    if (byte == 0x1A) fail("the end-of-file byte in the BBS file", screen, "");
  }

  // A SAUCE record at the end is not part of the screen.
  const std::span<const std::uint8_t> original =
      std::span(screen).first(ravlin::converter::sauce_record_start(screen));
  const ravlin::screens::ScreenDifference difference = ravlin::screens::compare_screens(
      ravlin::screens::draw_ansi(original), ravlin::screens::draw_bbs(whole));
  if (difference.otherwise() != 0) {
    fail("the screens differ", screen, ravlin::screens::describe_first_difference(difference));
  }
  return 0;
}
