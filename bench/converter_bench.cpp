// Throughput of the conversion core on generated screens, in memory: no
// files, the output only counted.
#include <benchmark/benchmark.h>

#include <span>
#include <string>

#include "converter.hpp"
#include "profiles.hpp"
#include "generated_screens.hpp"

namespace {

using ravlin::bench::ScreenKind;

constexpr std::size_t input_size = 4 << 20;
constexpr std::size_t piece = std::size_t{128} * 1024;  // what the program reads at a time

class CountingDrain final : public ravlin::Drain {
 public:
  void drain(std::span<const std::uint8_t> bytes) override { written += bytes.size(); }
  std::size_t written = 0;
};

std::string make_input(ScreenKind kind) {
  ravlin::bench::Random random(static_cast<std::uint64_t>(kind) + 1);
  std::string input;
  input.reserve(input_size + 8192);
  ravlin::bench::append_screens(input, kind, input_size, random);
  return input;
}

std::string make_mixed_input() {
  ravlin::bench::Random random(7);
  std::string input;
  while (input.size() < input_size)
    ravlin::bench::append_mixed_screen(input, std::size_t{64} * 1024, random);
  return input;
}

void convert_all(const ravlin::EditionProfile& profile, const std::string& input,
                 CountingDrain& drain) {
  ravlin::ByteSink sink(drain, piece);
  ravlin::Converter converter(profile, sink);
  std::span<const std::uint8_t> rest(reinterpret_cast<const std::uint8_t*>(input.data()),
                                     input.size());
  while (!rest.empty()) {
    const std::size_t take = std::min(piece, rest.size());
    converter.feed(rest.first(take));
    rest = rest.subspan(take);
  }
  converter.finish();
  sink.flush();
}

void run(benchmark::State& state, const ravlin::EditionProfile& profile, const std::string& input) {
  CountingDrain drain;
  // The loop variable only counts iterations.
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    convert_all(profile, input, drain);
    benchmark::DoNotOptimize(drain.written);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
  state.counters["out/in"] =
      static_cast<double>(drain.written) / static_cast<double>(state.iterations() * input.size());
}

const std::string& input_of(ScreenKind kind) {
  static const std::string plain = make_input(ScreenKind::plain_text);
  static const std::string art = make_input(ScreenKind::colour_art);
  static const std::string long_lines = make_input(ScreenKind::long_lines);
  switch (kind) {
    case ScreenKind::plain_text: return plain;
    case ScreenKind::colour_art: return art;
    case ScreenKind::long_lines: return long_lines;
  }
  return plain;
}

const std::string& mixed_input() {
  static const std::string mixed = make_mixed_input();
  return mixed;
}

void register_all() {
  const struct {
    const char* name;
    const ravlin::EditionProfile& profile;
  } editions[] = {{"1.2", ravlin::edition_1_2}, {"1.1", ravlin::edition_1_1}};
  const struct {
    const char* name;
    ScreenKind kind;
  } kinds[] = {{"plain_text", ScreenKind::plain_text},
               {"colour_art", ScreenKind::colour_art},
               {"long_lines", ScreenKind::long_lines}};
  for (const auto& edition : editions) {
    for (const auto& kind : kinds) {
      benchmark::RegisterBenchmark(
          (std::string("convert/") + kind.name + "/" + edition.name).c_str(),
          [&profile = edition.profile, k = kind.kind](benchmark::State& state) {
            run(state, profile, input_of(k));
          });
    }
    benchmark::RegisterBenchmark((std::string("convert/mixed/") + edition.name).c_str(),
                                 [&profile = edition.profile](benchmark::State& state) {
                                   run(state, profile, mixed_input());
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
