// Throughput of the conversion core in memory, on one thread: no files, the
// output only counted. Fed in the pieces the programs read, into a sink of
// the size they write.
//
//   convert/plain_text/1.2, convert/plain_text/1.1
//       CR LF lines of words: long literal spans, no sequence, no run
//   convert/art_mix/1.2, convert/art_mix/1.1
//       generated screens with the figures of real art files; for 1.1 the
//       same art with lines within its reads and no cursor save
//   lenient/art_mix/1.2, lenient/art_mix/1.1
//       the same art under the lenient rules of the front-end
//
// Bytes per second count the input; the counter out/in is the size of the
// BBS output over the input.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <span>
#include <string>

#include "converter/converter.hpp"
#include "editions/profiles.hpp"
#include "generated_screens.hpp"
#include "in_memory.hpp"

namespace {

using ravlin::testing::CountingDrain;
using ravlin::testing::Random;

constexpr std::size_t input_size = std::size_t{4} << 20;
constexpr std::size_t piece = std::size_t{128} << 10;  // what the programs read and write at a time

const std::string& plain_text() {
  static const std::string text = [] {
    Random random(1);
    std::string bytes;
    ravlin::testing::append_plain_text(bytes, input_size, random);
    return bytes;
  }();
  return text;
}

template <const ravlin::testing::ArtShape& shape>
const std::string& art_mix() {
  static const std::string art = [] {
    Random random(2);
    std::string bytes;
    ravlin::testing::append_art_screens(bytes, input_size, shape, random);
    return bytes;
  }();
  return art;
}

void convert_all(const ravlin::converter::EditionProfile& profile, const std::string& input,
                 CountingDrain& drain) {
  static const ravlin::testing::Feeding feeding = ravlin::testing::pieces_of(piece, piece);
  ravlin::testing::InMemoryConversion conversion(profile, drain, feeding);
  conversion.run({reinterpret_cast<const std::uint8_t*>(input.data()), input.size()});
}

void run(benchmark::State& state, const ravlin::converter::EditionProfile& profile,
         const std::string& input) {
  CountingDrain drain;
  try {
    convert_all(profile, input, drain);  // a parse error would make the figures meaningless
  } catch (const ravlin::converter::ParseError& error) {
    state.SkipWithError(error.what());
    return;
  }
  drain.written = 0;
  // The loop variable only counts iterations.
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    convert_all(profile, input, drain);
    benchmark::DoNotOptimize(drain.written);
  }
  const auto bytes_in = static_cast<double>(state.iterations()) * static_cast<double>(input.size());
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes_in));
  state.counters["out/in"] = static_cast<double>(drain.written) / bytes_in;
}

void register_all() {
  using ravlin::editions::edition_1_1;
  using ravlin::editions::edition_1_2;
  static const ravlin::converter::EditionProfile lenient_1_2 =
      ravlin::converter::lenient(edition_1_2);
  static const ravlin::converter::EditionProfile lenient_1_1 =
      ravlin::converter::lenient(edition_1_1);
  using ravlin::testing::art_for_1_1;
  using ravlin::testing::art_for_1_2;
  const struct {
    const char* name;
    const ravlin::converter::EditionProfile& profile;
    const std::string& (*input)();
  } benchmarks[] = {
      {"convert/plain_text/1.2", edition_1_2, plain_text},
      {"convert/art_mix/1.2", edition_1_2, art_mix<art_for_1_2>},
      {"convert/plain_text/1.1", edition_1_1, plain_text},
      {"convert/art_mix/1.1", edition_1_1, art_mix<art_for_1_1>},
      {"lenient/art_mix/1.2", lenient_1_2, art_mix<art_for_1_2>},
      {"lenient/art_mix/1.1", lenient_1_1, art_mix<art_for_1_1>},
  };
  for (const auto& b : benchmarks) {
    benchmark::RegisterBenchmark(b.name,
                                 [&profile = b.profile, input = b.input](benchmark::State& state) {
                                   run(state, profile, input());
                                 });
  }
}

}  // namespace

int main(int argc, char** argv) {
  register_all();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
