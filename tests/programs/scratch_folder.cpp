/*
 * Gives a test a temporary folder of its own, fills it with files and links, and reports
 * afterwards what a program left there. The folder is created on construction and removed with all
 * its contents on destruction. Names are taken relative to it, and the checks at the end read
 * files back through the same object, without following a link in the last part of a name.
 */
#include "scratch_folder.hpp"

#include <cstdlib>

#include <fstream>
#include <iterator>
#include <system_error>

namespace ravlin::testing {

namespace fs = std::filesystem;

namespace {

// Large files are described by size so that a failure message stays readable.
std::string describe(const Bytes& bytes) {
  constexpr std::size_t shown = 64;
  // 64 bytes are still shown in full; 65 become "65 bytes starting" and the first 64 in hex.
  if (bytes.size() <= shown) return to_hex(bytes);
  return std::to_string(bytes.size()) + " bytes starting " +
         to_hex(Bytes(bytes.begin(), bytes.begin() + shown));
}

}  // namespace

ScratchFolder::ScratchFolder() {
  // mkdtemp replaces the six X's in place, so the string must be writable and holds the real path
  // afterwards.
  std::string pattern = (fs::temp_directory_path() / "ravlin-program-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "mkdtemp");
  }
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // The error_code form reports a failed removal without throwing, as a destructor must not throw.
  fs::remove_all(path_, ignored);
}

void ScratchFolder::write(const fs::path& name, const Bytes& bytes) const {
  const fs::path file = path_ / name;
  fs::create_directories(file.parent_path());
  std::ofstream stream(file, std::ios::binary | std::ios::trunc);
  stream.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  // Flushing here brings out errors that the stream's destructor would swallow.
  if (!stream.flush()) throw std::runtime_error("cannot write " + file.string());
}

std::optional<Bytes> ScratchFolder::read(const fs::path& name) const {
  const fs::path file = path_ / name;
  // symlink_status does not follow links, so a link gives nullopt even when it points to a regular
  // file.
  if (!fs::is_regular_file(fs::symlink_status(file))) return std::nullopt;
  std::ifstream stream(file, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

void ScratchFolder::make_folder(const fs::path& name) const {
  fs::create_directories(path_ / name);
}

void ScratchFolder::link(const fs::path& existing, const fs::path& name) const {
  fs::create_hard_link(path_ / existing, path_ / name);
}

void ScratchFolder::symlink(const fs::path& target, const fs::path& name) const {
  // The target is stored as given, not joined to the folder; a relative one is resolved from where
  // the link lies.
  fs::create_symlink(target, path_ / name);
}

Snapshot snapshot(const ScratchFolder& folder) {
  Snapshot entries;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder.path())) {
    const std::string name = fs::relative(entry.path(), folder.path()).string();
    // Must come before the folder test, which follows links and would call a link to a folder
    // "folder".
    if (entry.is_symlink()) {
      entries[name] = "link -> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      entries[name] = "folder";
    } else {
      entries[name] = describe(folder.read(name).value_or(Bytes{}));
    }
  }
  return entries;
}

::testing::AssertionResult holds(const ScratchFolder& folder, const fs::path& name,
                                 const Bytes& expected) {
  const std::optional<Bytes> actual = folder.read(name);
  if (!actual) return ::testing::AssertionFailure() << "no file " << name;
  if (*actual != expected) {
    return ::testing::AssertionFailure()
           << name << " holds " << describe(*actual) << ", expected " << describe(expected);
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult input_kept(const ScratchFolder& folder, const Bytes& input,
                                      const fs::path& own_name, const fs::path& backup_name) {
  for (const fs::path& name : {own_name, backup_name}) {
    // An absent file compares unequal even to an empty input, so it never counts as kept.
    if (folder.read(name) == input) return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "the input's " << input.size() << " bytes are under "
                                       << "neither " << own_name << " nor " << backup_name;
}

}  // namespace ravlin::testing
