// The faithful rules keep the screen: what an ANSI terminal shows for the
// input is what a BBS terminal shows for the BBS file, at the end and just
// before every clear, for the screen fixtures, generated art and random
// pieces of every kind the rules cover.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "converter/converter.hpp"
#include "editions/profiles.hpp"
#include "faithful_screens.hpp"
#include "generated_screens.hpp"
#include "hex.hpp"
#include "in_memory.hpp"
#include "screen_fixtures.hpp"
#include "screens/ansi_terminal.hpp"
#include "screens/bbs_terminal.hpp"
#include "screens/screen_compare.hpp"

namespace ravlin::testing {
namespace {

const converter::EditionProfile faithful_rules = converter::faithful(editions::edition_1_2);

Bytes convert_faithfully(std::span<const std::uint8_t> input) {
  MemoryDrain drain;
  converter::ByteSink sink(drain);
  converter::Converter converter(faithful_rules, sink);
  if (converter.feed(input)) converter.finish();
  sink.flush();
  return std::move(drain.written);
}

// Whether the screens of input and of bbs look the same but for the cells a
// BBS terminal cannot show.
bool same_screens(std::span<const std::uint8_t> input, std::span<const std::uint8_t> bbs,
                  const std::string& when) {
  const screens::ScreenDifference difference =
      screens::compare_screens(screens::draw_ansi(input), screens::draw_bbs(bbs));
  EXPECT_EQ(difference.otherwise(), 0U)
      << when << ": " << screens::describe_first_difference(difference);
  return difference.otherwise() == 0;
}

// Converts input and compares the screens at the end, and just before each
// clear (ESC [ 2 J): the input up to the clear against the BBS file up to the
// clear written for it, which is where the conversion of the input up to
// and including the clear ends.
void expect_same_screens(const Bytes& input, const std::string& label) {
  SCOPED_TRACE(label);
  const Bytes whole = convert_faithfully(input);
  if (!same_screens(input, whole, "at the end")) return;
  EXPECT_EQ(std::count(whole.begin(), whole.end(), 0x1A), 0) << "the end-of-file byte written";
  const std::string text(input.begin(), input.end());
  for (std::size_t clear = text.find("\x1B[2J"); clear != std::string::npos;
       clear = text.find("\x1B[2J", clear + 1)) {
    const Bytes part = convert_faithfully(std::span(input).first(clear + 4));
    ASSERT_FALSE(part.empty());
    ASSERT_EQ(part.back(), 0x0C) << "no clear written for the clear at " << clear;
    ASSERT_TRUE(std::equal(part.begin(), part.end(), whole.begin()))
        << "the BBS file does not begin with what was written up to the clear at " << clear;
    if (!same_screens(std::span(input).first(clear), std::span(part).first(part.size() - 1),
                      "before the clear at " + std::to_string(clear))) {
      return;
    }
  }
}

TEST(FaithfulRoundTrip, ScreenFixtures) {
  for (const char* name : {"ROAD.GBS", "MENU.GBS", "CARRY.GBS", "WIDE.GBS", "BROKEN.GBS"}) {
    expect_same_screens(read_screen_fixture(name), name);
  }
}

TEST(FaithfulRoundTrip, GeneratedArt) {
  Random random(7);
  for (int screen = 0; screen < 60; ++screen) {
    std::string art;
    append_art_screen(art, 4000, screen % 2 == 0 ? art_for_1_2 : art_for_1_1, random);
    expect_same_screens(Bytes(art.begin(), art.end()), "art screen " + std::to_string(screen));
  }
}

TEST(FaithfulRoundTrip, FaithfulScreens) {
  FaithfulScreens screens(11);
  for (int screen = 0; screen < 100; ++screen) {
    expect_same_screens(screens.next(), "screen " + std::to_string(screen));
  }
}

// Random pieces of every kind the faithful rules cover, and some they drop.
class Pieces {
 public:
  explicit Pieces(std::uint32_t seed) : random_(seed) {}

  Bytes next(std::size_t count) {
    Bytes out;
    for (std::size_t i = 0; i < count; ++i) append_piece(out);
    return out;
  }

 private:
  unsigned pick(unsigned n) { return static_cast<unsigned>(random_() % n); }
  std::string number() {
    switch (pick(6)) {
      case 0: return "";
      case 1: return "0";
      default: return std::to_string(pick(pick(4) == 0 ? 300 : 12));
    }
  }
  static void add(Bytes& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
  }
  void sgr(Bytes& out) {
    static const int values[] = {0,  1,  5,  6,  7,  22,  25,  27,  30, 31, 32, 33,
                                 34, 35, 36, 37, 39, 40,  41,  42,  43, 44, 45, 46,
                                 47, 49, 90, 93, 97, 100, 104, 107, 4,  8};
    std::string text = "\x1B[";
    for (unsigned i = pick(7); i > 0; --i) {
      switch (pick(10)) {
        case 0: text += (pick(2) == 0 ? "38;5;" : "48;5;") + std::to_string(pick(256)); break;
        case 1:
          text += (pick(2) == 0 ? "38;2;" : "48;2;") + std::to_string(pick(256)) + ";" +
                  std::to_string(pick(256)) + ";" + std::to_string(pick(256));
          break;
        default: text += std::to_string(values[pick(sizeof values / sizeof values[0])]); break;
      }
      if (i > 1) text += ';';
    }
    add(out, text + "m");
  }
  void append_piece(Bytes& out) {
    switch (pick(24)) {
      case 0:
      case 1:
      case 2: sgr(out); break;
      case 3: add(out, "\x1B[" + number() + "ABCD"[pick(4)]); break;
      case 4: add(out, "\x1B[" + number() + ";" + number() + (pick(2) == 0 ? "H" : "f")); break;
      case 5: add(out, "\x1B[" + std::to_string(pick(3)) + "J"); break;
      case 6: add(out, "\x1B[" + number() + "K"); break;
      case 7: add(out, pick(2) == 0 ? "\x1B[s" : "\x1B[u"); break;
      case 8: add(out, pick(2) == 0 ? "\x1B[?7l" : "\x1B[?7h"); break;
      case 9: add(out, std::string(1, "\r\n\b\t\a"[pick(5)])); break;
      case 10: out.push_back(0x00); break;
      case 11: out.push_back(std::array<std::uint8_t, 3>{0x0C, 0x16, 0x19}[pick(3)]); break;
      case 12:
        out.insert(out.end(), 4 + pick(100), static_cast<std::uint8_t>(0xB0 + pick(4)));
        break;
      case 13: add(out, std::string(1 + pick(90), ' ')); break;
      case 14: add(out, pick(2) == 0 ? "\x1B[7h" : "\x1B[1;2;3;4t"); break;
      case 15: add(out, "\r\n"); break;
      default:
        for (unsigned i = 1 + pick(20); i > 0; --i)
          out.push_back(static_cast<std::uint8_t>(0x20 + pick(224)));
    }
  }
  std::mt19937 random_;
};

TEST(FaithfulRoundTrip, RandomPieces) {
  Pieces pieces(3);
  for (int screen = 0; screen < 300; ++screen) {
    expect_same_screens(pieces.next(10 + screen % 200), "pieces " + std::to_string(screen));
  }
}

}  // namespace
}  // namespace ravlin::testing
