// Writes generated screens shaped like real art (tests/support/generated_screens.hpp):
//   ravlin-make-screens [--1.1 | --real-art] FILE BYTES
//       one file of BYTES bytes: art screens of the sizes real art files
//       have, one after the other
//   ravlin-make-screens [--1.1 | --real-art] --many DIR COUNT BYTES
//       COUNT screens DIR/S0000.GBS, DIR/S0001.GBS ... of about BYTES each
//   ravlin-make-screens [--real-art] --collection DIR COUNT
//       an art collection: COUNT files in nested art-pack folders below
//       DIR, named as packs name them (.ANS, .ans, some .GBS), with the
//       sizes of real art files (1,300 files make about 50 MB)
// --1.1 makes art that edition 1.1 converts: lines within its 255-byte
// reads and no cursor save or restore. --real-art makes whole art files as
// published (tests/support/real_art.hpp): each screen holds the features
// real art files hold, in the share of files that hold them, SAUCE records
// included; it is not made to convert in an edition. The same arguments
// always give the same bytes. Existing files are overwritten.
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "generated_screens.hpp"
#include "real_art.hpp"

namespace {

using ravlin::testing::ArtShape;
using ravlin::testing::Random;

// What the screens are made for: an edition's art, or art files as published.
struct Mix {
  ArtShape shape;
  bool real_art;
};
constexpr Mix mix_for_1_2{ravlin::testing::art_for_1_2, false};

void append_screen(std::string& out, std::uint64_t size, const Mix& mix, Random& random) {
  if (mix.real_art) {
    ravlin::testing::append_real_art_file(out, size, random);
  } else {
    ravlin::testing::append_art_screen(out, size, mix.shape, random);
  }
}

constexpr std::uint64_t seed = 0x5EED2024;

const char* const usage =
    "usage: ravlin-make-screens [--1.1 | --real-art] FILE BYTES\n"
    "       ravlin-make-screens [--1.1 | --real-art] --many DIR COUNT BYTES\n"
    "       ravlin-make-screens [--real-art] --collection DIR COUNT\n";

std::optional<std::uint64_t> number(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool report(const std::string& name) {
  std::fprintf(stderr, "ravlin-make-screens: %s: %s\n", name.c_str(), std::strerror(errno));
  return false;
}

bool write_all(std::FILE* file, const std::string& bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

bool write_file(const std::string& name, const std::string& bytes) {
  std::FILE* file = std::fopen(name.c_str(), "wb");
  if (file == nullptr) return report(name);
  const bool written = write_all(file, bytes);
  if (std::fclose(file) != 0 || !written) return report(name);
  return true;
}

// Screen by screen, so that a file of gigabytes never is in memory whole;
// the bytes are those append_art_screens (append_real_art_files) would give.
bool make_one(const std::string& name, std::uint64_t size, const Mix& mix) {
  std::FILE* file = std::fopen(name.c_str(), "wb");
  if (file == nullptr) return report(name);
  Random random(seed);
  std::string screen;
  bool written = true;
  for (std::uint64_t done = 0; written && done < size; done += screen.size()) {
    screen.clear();
    const std::uint64_t wanted = ravlin::testing::draw(ravlin::testing::art::file_sizes, random);
    append_screen(screen, std::min(wanted, size - done), mix, random);
    written = write_all(file, screen);
  }
  if (std::fclose(file) != 0 || !written) return report(name);
  return true;
}

bool make_many(const std::string& folder, std::uint64_t count, std::uint64_t size, const Mix& mix) {
  Random random(seed);
  for (std::uint64_t i = 0; i < count; ++i) {
    std::string screen;
    append_screen(screen, size, mix, random);
    char name[32];
    std::snprintf(name, sizeof name, "S%04llu.GBS", static_cast<unsigned long long>(i));
    if (!write_file(folder + '/' + name, screen)) return false;
  }
  return true;
}

bool make_collection(const std::filesystem::path& folder, std::uint64_t count, const Mix& mix) {
  Random random(seed);
  for (const auto& planned : ravlin::testing::plan_art_collection(count, random)) {
    const std::filesystem::path path = folder / planned.path;
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) {
      std::fprintf(stderr, "ravlin-make-screens: %s: %s\n", path.parent_path().c_str(),
                   error.message().c_str());
      return false;
    }
    std::string screen;
    append_screen(screen, planned.size, mix, random);
    if (!write_file(path.string(), screen)) return false;
  }
  return true;
}

int run(std::vector<std::string_view> args) {
  Mix mix = mix_for_1_2;
  if (!args.empty() && args[0] == "--1.1") {
    mix.shape = ravlin::testing::art_for_1_1;
    args.erase(args.begin());
  } else if (!args.empty() && args[0] == "--real-art") {
    mix.real_art = true;
    args.erase(args.begin());
  }
  const auto numbers_from = [&args](std::size_t first) {
    std::vector<std::optional<std::uint64_t>> values;
    for (std::size_t i = first; i < args.size(); ++i) values.push_back(number(args[i]));
    return values;
  };
  bool made = false;
  if (args.size() == 4 && args[0] == "--many") {
    const auto values = numbers_from(2);
    if (!values[0] || !values[1]) return 2;
    made = make_many(std::string(args[1]), *values[0], *values[1], mix);
  } else if (args.size() == 3 && args[0] == "--collection" && mix.shape.save_restore) {
    const auto values = numbers_from(2);
    if (!values[0]) return 2;
    made = make_collection(std::filesystem::path(args[1]), *values[0], mix);
  } else if (args.size() == 2 && !args[0].starts_with("--")) {
    const auto values = numbers_from(1);
    if (!values[0]) return 2;
    made = make_one(std::string(args[0]), *values[0], mix);
  } else {
    return 2;
  }
  return made ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const int status = run(std::vector<std::string_view>(argv + 1, argv + argc));
  if (status == 2) std::fputs(usage, stderr);
  return status;
}
