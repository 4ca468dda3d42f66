/*
 * Gives a test a temporary folder of its own, fills it with files, links and special nodes, and
 * checks what it holds afterwards. The constructor makes the folder and the destructor removes it;
 * the methods in between join a name to path_, the only state. The checks snapshot(), holds() and
 * input_kept() get file contents through read(), which does not follow links. Setup failures
 * throw, except in make_full_device(), which returns false so that a test can go on without the
 * device.
 */
#include "scratch_folder.hpp"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include <array>
#include <fstream>
#include <system_error>

namespace ravlin::testing {

namespace fs = std::filesystem;

namespace {

// Reads errno as it stands, so nothing between the failed call and this one may overwrite it.
[[noreturn]] void throw_errno(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// Large files are described by size so that a failure message stays readable.
std::string describe(const Bytes& bytes) {
  constexpr std::size_t shown = 64;
  if (bytes.size() <= shown) return to_hex(bytes);
  return std::to_string(bytes.size()) + " bytes starting " +
         to_hex(Bytes(bytes.begin(), bytes.begin() + shown));
}

}  // namespace

ScratchFolder::ScratchFolder() {
  // mkdtemp replaces the six X in place, so it needs a writable string, and path_ is set only
  // after it has succeeded.
  std::string pattern = (fs::temp_directory_path() / "ravlin-program-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw_errno("mkdtemp");
  }
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  // The overload with an error code is used because an exception leaving a destructor would end
  // the test program.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void ScratchFolder::write(const fs::path& name, const Bytes& bytes) const {
  // The name must be relative: joining an absolute path would discard path_ and write outside the
  // folder.
  const fs::path file = path_ / name;
  fs::create_directories(file.parent_path());
  std::ofstream stream(file, std::ios::binary | std::ios::trunc);
  stream.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  // The stream buffers, so a failed write may only show at the flush; a failed open leaves the
  // stream failed and is caught here as well.
  if (!stream.flush()) throw std::runtime_error("cannot write " + file.string());
}

std::optional<Bytes> ScratchFolder::read(const fs::path& name) const {
  const fs::path file = path_ / name;
  // symlink_status looks at the name itself, so a link to a regular file gives nothing, and a FIFO
  // is never opened, which could block.
  if (!fs::is_regular_file(fs::symlink_status(file))) return std::nullopt;
  // In blocks: byte by byte is slow in a debug build, and some files are
  // megabytes long.
  std::ifstream stream(file, std::ios::binary);
  Bytes bytes;
  std::array<char, std::size_t{64} * 1024> block;
  // The last, short block makes read() fail but still has a gcount: 100,000 bytes arrive as 65,536
  // and then 34,464.
  while (stream.read(block.data(), block.size()) || stream.gcount() > 0) {
    bytes.insert(bytes.end(), block.begin(), block.begin() + stream.gcount());
  }
  return bytes;
}

void ScratchFolder::make_folder(const fs::path& name) const {
  fs::create_directories(path_ / name);
}

// Both names are inside the folder, and the new name's parent must exist already; only write() and
// make_folder() make parents.
void ScratchFolder::link(const fs::path& existing, const fs::path& name) const {
  fs::create_hard_link(path_ / existing, path_ / name);
}

// The target is stored as given, not joined to path_, so a relative one is resolved from the
// link's own folder and it need not exist.
void ScratchFolder::symlink(const fs::path& target, const fs::path& name) const {
  fs::create_symlink(target, path_ / name);
}

void ScratchFolder::make_fifo(const fs::path& name) const {
  const fs::path fifo = path_ / name;
  if (::mkfifo(fifo.c_str(), 0666) != 0) throw_errno("mkfifo " + fifo.string());
}

void ScratchFolder::make_socket(const fs::path& name) const {
  const std::string socket_path = (path_ / name).string();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The terminating 0x00 must fit too. The length includes the temporary folder's path, so a long
  // temporary directory leaves less room for name.
  if (socket_path.size() >= sizeof address.sun_path) {
    throw std::length_error("socket name too long: " + socket_path);
  }
  std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw_errno("socket");
  const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  // Saved because close() may change errno before the bind failure is reported.
  const int bind_error = errno;
  ::close(fd);
  if (bound != 0) {
    errno = bind_error;
    throw_errno("bind " + socket_path);
  }
}

bool ScratchFolder::make_full_device(const fs::path& name) const {
  constexpr unsigned memory_devices = 1;  // the major number of /dev/null, /dev/full, ...
  constexpr unsigned full_device = 7;
  const fs::path device = path_ / name;
  return ::mknod(device.c_str(), S_IFCHR | 0666, makedev(memory_devices, full_device)) == 0;
}

Snapshot snapshot(const ScratchFolder& folder) {
  Snapshot entries;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder.path())) {
    // Lexically: a link in the folder must not be resolved to name itself.
    const std::string name = entry.path().lexically_relative(folder.path()).string();
    // Links come first because the other tests follow them: a link to a folder would otherwise be
    // recorded as "folder".
    if (entry.is_symlink()) {
      entries[name] = "link -> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      entries[name] = "folder";
    } else if (entry.is_fifo()) {
      entries[name] = "fifo";
    } else if (entry.is_socket()) {
      entries[name] = "socket";
    } else if (entry.is_block_file() || entry.is_character_file()) {
      entries[name] = "device";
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
  // Compares all the bytes; describe() shortens only the message.
  if (*actual != expected) {
    return ::testing::AssertionFailure()
           << name << " holds " << describe(*actual) << ", expected " << describe(expected);
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult input_kept(const ScratchFolder& folder, const Bytes& input,
                                      const fs::path& own_name, const fs::path& backup_name) {
  for (const fs::path& name : {own_name, backup_name}) {
    // A missing file never equals the input, not even an empty input, because read() gives nothing
    // rather than empty bytes.
    if (folder.read(name) == input) return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "the input's " << input.size() << " bytes are under "
                                       << "neither " << own_name << " nor " << backup_name;
}

}  // namespace ravlin::testing
