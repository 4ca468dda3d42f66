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
//   faithful/art_mix/1.2
//       the 1.2 art under the faithful rules, drawn and written cell by cell
//   size/RULES/INPUT/SIZE
//       edition 1.2's rules over 4 KiB, 64 KiB, 1 MiB and 256 MiB of the
//       1.2 art mix and of plain text, and the faithful rules over the art:
//       each conversion with a converter of its own (its setting up counts
//       at 4 KiB), the input outgrowing the caches at 256 MiB
//   files/art_mix/1.2, files/art_mix/1.1
//       the art mix in files of the sizes real art files have, each its own
//       input, converted in turn by one converter as a worker converts a
//       collection's
//   files/real_art/1.2, files/real_art/1.1, files/real_art/faithful
//       art files as published (real_art.hpp), in turn the same way, under
//       the lenient rules of each edition and the faithful rules: nearly two
//       in three hold no line end, and some an ESC [ 7 h the editions' own
//       rules stop at
//
// Bytes per second count the input; the counter out/in is the size of the
// BBS output over the input.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "converter/converter.hpp"
#include "editions/profiles.hpp"
#include "generated_screens.hpp"
#include "in_memory.hpp"
#include "real_art.hpp"

namespace {

using ravlin::converter::EditionProfile;
using ravlin::converter::InstructionSet;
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

// size bytes of whole lines of input: its start up to a line end, or the
// input over and over.
std::string sized(const std::string& input, std::size_t size) {
  if (size <= input.size()) return input.substr(0, input.rfind('\n', size - 1) + 1);
  std::string bytes;
  bytes.reserve(size);
  while (bytes.size() + input.size() <= size) bytes += input;
  return bytes;
}

template <std::size_t size>
const std::string& sized_art() {
  static const std::string art = sized(art_mix<ravlin::testing::art_for_1_2>(), size);
  return art;
}

template <std::size_t size>
const std::string& sized_text() {
  static const std::string text = sized(plain_text(), size);
  return text;
}

// Files of the sizes real art files have, about input_size bytes in all:
// screens of the art mix of this shape, or art files as published.
template <const ravlin::testing::ArtShape* shape>
const std::vector<std::string>& art_files() {
  static const std::vector<std::string> files = [] {
    Random random(3);
    std::vector<std::string> made;
    std::size_t total = 0;
    while (total < input_size) {
      const std::size_t size = ravlin::testing::draw(ravlin::testing::art::file_sizes, random);
      std::string file;
      if constexpr (shape == nullptr) {
        ravlin::testing::append_real_art_file(file, size, random);
      } else {
        ravlin::testing::append_art_screen(file, size, *shape, random);
      }
      total += file.size();
      made.push_back(std::move(file));
    }
    return made;
  }();
  return files;
}

std::span<const std::uint8_t> bytes_of(const std::string& input) {
  return {reinterpret_cast<const std::uint8_t*>(input.data()), input.size()};
}

void convert_all(const EditionProfile& profile, const std::string& input,
                 const ravlin::testing::Feeding& feeding, CountingDrain& drain) {
  ravlin::testing::InMemoryConversion conversion(profile, drain, feeding);
  conversion.run(bytes_of(input));
}

// Each file converted as its own input, one after the other, by one
// converter begun again for each.
void convert_files(const EditionProfile& profile, const std::vector<std::string>& files,
                   const ravlin::testing::Feeding& feeding, CountingDrain& drain) {
  ravlin::testing::InMemoryConversion conversion(profile, drain, feeding);
  for (const std::string& file : files) conversion.run(bytes_of(file));
}

// Times convert(drain), a whole conversion of input_bytes bytes, once
// first to see that it converts to the end.
template <typename Convert>
void measure(benchmark::State& state, std::size_t input_bytes, Convert convert) {
  CountingDrain drain;
  try {
    convert(drain);  // a parse error would make the figures meaningless
  } catch (const ravlin::converter::ParseError& error) {
    state.SkipWithError(error.what());
    return;
  }
  drain.written = 0;
  // The loop variable only counts iterations.
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    convert(drain);
    benchmark::DoNotOptimize(drain.written);
  }
  const auto bytes_in = static_cast<double>(state.iterations()) * static_cast<double>(input_bytes);
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes_in));
  state.counters["out/in"] = static_cast<double>(drain.written) / bytes_in;
}

void run(benchmark::State& state, const EditionProfile& profile, const std::string& input,
         InstructionSet instructions) {
  const ravlin::testing::Feeding feeding = ravlin::testing::pieces_of(piece, piece, instructions);
  measure(state, input.size(),
          [&](CountingDrain& drain) { convert_all(profile, input, feeding, drain); });
}

void run_files(benchmark::State& state, const EditionProfile& profile,
               const std::vector<std::string>& files) {
  const ravlin::testing::Feeding feeding = ravlin::testing::pieces_of(piece, piece);
  std::size_t bytes = 0;
  for (const std::string& file : files) bytes += file.size();
  measure(state, bytes,
          [&](CountingDrain& drain) { convert_files(profile, files, feeding, drain); });
}

struct FilesBenchmark {
  const char* name;
  const EditionProfile& profile;
  const std::vector<std::string>& (*files)();
};

struct Benchmark {
  const char* name;
  const EditionProfile& profile;
  const std::string& (*input)();
  // The processor's best, or the baseline, which a processor with the wide
  // set runs only when asked, to tell what the wide loops gain.
  InstructionSet instructions = ravlin::converter::best_instructions();
};

void register_all() {
  using ravlin::editions::edition_1_1;
  using ravlin::editions::edition_1_2;
  static const EditionProfile lenient_1_2 = ravlin::converter::lenient(edition_1_2);
  static const EditionProfile lenient_1_1 = ravlin::converter::lenient(edition_1_1);
  static const EditionProfile faithful = ravlin::converter::faithful(edition_1_2);
  using ravlin::testing::art_for_1_1;
  using ravlin::testing::art_for_1_2;
  constexpr std::size_t kib = 1024;
  constexpr std::size_t mib = kib * kib;
  static const Benchmark benchmarks[] = {
      {"convert/plain_text/1.2", edition_1_2, plain_text},
      {"convert/art_mix/1.2", edition_1_2, art_mix<art_for_1_2>},
      {"convert/plain_text/1.1", edition_1_1, plain_text},
      {"convert/art_mix/1.1", edition_1_1, art_mix<art_for_1_1>},
      {"lenient/art_mix/1.2", lenient_1_2, art_mix<art_for_1_2>},
      {"lenient/art_mix/1.1", lenient_1_1, art_mix<art_for_1_1>},
      {"faithful/art_mix/1.2", faithful, art_mix<art_for_1_2>},
      {"size/1.2/art_mix/4K", edition_1_2, sized_art<4 * kib>},
      {"size/1.2/art_mix/64K", edition_1_2, sized_art<64 * kib>},
      {"size/1.2/art_mix/1M", edition_1_2, sized_art<mib>},
      {"size/1.2/art_mix/256M", edition_1_2, sized_art<256 * mib>},
      {"size/1.2/plain_text/4K", edition_1_2, sized_text<4 * kib>},
      {"size/1.2/plain_text/64K", edition_1_2, sized_text<64 * kib>},
      {"size/1.2/plain_text/1M", edition_1_2, sized_text<mib>},
      {"size/1.2/plain_text/256M", edition_1_2, sized_text<256 * mib>},
      {"size/faithful/art_mix/4K", faithful, sized_art<4 * kib>},
      {"size/faithful/art_mix/64K", faithful, sized_art<64 * kib>},
      {"size/faithful/art_mix/1M", faithful, sized_art<mib>},
      {"size/faithful/art_mix/256M", faithful, sized_art<256 * mib>},
      {"baseline/art_mix/1.2", edition_1_2, art_mix<art_for_1_2>, InstructionSet::baseline},
      {"baseline/art_mix/1.1", edition_1_1, art_mix<art_for_1_1>, InstructionSet::baseline},
      {"baseline/lenient/art_mix/1.2", lenient_1_2, art_mix<art_for_1_2>, InstructionSet::baseline},
      {"baseline/faithful/art_mix/1.2", faithful, art_mix<art_for_1_2>, InstructionSet::baseline},
  };
  for (const Benchmark& b : benchmarks) {
    benchmark::RegisterBenchmark(b.name, [&b](benchmark::State& state) {
      run(state, b.profile, b.input(), b.instructions);
    });
  }
  static const FilesBenchmark files_benchmarks[] = {
      {"files/art_mix/1.2", edition_1_2, art_files<&art_for_1_2>},
      {"files/art_mix/1.1", edition_1_1, art_files<&art_for_1_1>},
      {"files/real_art/1.2", lenient_1_2, art_files<nullptr>},
      {"files/real_art/1.1", lenient_1_1, art_files<nullptr>},
      {"files/real_art/faithful", faithful, art_files<nullptr>},
  };
  for (const FilesBenchmark& b : files_benchmarks) {
    benchmark::RegisterBenchmark(
        b.name, [&b](benchmark::State& state) { run_files(state, b.profile, b.files()); });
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
