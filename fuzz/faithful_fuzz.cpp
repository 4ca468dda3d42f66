// libFuzzer target over the faithful rules, a differential one: the fuzzer's
// bytes choose an ANSI screen built from the pieces those rules cover (and
// some they drop); its faithful BBS file, drawn by the BBS terminal, must
// show what the ANSI terminal shows for the screen, every cell but those a
// BBS terminal cannot show. Also: no byte 0x1A in the BBS file, the same
// bytes whatever pieces the screen is fed in, and the scan by masks draws
// what the plain scan a byte at a time draws, with the same drops and lost
// bytes; a converter begun again on the screen after converting it once
// writes the same bytes.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "converter/byte_sink.hpp"
#include "converter/converter.hpp"
#include "converter/faithful_conversion.hpp"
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

struct Drawn {
  ravlin::testing::Bytes output;
  std::string dropped;
  std::uint64_t lost = 0;

  bool operator==(const Drawn&) const = default;
};

Drawn draw(ravlin::converter::FaithfulConversion::Scan scan, const ravlin::testing::Bytes& screen,
           std::size_t piece) {
  ravlin::testing::MemoryDrain drain;
  ravlin::converter::ByteSink sink(drain, 8);
  ravlin::converter::FaithfulConversion conversion(sink, scan);
  bool more = true;
  for (std::size_t at = 0; more && at < screen.size(); at += piece) {
    more = conversion.feed(std::span(screen).subspan(at, std::min(piece, screen.size() - at)));
  }
  if (more) conversion.finish();
  sink.flush();
  return {std::move(drain.written), ravlin::testing::dropped_lines(conversion.dropped()),
          conversion.lost()};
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
  // In pieces with the baseline instructions, whole with the processor's best.
  feeding.instructions = ravlin::converter::InstructionSet::baseline;
  const ravlin::testing::Bytes pieces =
      ravlin::testing::convert_in_memory(faithful_rules, screen, feeding).output;
  if (pieces != whole) fail("fed in pieces, other bytes", screen, std::to_string(piece));
  const std::vector<ravlin::testing::Bytes> twice = {screen, screen};
  if (ravlin::testing::convert_in_turn(faithful_rules, twice, feeding).back().output != whole) {
    fail("converted after itself, other bytes", screen, std::to_string(piece));
  }
  using Scan = ravlin::converter::FaithfulConversion::Scan;
  if (draw(Scan::masks, screen, piece) != draw(Scan::plain, screen, screen.size())) {
    fail("the scan by masks draws otherwise than the plain scan", screen, std::to_string(piece));
  }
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
