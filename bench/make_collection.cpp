// Writes a folder that looks like a collection of published ANSI art, for
// timing whole-collection conversion: art-pack folders (some nested) of
// .ANS and .ans files whose sizes follow those of real art (median 15 KB,
// 90th percentile 74 KB, 99th 470 KB, a few of 0.5 to 3 MB), each drawn
// with colour changes, shade blocks, runs and cursor moves in lines that
// fit one read, most ending in the end-of-file byte and a metadata block.
//
//   ravlin-make-collection FOLDER FILE_COUNT [SEED]
//
// The same arguments give the same bytes. Prints the bytes written.
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// xorshift64*: small, fast and the same on every platform.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed * 2 + 1) {}
  std::uint64_t next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1DULL;
  }
  unsigned below(unsigned bound) { return static_cast<unsigned>((next() >> 33) % bound); }

 private:
  std::uint64_t state_;
};

struct Quantile {
  double fraction;
  double bytes;
};

// Sizes between these points are interpolated in log space.
constexpr std::array<Quantile, 10> size_quantiles{{
    {0.0, 800},
    {0.1, 3'000},
    {0.5, 15'000},
    {0.75, 33'000},
    {0.9, 74'000},
    {0.97, 180'000},
    {0.99, 470'000},
    {0.995, 520'000},
    {0.9985, 900'000},
    {1.0, 3'000'000},
}};

std::size_t size_at(double fraction) {
  for (std::size_t i = 1; i < size_quantiles.size(); ++i) {
    const Quantile& low = size_quantiles[i - 1];
    const Quantile& high = size_quantiles[i];
    if (fraction <= high.fraction) {
      const double t = (fraction - low.fraction) / (high.fraction - low.fraction);
      return static_cast<std::size_t>(
          std::exp(std::log(low.bytes) + t * (std::log(high.bytes) - std::log(low.bytes))));
    }
  }
  return static_cast<std::size_t>(size_quantiles.back().bytes);
}

void append_number(std::string& out, unsigned value) {
  out += std::to_string(value);
}

void append_piece(std::string& out, Random& random) {
  switch (random.below(10)) {
    case 0:
    case 1:
      out += "\x1B[";
      append_number(out, random.below(2));
      out += ';';
      append_number(out, 30 + random.below(8));
      if (random.below(2) == 0) {
        out += ';';
        append_number(out, 40 + random.below(8));
      }
      out += 'm';
      break;
    case 2: out.append(3 + random.below(30), ' '); break;
    case 3: out.append(1 + random.below(10), static_cast<char>(0xB0 + random.below(3))); break;
    case 4: out.append(1 + random.below(8), static_cast<char>(0xDB)); break;
    case 5:
      out += "\x1B[";
      append_number(out, 1 + random.below(30));
      out += 'C';
      break;
    case 6: out += static_cast<char>(0xDC + random.below(4)); break;
    default:
      for (unsigned i = 1 + random.below(6); i > 0; --i) {
        out += static_cast<char>('a' + random.below(26));
      }
  }
}

std::string art(std::size_t size, Random& random) {
  std::string out = "\x1B[0m\x1B[2J";
  while (out.size() < size) {
    const std::size_t end = out.size() + 60 + random.below(200);
    while (out.size() < end) append_piece(out, random);
    out += "\r\n";
  }
  if (random.below(5) != 0) {
    out += '\x1A';
    out += "COMNT";
    out.append(123, ' ');
  }
  return out;
}

bool make_folder(const std::string& path) {
  return ::mkdir(path.c_str(), 0777) == 0 || errno == EEXIST;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s FOLDER FILE_COUNT [SEED]\n", argv[0]);
    return 2;
  }
  const std::string root = argv[1];
  const auto count = static_cast<std::size_t>(std::strtoull(argv[2], nullptr, 10));
  Random random(argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1);
  if (!make_folder(root)) {
    std::perror(root.c_str());
    return 1;
  }

  // Every size of the distribution once, in a shuffled order.
  std::vector<double> fractions(count);
  for (std::size_t i = 0; i < count; ++i) {
    fractions[i] = (static_cast<double>(i) + 0.5) / static_cast<double>(count);
  }
  for (std::size_t i = count; i > 1; --i)
    std::swap(fractions[i - 1], fractions[random.below(static_cast<unsigned>(i))]);

  constexpr std::size_t files_per_pack = 32;
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < count; ++i) {
    std::string folder = root + "/pack" + std::to_string(i / files_per_pack);
    if (!make_folder(folder)) return 1;
    if (random.below(4) == 0) {  // some packs keep part of their art a level down
      folder += "/extra";
      if (!make_folder(folder)) return 1;
    }
    const std::string name = "ART" + std::to_string(i) + (random.below(5) < 3 ? ".ANS" : ".ans");
    const std::string bytes = art(size_at(fractions[i]), random);
    folder += '/';
    folder += name;
    std::ofstream file(folder, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file.flush()) {
      std::perror(name.c_str());
      return 1;
    }
    total += bytes.size();
  }
  std::printf("%llu\n", static_cast<unsigned long long>(total));
  return 0;
}
