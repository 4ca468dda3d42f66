#include "editions/driver.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <utility>

#include "converter/converter.hpp"
#include "editions/classic_names.hpp"
#include "editions/parse_failure.hpp"
#include "system/cant_message.hpp"
#include "system/error_text.hpp"
#include "system/exit_status.hpp"
#include "system/file_descriptor.hpp"
#include "system/file_io.hpp"
#include "system/standard_descriptors.hpp"

namespace ravlin::editions {

namespace {

constexpr std::string_view usage_text =
    "Converts GBS files into BBS files using Tarnel optimized video controls.\r\n\n"
    "USAGE: Ravlin <filename>\r\n\n";
constexpr std::string_view own_backup_reason = "File is its own backup";
constexpr std::string_view bbs_is_input_reason = "File is the input under another name";
constexpr std::string_view not_regular_reason = "Not a regular file";
constexpr std::string_view bbs_is_link_reason = "File is a symbolic link";
constexpr std::string_view bbs_has_links_reason = "File has other links";

namespace exit_status = system::exit_status;

// Writes the texts one after the other; allocates nothing.
void write_console(int fd, std::initializer_list<std::string_view> texts) {
  system::write_all(fd, std::span<const std::string_view>(texts.begin(), texts.size()));
}

// "Can't <verb> <name>: <reason>\r\n" on standard error. The name may come
// in two parts.
void report_file_failure(std::string_view verb, std::string_view name, std::string_view reason,
                         std::string_view name_end = {}) {
  const system::CantMessage message{
      .verb = verb, .name = name, .reason = reason, .name_end = name_end};
  system::write_all(STDERR_FILENO, message.pieces("\r\n"));
}

void report_errno(std::string_view verb, std::string_view name, int error,
                  std::string_view name_end = {}) {
  const system::ErrorText reason(error);
  report_file_failure(verb, name, reason.view(), name_end);
}

// Writes the sink's bytes to the BBS file. A failed write is remembered
// and nothing more is attempted; the run goes on and ends with status 255.
class FileDrain final : public converter::Drain {
 public:
  // The BBS file, once it is open.
  void attach(int fd) { fd_ = fd; }
  void drain(std::span<const std::uint8_t> bytes) override {
    if (failed_) return;
    failed_ = system::write_all(fd_, bytes.data(), bytes.size()) != 0;
  }
  bool failed() const { return failed_; }

 private:
  int fd_ = -1;
  bool failed_ = false;
};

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
  return ::lstat(names.backup.c_str(), &replaced) == 0 && system::same_file(input, replaced);
}

// True when the entry under the BBS name is the input's own entry (the
// same name, or one a file system that ignores case takes as the same):
// the rename frees it, and the BBS file is a new one.
bool bbs_is_input_entry(const FileNames& names, const struct stat& bbs_entry) {
  if (names.bbs == names.input) return true;
  struct stat input {};
  return ::lstat(names.input.c_str(), &input) == 0 && system::same_file(input, bbs_entry) &&
         input.st_nlink == 1;
}

// True when the BBS name leads to the input's data under another name,
// which creating the BBS file would empty.
bool bbs_is_input(const FileNames& names) {
  struct stat bbs_entry {};
  if (::lstat(names.bbs.c_str(), &bbs_entry) != 0 || bbs_is_input_entry(names, bbs_entry)) {
    return false;
  }
  struct stat input {};
  struct stat bbs {};
  return ::stat(names.input.c_str(), &input) == 0 && ::stat(names.bbs.c_str(), &bbs) == 0 &&
         system::same_file(input, bbs);
}

// Why the BBS file must not be written through the entry under its name,
// or nothing: writing through a symbolic link or one of several hard links
// would change a file under another name. A directory there fails to open.
std::optional<std::string_view> linked_bbs(const struct stat& entry) {
  if (S_ISLNK(entry.st_mode)) return bbs_is_link_reason;
  if (S_ISREG(entry.st_mode) && entry.st_nlink > 1) return bbs_has_links_reason;
  return std::nullopt;
}

// Why the BBS file cannot be created, or nothing: checked before the rename,
// so that a refused run touches nothing.
std::optional<std::string_view> unwritable_bbs(const FileNames& names) {
  if (bbs_is_input(names)) return bbs_is_input_reason;
  struct stat entry {};
  if (::lstat(names.bbs.c_str(), &entry) != 0 || bbs_is_input_entry(names, entry)) {
    return std::nullopt;
  }
  return linked_bbs(entry);
}

// Everything a conversion needs, allocated at once before anything on disk
// is touched, so that running out of memory cannot stop a run half way.
// Converting then allocates nothing more but the text of a parse error.
class Conversion {
 public:
  explicit Conversion(const converter::EditionProfile& profile)
      : block_(std::make_unique_for_overwrite<std::uint8_t[]>(system::file_block)),
        sink_(drain_, converter::ByteSink::capacity_for_blocks(system::file_block),
              system::file_block),
        converter_(profile, sink_) {}

  // Converts the whole source into the target and returns the exit status,
  // after one message if something stopped it.
  int run(const FileNames& names, int source, int target) {
    drain_.attach(target);
    int read_error = 0;
    try {
      read_error = read_through(source);
    } catch (const converter::ParseError& error) {
      sink_.flush();
      write_console(STDOUT_FILENO, {parse_failure_console_text(error)});
      return exit_status::failed;
    } catch (const std::bad_alloc&) {
      sink_.flush();
      report_errno("read", names.backup, ENOMEM);
      return exit_status::failed;
    }
    sink_.flush();
    if (read_error != 0) {
      report_errno("read", names.backup, read_error);
      return exit_status::failed;
    }
    return drain_.failed() ? exit_status::write_failed : exit_status::success;
  }

 private:
  // Feeds the whole source in blocks to the converter. 0, or the error
  // number of a failed read.
  int read_through(int source) {
    bool more = true;
    const int error = system::read_blocks(source, {block_.get(), system::file_block},
                                          [this, &more](std::span<const std::uint8_t> block) {
                                            more = converter_.feed(block);
                                            return more;
                                          });
    if (error == 0 && more) converter_.finish();
    return error;
  }

  std::unique_ptr<std::uint8_t[]> block_;
  FileDrain drain_;
  converter::ByteSink sink_;
  converter::Converter converter_;
};

// The argument of the run that refuse_when_out_of_memory guards.
std::string_view memory_guarded_argument;

[[noreturn]] void refuse_for_lack_of_memory() {
  const std::string_view argument = memory_guarded_argument;
  report_errno("rename", argument, ENOMEM, input_extension(argument));
  std::_Exit(exit_status::failed);
}

// From now on, until the new-handler is reset, an allocation that fails
// ends the run as refused: "Can't rename <input>: Cannot allocate memory",
// status 1. It does not throw: when memory is short at start-up, the
// runtime may have no room left for the exception either, and a throw
// would abort the process.
void refuse_when_out_of_memory(std::string_view argument) {
  memory_guarded_argument = argument;
  std::set_new_handler(refuse_for_lack_of_memory);
}

// The checks made before the rename, in order: each refuses the run with
// one message and touches nothing. False when one refused.
bool may_rename(const FileNames& names) {
  // No name is used before the input is renamed, so that is the step refused.
  if (const auto name = oversized_name(names)) {
    report_errno("rename", *name, ENAMETOOLONG);
    return false;
  }
  if (const auto reason = unreadable_input(names.input)) {
    report_file_failure("open", names.input, *reason);
    return false;
  }
  if (is_own_backup(names)) {
    report_file_failure("rename", names.input, own_backup_reason);
    return false;
  }
  // Refused before the rename, which would otherwise replace the old backup.
  if (const auto reason = unwritable_bbs(names)) {
    report_file_failure("create", names.bbs, *reason);
    return false;
  }
  return true;
}

// Opens the BBS file for writing and truncates it, or says why not. The
// checks made by name before the rename are made again on the file opened,
// so that a link put at the name since then is not written through either.
system::FileDescriptor create_bbs_file(const FileNames& names, int source) {
  system::FileDescriptor target(
      ::open(names.bbs.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!target.is_open()) {
    report_errno("create", names.bbs, errno);
    return target;
  }
  struct stat input {};
  struct stat opened {};
  if (::fstat(source, &input) != 0 || ::fstat(target.get(), &opened) != 0) {
    report_errno("create", names.bbs, errno);
    return system::FileDescriptor();
  }
  const std::optional<std::string_view> reason =
      system::same_file(input, opened) ? bbs_is_input_reason : linked_bbs(opened);
  if (reason) {
    report_file_failure("create", names.bbs, *reason);
    return system::FileDescriptor();
  }
  // Only a regular file has a size to cut; a device or a FIFO is written as it is.
  // An empty file is not cut: on ext4 a cut to nothing makes the close wait
  // while the whole new file is handed to the disk.
  if (S_ISREG(opened.st_mode) && opened.st_size != 0 && ::ftruncate(target.get(), 0) != 0) {
    report_errno("create", names.bbs, errno);
    return system::FileDescriptor();
  }
  return target;
}

// Moves the input to the backup name, opens both files and converts.
int rename_and_convert(const FileNames& names, Conversion& conversion) {
  // One step: an old backup is replaced only when the input is really there.
  if (::rename(names.input.c_str(), names.backup.c_str()) != 0) {
    report_errno("rename", names.backup, errno);
    return exit_status::failed;
  }

  system::FileDescriptor source(::open(names.backup.c_str(), O_RDONLY | O_CLOEXEC));
  if (!source.is_open()) {
    report_errno("open", names.backup, errno);
    return exit_status::failed;
  }
  system::FileDescriptor target = create_bbs_file(names, source.get());
  if (!target.is_open()) return exit_status::failed;

  int status = conversion.run(names, source.get(), target.get());
  source.close();
  if (target.close() != 0 && status == exit_status::success) status = exit_status::write_failed;
  return status;
}

// Makes the process fit for a run. False, after a message, when it is not.
bool prepare_process() {
  // Else a message meant for the console could land in the BBS file.
  if (const int error = system::fill_closed_standard_descriptors(); error != 0) {
    report_errno("open", "/dev/null", error);
    return false;
  }
  // A file-size limit (ulimit -f) would kill the process with SIGXFSZ in
  // the middle of a write; ignored, the write fails with EFBIG instead and
  // the run ends with the status of a failed write.
  ::signal(SIGXFSZ, SIG_IGN);
  return true;
}

}  // namespace

int run(const converter::EditionProfile& profile, int argc, const char* const* argv) {
  if (!prepare_process()) return exit_status::failed;
  write_console(STDOUT_FILENO, {profile.banner});
  if (argc < 2) {
    write_console(STDOUT_FILENO, {usage_text});
    return exit_status::failed;
  }

  const std::string_view argument = argv[1];
  if (argument.size() > max_name_length) {
    report_errno("rename", argument, ENAMETOOLONG);
    return exit_status::failed;
  }
  // Everything the run needs is allocated before the input is renamed, so
  // that a lack of memory shows while everything is still as it was.
  refuse_when_out_of_memory(argument);
  const FileNames names = derive_names(argument);
  if (!may_rename(names)) return exit_status::failed;
  Conversion conversion(profile);
  std::set_new_handler(nullptr);
  return rename_and_convert(names, conversion);
}

}  // namespace ravlin::editions
