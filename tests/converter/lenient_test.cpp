// The lenient rules for what real art holds: sequences go on across reads,
// untranslated and broken sequences are dropped and counted, SGR takes any
// number of numbers, and a SAUCE record at the end is not converted.
#include <string_view>

#include "cases.hpp"
#include "generated_screens.hpp"
#include "screen_fixtures.hpp"

namespace ravlin::testing {
namespace {

using namespace std::string_view_literals;

// Converts in every piece size (and in pieces around the held-back tail)
// and checks the output, that nothing stops the run, and the kinds dropped.
void expect_lenient(const converter::EditionProfile& profile, const Bytes& input,
                    const Bytes& output, std::string_view dropped = "", bool ended = false) {
  for (const std::size_t piece : {0, 1, 2, 7, 1000, 20000}) {
    SCOPED_TRACE(std::string(edition_name(profile)) + ", pieces of " + std::to_string(piece));
    const Conversion result = convert(profile, input, piece);
    EXPECT_EQ(to_hex(result.output), to_hex(output));
    EXPECT_EQ(result.console, "");
    EXPECT_EQ(result.ended, ended);
    EXPECT_EQ(result.dropped, dropped);
  }
}

// Rule 1: a sequence or an ESC cut off by the end of a read goes on in the
// next one. The filler puts the end of a full read where the cut shows.
TEST(Lenient, SequencesGoOnAcrossReads) {
  struct {
    std::string_view where;
    std::size_t before_end;  // bytes of the sequence in the first read
  } const cuts[] = {
      {"after ESC", 1},           {"after ESC [", 2},           {"inside the numbers", 4},
      {"between the numbers", 5}, {"before the final byte", 8},
  };
  const Bytes sequence = from_text("\x1b[12;31;44m");
  for (const auto& cut : cuts) {
    SCOPED_TRACE(cut.where);
    for (const converter::EditionProfile* profile : {&lenient_1_2, &lenient_1_1}) {
      const std::size_t read_size = profile->read_limit - 1;
      const Bytes before = filler(read_size - cut.before_end);
      const Bytes input = before + sequence + from_text("AB\r\n");
      // 12 changes nothing, 31 red, 44 blue background: the same from 07 and 00.
      expect_lenient(*profile, input, before + from_hex("16 01 10 94") + from_text("AB\r\n"));
    }
  }
}

// Each edition's own rules stay where nothing is cut: a read ends at a line
// feed, so a sequence after one is whole.
TEST(Lenient, CutSequencesKeepTheirReadsMeaning) {
  struct {
    std::string_view note;
    std::size_t filler;
    std::string_view tail;
    std::string_view output_1_2;
    std::string_view output_1_1;
  } const cases[] = {
      // 1.2 cuts after "ESC [ 3 ;", 1.1 after the ESC: a goto, then a run
      // of five in the next read.
      {"goto across a 1023-byte read", 1019, "\x1b[3;4HAAAAA\n", "16 08 03 04 19 41 05 0A",
       "16 08 03 04 19 41 05 0A"},
      // s drops the rest of the read in which it stands, the next one here.
      {"ESC [ s across a read in 1.2", 1021, "\x1b[sxyz\nQ", "51", "51"},
      {"a cursor count across reads", 253, "\x1b[3C\n", "16 06 16 06 16 06 0A",
       "16 06 16 06 16 06 0A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.note);
    const Bytes input = filler(c.filler) + from_text(c.tail);
    const std::string_view dropped_1_1 =
        std::string_view(c.tail).starts_with("\x1b[s") ? "ESC [ s x1\n" : "";
    expect_lenient(lenient_1_2, input, filler(c.filler) + from_hex(c.output_1_2));
    const Bytes expected_1_1 = std::string_view(c.tail).starts_with("\x1b[s")
                                   ? filler(c.filler) + from_text("xyz\nQ")
                                   : filler(c.filler) + from_hex(c.output_1_1);
    expect_lenient(lenient_1_1, input, expected_1_1, dropped_1_1);
  }
}

TEST(Lenient, SequenceOpenAtTheEndOfTheInputIsDropped) {
  struct {
    std::string_view input;
    std::string_view output;
    std::string_view dropped;
  } const cases[] = {
      {"AB\x1b[1;3", "41 42", "ESC [ 1 ; 3 cut off by the end of the input x1\n"},
      {"AB\x1b[", "41 42", "ESC [ cut off by the end of the input x1\n"},
      {"AB\x1b", "41 42", ""},  // a lone ESC is dropped by every edition
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(describe(c.input, ""));
    for (const converter::EditionProfile* profile : {&lenient_1_2, &lenient_1_1}) {
      expect_lenient(*profile, from_text(c.input), from_hex(c.output), c.dropped);
    }
  }
}

// Rule 2: sequences the edition does not translate, with a private
// marker, or with other parameter or intermediate bytes are dropped whole.
TEST(Lenient, UntranslatedSequencesAreDroppedAndCounted) {
  struct {
    std::string_view input;
    std::string_view dropped;
  } const cases[] = {
      {"A\x1b[7hB", "ESC [ 7 h x1\n"},
      {"A\x1b[?7hB", "ESC [ ? 7 h x1\n"},
      {"A\x1b[?33hB", "ESC [ ? 33 h x1\n"},
      {"A\x1b[=3hB", "ESC [ = 3 h x1\n"},
      {"A\x1b[>cB", "ESC [ > c x1\n"},
      {"A\x1b[KB", "ESC [ K x1\n"},
      {"A\x1b[2KB", "ESC [ 2 K x1\n"},
      {"A\x1b[6nB", "ESC [ 6 n x1\n"},
      {"A\x1b[1;255;0;0tB", "ESC [ 1 ; 255 ; 0 ; 0 t x1\n"},
      {"A\x1b[1:2mB", "ESC [ 1 : 2 m x1\n"},  // another parameter byte
      {"A\x1b[1?mB", "ESC [ 1 ? m x1\n"},     // a marker after the first byte
      {"A\x1b[1 qB", "ESC [ 1 0x20 q x1\n"},  // an intermediate byte
      {"A\x1b[?1;2;3;4;5;6hB", "ESC [ ? 1 ; 2 ; 3 ; 4 ; 5 ; 6 h x1\n"},
      {"A\x1b[@B", "ESC [ @ x1\n"},
      {"A\x1b[1;2H\x1b[?7h\x1b[?7hB", "ESC [ ? 7 h x2\n"},
      {"A\x1b[0;1;2;3t\x1b[1;4;5;6tB", "ESC [ \u2026 t x2\n"},
      {"A\x1b[?7h\x1b[?25hB", "ESC [ ? \u2026 h x2\n"},
      {"A\x1b[?7h\x1b[Kx\x1b[?7h", "ESC [ ? 7 h x2\nESC [ K x1\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(describe(c.input, ""));
    const Bytes input = from_text(c.input);
    // What the edition translates among them (the goto) still comes out.
    Bytes output;
    const bool has_goto = std::string_view(c.input).find("\x1b[1;2H") != std::string_view::npos;
    output = from_text("A") + (has_goto ? from_hex("16 08 01 02") : Bytes{}) +
             from_text(std::string_view(c.input).ends_with("B") ? "B" : "x");
    for (const converter::EditionProfile* profile : {&lenient_1_2, &lenient_1_1}) {
      expect_lenient(*profile, input, output, c.dropped);
    }
  }
}

// Rule 6: s and u are commands of edition 1.2 only; 1.1 drops them.
TEST(Lenient, SaveAndRestoreByEdition) {
  const Bytes input = from_text("A\x1b[uB\x1b[sC\r\nD");
  expect_lenient(lenient_1_2, input, from_text("ABD"));
  expect_lenient(lenient_1_1, input, from_text("ABC\r\nD"), "ESC [ u x1\nESC [ s x1\n");
}

// Rule 3: SGR applies every number in order, as one set-attribute command
// and one blink at most; other commands take their first numbers.
TEST(Lenient, ManyNumbers) {
  struct {
    std::string_view input;
    std::string_view output_1_2;
    std::string_view output_1_1;
  } const cases[] = {
      // 0 white, blink, bold, blue background, blue foreground
      {"\x1b[0;5;1;44;34m", "16 01 10 99 16 02", "16 01 10 99 16 02"},
      // bold on the carried white (1.2) or on black (1.1), then six colours
      {"\x1b[1;31;32;33;34;35;36;41m", "16 01 10 CB", "16 01 10 CB"},
      // eight numbers, a reverse in the middle and a blink at the end
      {"\x1b[31;44;7;32;1;43;5;5m", "16 01 10 EA 16 02", "16 01 10 EA 16 02"},
      // twenty numbers: what the last colours leave
      {"\x1b[30;31;32;33;34;35;36;37;40;41;42;43;44;45;46;47;0;1;31;42m", "16 01 10 AC",
       "16 01 10 AC"},
      // the fifth number, not the first four, builds on the attribute
      {"\x1b[2;3;6;8;1m", "16 01 10 8F", "16 01 10 8F"},
      {"\x1b[2;3;6;8;32m", "16 01 10 82", "16 01 10 82"},
      {"\x1b[1;2;3;4;5;6H", "16 08 01 02", "16 08 01 02"},
      {"\x1b[3;4;5;6;7C", "16 06 16 06 16 06", "16 06 16 06 16 06"},
      {"\x1b[1;2;3;4;5;6J", "0C", "0C"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(describe(c.input, ""));
    expect_lenient(lenient_1_2, from_text(c.input), from_hex(c.output_1_2));
    expect_lenient(lenient_1_1, from_text(c.input), from_hex(c.output_1_1));
  }
}

// Edition 1.2 carries what a long SGR leaves; 1.1 starts the next from 0.
TEST(Lenient, ManyNumbersCarryTheAttribute) {
  const Bytes input = from_text("\x1b[1;2;3;4;31mA\x1b[44mB");
  expect_lenient(lenient_1_2, input, from_hex("16 01 10 8C 41 16 01 10 9C 42"));
  expect_lenient(lenient_1_1, input, from_hex("16 01 10 8C 41 16 01 10 90 42"));
}

// Rule 4: a byte that cannot continue a sequence ends it; the sequence is
// dropped and the byte converted as input.
TEST(Lenient, ByteThatCannotContinueEndsTheSequence) {
  struct {
    std::string_view input;
    std::string_view output;
    std::string_view dropped;
    bool ended = false;
  } const cases[] = {
      {"\x1b[1;3\r\nA"sv, "0D 0A 41", "ESC [ 1 ; 3 ended by 0x0D x1\n"},
      {"\x1b[1\xb9"
       "A"sv,
       "B9 41", "ESC [ 1 ended by 0xB9 x1\n"},
      {"\x1b[\xff\xff\xff\xff\xff"sv, "19 FF 05", "ESC [ ended by 0xFF x1\n"},
      {"\x1b[1\x7f"sv, "7F", "ESC [ 1 ended by 0x7F x1\n"},
      {"\x1b[12\x1b[31mA"sv, "16 01 10 84 41", "ESC [ 12 ended by ESC x1\n"},
      {"\x1b[1\x1a"
       "A"sv,
       "", "ESC [ 1 ended by 0x1A x1\n", true},
      {"\x1b[1\0AB\nC"sv, "43", "ESC [ 1 ended by 0x00 x1\n"},
      {"\x1b[1\tA\x1b[2\tB"sv, "09 41 09 42", "ESC [ \u2026 ended by 0x09 x2\n"},
      {"\x1b[?1\x01"sv, "01", "ESC [ ? 1 ended by 0x01 x1\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(describe(c.input, ""));
    for (const converter::EditionProfile* profile : {&lenient_1_2, &lenient_1_1}) {
      expect_lenient(*profile, from_text(c.input), from_hex(c.output), c.dropped, c.ended);
    }
  }
}

Bytes comment_block(std::size_t lines) {
  return from_text("COMNT") + repeated('c', 64 * lines);
}

// Rule 5: a SAUCE record at the end, with its comment block, is not
// converted, with or without a 0x1A before it.
TEST(Lenient, SauceRecordAtTheEnd) {
  const Bytes screen = from_text("\x1b[31mHello\r\n");
  const Bytes converted = from_hex("16 01 10 84") + from_text("Hello\r\n");
  const Bytes long_screen = screen + filler(40000) + from_text("\r\n");
  const Bytes long_converted = converted + filler(40000) + from_text("\r\n");
  struct {
    std::string_view note;
    Bytes input;
    Bytes output;
    bool ended;
  } const cases[] = {
      {"no 0x1A before it", screen + sauce_record(0), converted, false},
      {"a 0x1A before it", screen + from_hex("1A") + sauce_record(0), converted, true},
      {"two comment lines", screen + comment_block(2) + sauce_record(2), converted, false},
      {"comments and a 0x1A", screen + from_hex("1A") + comment_block(1) + sauce_record(1),
       converted, true},
      {"255 comment lines", screen + comment_block(255) + sauce_record(255), converted, false},
      {"a long screen before it", long_screen + comment_block(3) + sauce_record(3), long_converted,
       false},
      {"the record alone", sauce_record(0), {}, false},
      // A count of comment lines without their block cuts the record only.
      {"comment lines counted but missing", screen + sauce_record(2), converted, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.note);
    expect_lenient(lenient_1_2, c.input, c.output, "", c.ended);
    expect_lenient(lenient_1_1, c.input, c.output, "", c.ended);
  }
}

// Anywhere but at the very end, a SAUCE record is screen text like any other.
TEST(Lenient, SauceRecordNotAtTheEndIsText) {
  const Bytes screen = from_text("Hello\r\n");
  const Bytes cases[] = {
      screen + sauce_record(0) + from_text("x"),
      screen + from_text("SAUCE00"),
      sauce_record(0) + screen,
  };
  for (const Bytes& input : cases) {
    for (const converter::EditionProfile* profile :
         {&editions::edition_1_2, &editions::edition_1_1}) {
      const Conversion as_text = convert(*profile, input);
      ASSERT_EQ(as_text.console, "");
      expect_lenient(lenient(*profile), input, as_text.output);
    }
  }
}

// The editions' own rules convert a SAUCE record as text.
TEST(Lenient, EditionsConvertSauceAsText) {
  const Bytes input = from_text("Hi\r\n") + sauce_record(0);
  const Conversion result = convert(editions::edition_1_2, input);
  EXPECT_EQ(result.console, "");
  EXPECT_GT(result.output.size(), 4U + 7U);
  EXPECT_EQ(Bytes(result.output.begin() + 4, result.output.begin() + 11), from_text("SAUCE00"));
}

// Rule 6: whatever an edition converts without error, with no ESC last in a
// read and no SAUCE record, comes out the same under the lenient rules.
void expect_same_as_edition(const Bytes& input, const std::string& label,
                            std::initializer_list<const converter::EditionProfile*> profiles = {
                                &editions::edition_1_2, &editions::edition_1_1}) {
  for (const converter::EditionProfile* profile : profiles) {
    const Conversion strict = convert(*profile, input);
    ASSERT_EQ(strict.console, "") << label << ": the edition must convert it";
    for (const std::size_t piece : {0, 5, 4096}) {
      const Conversion loose = convert(lenient(*profile), input, piece);
      EXPECT_EQ(loose.output, strict.output) << label << ", " << edition_name(*profile);
      EXPECT_EQ(loose.ended, strict.ended) << label;
      EXPECT_EQ(loose.reads, strict.reads) << label;
      EXPECT_EQ(loose.dropped, "") << label;
    }
  }
}

// Each fixture in the editions it was made to convert cleanly: CARRY stops
// edition 1.1 on ESC [ s, and WIDE puts an ESC last in a read of 1.1.
TEST(Lenient, FixturesConvertAsInTheEditions) {
  struct {
    const char* name;
    std::initializer_list<const converter::EditionProfile*> editions;
  } const fixtures[] = {
      {"ROAD.GBS", {&editions::edition_1_2, &editions::edition_1_1}},
      {"MENU.GBS", {&editions::edition_1_2, &editions::edition_1_1}},
      {"CARRY.GBS", {&editions::edition_1_2}},
      {"WIDE.GBS", {&editions::edition_1_2}},
  };
  for (const auto& fixture : fixtures) {
    const Bytes screen = read_screen_fixture(fixture.name);
    ASSERT_FALSE(screen.empty()) << fixture.name;
    expect_same_as_edition(screen, fixture.name, fixture.editions);
  }
}

// Lines under 255 bytes of text, runs, the sequences both editions
// translate, and now and then 0x00 and 0x1A.
Bytes generated_screen(Random& random) {
  const auto below = [&random](std::size_t bound) { return random.next() % bound; };
  static constexpr std::array<std::string_view, 9> sequences = {
      "\x1b[2J", "\x1b[5C",      "\x1b[0;1;33;44m", "\x1b[12;40H", "\x1b[A",
      "\x1b[m",  "\x1b[1;5;31m", "\x1b[B",          "\x1b[7D"};
  static constexpr std::array<std::uint8_t, 6> alphabet = {'a', 'b', ' ', 0xDB, 0xB0, 0x16};
  Bytes input;
  for (std::size_t line = 0; line < 40; ++line) {
    const std::size_t end = input.size() + below(220);
    while (input.size() < end) {
      const std::size_t pick = below(100);
      if (pick < 15) {
        input = input + from_text(sequences[below(sequences.size())]);
      } else if (pick == 15) {
        input.push_back(below(5) == 0 ? 0x1A : 0x00);
      } else {
        input = input + repeated(alphabet[below(alphabet.size())], 1 + below(12));
      }
    }
    input = input + from_text("\r\n");
  }
  return input;
}

// Art shaped like real files, each shape in the edition it is made for.
TEST(Lenient, GeneratedArtConvertsAsInTheEditions) {
  struct {
    const ArtShape& shape;
    const converter::EditionProfile* edition;
  } const shapes[] = {{art_for_1_2, &editions::edition_1_2}, {art_for_1_1, &editions::edition_1_1}};
  for (const auto& art : shapes) {
    Random random(0x5EED);
    for (int i = 0; i < 20; ++i) {
      std::string screen;
      append_art_screen(screen, 20000, art.shape, random);
      expect_same_as_edition(from_text(screen), "art " + std::to_string(i), {art.edition});
    }
  }
}

TEST(Lenient, GeneratedScreensConvertAsInTheEditions) {
  Random random(0x2545F4914F6CDD1DULL);
  for (int i = 0; i < 200; ++i)
    expect_same_as_edition(generated_screen(random), "screen " + std::to_string(i));
}

}  // namespace
}  // namespace ravlin::testing
