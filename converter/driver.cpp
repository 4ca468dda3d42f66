#include "driver.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <utility>

#include "converter.hpp"

namespace ravlin {

namespace {

constexpr std::string_view usage_text =
    "Converts GBS files into BBS files using Tarnel optimized video controls.\r\n\n"
    "USAGE: Ravlin <filename>\r\n\n";
constexpr std::string_view bbs_extension = ".Bbs";
constexpr std::string_view backup_extension = ".Bak";
constexpr std::string_view own_backup_reason = "File is its own backup";
constexpr std::string_view bbs_is_input_reason = "File is the input under another name";
constexpr std::string_view not_regular_reason = "Not a regular file";

constexpr int status_failed = 1;
constexpr int status_write_failed = 255;

constexpr std::size_t read_block = std::size_t{128} * 1024;
constexpr std::size_t write_block = std::size_t{128} * 1024;

// Writes all of text, retrying short writes. False when a write failed.
bool write_all(int fd, const std::uint8_t* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

void write_console(int fd, std::string_view text) {
  write_all(fd, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// "Can't <verb> <name>: <reason>\r\n" on standard error.
void report_file_failure(std::string_view verb, std::string_view name, std::string_view reason) {
  std::string line = "Can't ";
  line.append(verb).append(" ").append(name).append(": ").append(reason).append("\r\n");
  write_console(STDERR_FILENO, line);
}

void report_errno(std::string_view verb, std::string_view name, int error) {
  report_file_failure(verb, name, std::strerror(error));
}

std::string_view last_component(std::string_view name) {
  const auto slash = name.rfind('/');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() { close(); }
  int get() const { return fd_; }
  bool is_open() const { return fd_ >= 0; }
  // False when closing reported an error.
  bool close() {
    if (fd_ < 0) return true;
    const int result = ::close(std::exchange(fd_, -1));
    return result == 0 || errno == EINTR;
  }

 private:
  int fd_;
};

// Writes the sink's bytes to the BBS file. A failed write is remembered
// and nothing more is attempted; the run goes on and ends with status 255.
class FileDrain final : public Drain {
 public:
  explicit FileDrain(int fd) : fd_(fd) {}
  void drain(std::span<const std::uint8_t> bytes) override {
    if (failed_) return;
    failed_ = !write_all(fd_, bytes.data(), bytes.size());
  }
  bool failed() const { return failed_; }

 private:
  int fd_;
  bool failed_ = false;
};

// The first name that does not fit, or nothing when all three do. None of
// them is used before the input is renamed, so that is the step refused.
std::optional<std::string_view> oversized_name(const FileNames& names) {
  for (const std::string* name : {&names.input, &names.backup, &names.bbs}) {
    if (name->size() > max_name_length) return *name;
  }
  return std::nullopt;
}

// Why the input cannot be converted, or nothing when it is a regular file
// or is missing (the rename reports that). Checked by name, without opening
// it, so that a FIFO cannot make the run wait; the rename moves only the
// link, so what the link leads to must be readable before an old backup is
// replaced.
std::optional<std::string_view> unreadable_input(const std::string& input) {
  struct stat entry {};
  if (::lstat(input.c_str(), &entry) != 0) return std::nullopt;
  struct stat data {};
  if (::stat(input.c_str(), &data) != 0) return std::strerror(errno);
  if (!S_ISREG(data.st_mode)) return not_regular_reason;
  return std::nullopt;
}

// True when renaming input to backup would lose or keep the input in place:
// when the entry the rename replaces is the input's data (the same name, a
// hard link, or an input that is a link to the backup name). A backup name
// that is itself a link is only a link: replacing it loses nothing.
bool is_own_backup(const FileNames& names) {
  struct stat input {};
  if (::stat(names.input.c_str(), &input) != 0) return false;  // the rename reports it
  if (names.input == names.backup) return true;
  struct stat replaced {};
  return ::lstat(names.backup.c_str(), &replaced) == 0 && same_file(input, replaced);
}

// True when the BBS name is another link to the (renamed) input, which
// creating the BBS file would empty.
bool bbs_is_input(const struct stat& source, const std::string& bbs) {
  struct stat out {};
  return ::stat(bbs.c_str(), &out) == 0 && same_file(source, out);
}

// A read of the source failed with this error number.
struct ReadFailure {
  int error;
};

// Reads the whole source in blocks into one converter. Throws ReadFailure.
void read_through(Converter& converter, int source) {
  const auto block = std::make_unique_for_overwrite<std::uint8_t[]>(read_block);
  for (;;) {
    const ssize_t got = ::read(source, block.get(), read_block);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw ReadFailure{errno};
    }
    if (got == 0) {
      converter.finish();
      return;
    }
    if (!converter.feed({block.get(), static_cast<std::size_t>(got)})) return;
  }
}

// Runs convert(), then reports what stopped it, if anything, once the sink
// has written out everything converted before.
template <typename Convert>
int convert_reporting(const FileNames& names, ByteSink& sink, const FileDrain& drain,
                      Convert convert) {
  try {
    convert();
  } catch (const ParseError& error) {
    sink.flush();
    write_console(STDOUT_FILENO, error.what());
    return status_failed;
  } catch (const ReadFailure& failure) {
    sink.flush();
    report_errno("read", names.backup, failure.error);
    return status_failed;
  }
  sink.flush();
  return drain.failed() ? status_write_failed : 0;
}

int convert(const EditionProfile& profile, const FileNames& names, int source, int target) {
  FileDrain drain(target);
  ByteSink sink(drain, write_block);
  Converter converter(profile, sink);
  return convert_reporting(names, sink, drain, [&] { read_through(converter, source); });
}

// Started with a standard descriptor closed, the program would get it for
// the input or the BBS file, and a message meant for the console would be
// written into that file. Each closed one is opened on /dev/null instead.
// False, with errno set, when that fails.
bool fill_closed_standard_descriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor, which is fd: those below it are open.
    const int opened = ::open("/dev/null", O_RDWR);
    if (opened == fd) continue;
    if (opened >= 0) {
      ::close(opened);
      errno = EBADF;
    }
    return false;
  }
  return true;
}

// Makes the process fit for a run. False, after a message, when it is not.
bool prepare_process() {
  if (!fill_closed_standard_descriptors()) {
    report_errno("open", "/dev/null", errno);
    return false;
  }
  // A file-size limit (ulimit -f) would kill the process with SIGXFSZ in
  // the middle of a write; ignored, the write fails with EFBIG instead and
  // the run ends with the status of a failed write.
  ::signal(SIGXFSZ, SIG_IGN);
  return true;
}

}  // namespace

void set_extension(std::string& name, std::string_view ext) {
  const std::size_t component = name.size() - last_component(name).size();
  const std::size_t dot = name.find('.', component);
  if (dot != std::string::npos) name.erase(dot);
  name.append(ext);
}

FileNames derive_names(std::string_view argument) {
  FileNames names;
  names.input = argument;
  if (last_component(argument).find('.') == std::string_view::npos) {
    names.input.append(bbs_extension);
  }
  names.backup = names.input;
  set_extension(names.backup, backup_extension);
  names.bbs = names.input;
  set_extension(names.bbs, bbs_extension);
  return names;
}

int run(const EditionProfile& profile, int argc, const char* const* argv) {
  if (!prepare_process()) return status_failed;
  write_console(STDOUT_FILENO, profile.banner);
  if (argc < 2) {
    write_console(STDOUT_FILENO, usage_text);
    return status_failed;
  }

  const std::string_view argument = argv[1];
  if (argument.size() > max_name_length) {
    report_errno("rename", argument, ENAMETOOLONG);
    return status_failed;
  }
  const FileNames names = derive_names(argument);
  if (const auto name = oversized_name(names)) {
    report_errno("rename", *name, ENAMETOOLONG);
    return status_failed;
  }
  if (const auto reason = unreadable_input(names.input)) {
    report_file_failure("open", names.input, *reason);
    return status_failed;
  }
  if (is_own_backup(names)) {
    report_file_failure("rename", names.input, own_backup_reason);
    return status_failed;
  }

  // One step: an old backup is replaced only when the input is really there.
  if (::rename(names.input.c_str(), names.backup.c_str()) != 0) {
    report_errno("rename", names.backup, errno);
    return status_failed;
  }

  FileDescriptor source(::open(names.backup.c_str(), O_RDONLY | O_CLOEXEC));
  if (!source.is_open()) {
    report_errno("open", names.backup, errno);
    return status_failed;
  }
  struct stat input {};
  if (::fstat(source.get(), &input) == 0 && bbs_is_input(input, names.bbs)) {
    report_file_failure("create", names.bbs, bbs_is_input_reason);
    return status_failed;
  }
  FileDescriptor target(::open(names.bbs.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!target.is_open()) {
    report_errno("create", names.bbs, errno);
    return status_failed;
  }

  int status = convert(profile, names, source.get(), target.get());
  source.close();
  if (!target.close() && status == 0) status = status_write_failed;
  return status;
}

}  // namespace ravlin
