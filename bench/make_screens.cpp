// Writes the screens that compare.sh converts:
//   ravlin-make-screens FILE BYTES          one file of at least BYTES bytes
//   ravlin-make-screens --many DIR COUNT BYTES
//                                           COUNT files DIR/S0000.GBS ... of about BYTES each
// The same arguments always give the same bytes.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "generated_screens.hpp"

namespace {

constexpr std::uint64_t seed = 0x5EED2024;
constexpr std::size_t piece = 1 << 20;  // generated and written a piece at a time

bool write_file(const std::string& name, const std::string& bytes) {
  std::FILE* file = std::fopen(name.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

int make_one(const char* name, std::size_t size) {
  std::FILE* file = std::fopen(name, "wb");
  if (file == nullptr) return 1;
  ravlin::bench::Random random(seed);
  std::string screens;
  bool written_all = true;
  for (std::size_t written = 0; written_all && written < size; written += screens.size()) {
    screens.clear();
    ravlin::bench::append_mixed_screen(screens, piece, random);
    written_all = std::fwrite(screens.data(), 1, screens.size(), file) == screens.size();
  }
  return std::fclose(file) == 0 && written_all ? 0 : 1;
}

int make_many(const std::string& folder, unsigned count, std::size_t size) {
  ravlin::bench::Random random(seed);
  for (unsigned i = 0; i < count; ++i) {
    std::string screen;
    ravlin::bench::append_mixed_screen(screen, size, random);
    char name[16];
    std::snprintf(name, sizeof name, "S%04u.GBS", i);
    if (!write_file(folder + '/' + name, screen)) return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string first = argc > 1 ? argv[1] : "";
  if (first == "--many" && argc == 5) {
    return make_many(argv[2], static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)),
                     std::strtoull(argv[4], nullptr, 10));
  }
  if (argc == 3 && first != "--many") return make_one(argv[1], std::strtoull(argv[2], nullptr, 10));
  std::fputs("usage: ravlin-make-screens FILE BYTES | --many DIR COUNT BYTES\n", stderr);
  return 2;
}
