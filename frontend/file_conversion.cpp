#include "frontend/file_conversion.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "frontend/output_naming.hpp"
#include "screens/screen_compare.hpp"
#include "system/file_io.hpp"

namespace ravlin::frontend {

namespace {

constexpr std::size_t read_block = std::size_t{128} * 1024;
constexpr std::size_t write_block = std::size_t{128} * 1024;
constexpr std::string_view standard_output_name = "standard output";
constexpr std::string_view standard_input_name = "standard input";

struct ReadFailure {
  int error;
};

// The console message of a parse error, without its line end.
std::string message_of(const converter::ParseError& error) {
  std::string message = error.what();
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
    message.pop_back();
  }
  return message;
}

FileResult parse_failure(const converter::ParseError& error, std::uint64_t input_bytes) {
  FileResult result = failed(message_of(error), input_bytes);
  result.sequence = error.sequence();
  return result;
}

// "ESC [ 7 h ×1, ESC [ … t ×212".
std::string list_of(const std::vector<converter::DroppedSequences>& kinds) {
  std::string list;
  for (const converter::DroppedSequences& kind : kinds) {
    if (!list.empty()) list += ", ";
    list += kind.kind + " \u00D7" + std::to_string(kind.count);
  }
  return list;
}

}  // namespace

int make_folders(const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  return error.value();
}

void OutputDrain::drain(std::span<const std::uint8_t> bytes) {
  bytes_ += bytes.size();
  if (screen_ != nullptr) screen_->feed(bytes);
  if (fd_ < 0 || error_ != 0) return;
  error_ = system::write_all(fd_, bytes.data(), bytes.size());
}

FileConversion::FileConversion(const ConversionSettings& settings, TemporaryFiles& temporaries,
                               std::size_t slot)
    : settings_(settings),
      temporaries_(temporaries),
      slot_(slot),
      block_(std::make_unique_for_overwrite<std::uint8_t[]>(read_block)),
      sink_(drain_, write_block) {}

FileResult FileConversion::convert(const Input& input, std::size_t number) {
  number_ = number;
  if (settings_.gallery != nullptr) {
    name_ =
        input.kind == InputKind::standard_input ? std::string(standard_input_name) : input.path();
  }
  if (input.kind == InputKind::standard_input) return convert_standard_input();
  return convert_file(input);
}

void ScreenCheck::take_input(std::span<const std::uint8_t> bytes) {
  tail_.take(bytes);
  if (!sauce_) {
    original_.feed(bytes);
    return;
  }
  sauce_->feed(bytes, [this](std::span<const std::uint8_t> part) {
    original_.feed(part);
    return true;
  });
}

void ScreenCheck::compare_into(FileResult& result) {
  if (sauce_) {
    sauce_->finish([this](std::span<const std::uint8_t> part) {
      original_.feed(part);
      return true;
    });
  }
  original_.finish();
  converted_.finish();
  const screens::ScreenDifference difference =
      screens::compare_screens(original_.screen(), converted_.screen());
  result.verified = true;
  result.cells_differing = difference.cells;
  result.first_difference = screens::describe_first_difference(difference);
}

void FileConversion::convert_stream(int source) {
  converter::Converter converter(*settings_.profile, sink_);
  if (settings_.verify) {
    check_.emplace(settings_.profile->lenient);
    drain_.also_draw(&check_->converted());
  }
  bytes_read_ = 0;
  for (;;) {
    const ssize_t got = system::read_some(source, block_.get(), read_block);
    if (got < 0) throw ReadFailure{errno};
    if (got == 0) {
      converter.finish();
      break;
    }
    bytes_read_ += static_cast<std::uint64_t>(got);
    const std::span<const std::uint8_t> piece(block_.get(), static_cast<std::size_t>(got));
    if (check_) check_->take_input(piece);
    if (!converter.feed(piece)) break;
  }
  sink_.flush();
  drain_.also_draw(nullptr);
  dropped_ = converter.dropped().total();
  dropped_kinds_ = list_of(converter.dropped().kinds());
}

// After a failure: what the sink still holds is not written, and it leaves
// the sink, so that nothing of this file goes out with the next one.
void FileConversion::abandon_output() {
  drain_.stop_writing();
  sink_.flush();
}

FileResult FileConversion::converted(std::uint64_t input_bytes) {
  FileResult result{.outcome = Outcome::converted,
                    .input_bytes = input_bytes,
                    .output_bytes = drain_.bytes(),
                    .dropped = dropped_,
                    .dropped_kinds = dropped_kinds_};
  if (check_) {
    check_->compare_into(result);
    if (settings_.gallery != nullptr) {
      settings_.gallery->add(number_, name_, check_->original(), check_->converted().screen(),
                             check_->ice_colours(), result);
    }
    check_.reset();
  }
  return result;
}

FileResult FileConversion::convert_standard_input() {
  drain_.start(settings_.dry_run ? -1 : STDOUT_FILENO);
  try {
    convert_stream(STDIN_FILENO);
  } catch (const converter::ParseError& error) {
    // What went out before the error cannot be taken back; the rest is dropped.
    abandon_output();
    return parse_failure(error, bytes_read_);
  } catch (const ReadFailure& failure) {
    abandon_output();
    return failed(cant("read", standard_input_name, failure.error), bytes_read_);
  }
  if (drain_.error() != 0) {
    return failed(cant("write", standard_output_name, drain_.error()), bytes_read_);
  }
  return converted(bytes_read_);
}

FileResult FileConversion::convert_file(const Input& input) {
  // A file found in a folder is opened only as the regular file it was:
  // never through a link, never blocking on a pipe put in its place.
  const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY |
                    (input.kind == InputKind::found ? O_NOFOLLOW | O_NONBLOCK : 0);
  const std::string path = input.path();
  const system::FileDescriptor source(::open(path.c_str(), flags));
  if (!source.is_open()) {
    if (input.kind == InputKind::found && errno == ELOOP) {
      return skipped("symbolic link, not followed");
    }
    return failed(cant("open", path, errno));
  }
  struct stat status {};
  if (::fstat(source.get(), &status) != 0) return failed(cant("open", path, errno));
  if (S_ISDIR(status.st_mode)) return failed(cant("read", path, EISDIR));
  if (input.kind == InputKind::found && !S_ISREG(status.st_mode)) {
    return skipped("not a regular file");
  }
  const std::uint64_t size =
      S_ISREG(status.st_mode) ? static_cast<std::uint64_t>(status.st_size) : 0;

  const std::string output = output_path(path, input.relative, settings_.output_folder);
  struct stat existing {};
  if (::lstat(output.c_str(), &existing) == 0) {
    // A link under the BBS name counts by what it leads to.
    const bool reached = !S_ISLNK(existing.st_mode) || ::stat(output.c_str(), &existing) == 0;
    if (reached && system::same_file(status, existing)) {
      return failed("refused: " + output + " is the input itself", size);
    }
    if (!settings_.force) return skipped(output + " exists", size);
  }
  return write_bbs_file(path, source.get(), size, output);
}

FileResult FileConversion::write_bbs_file(const std::string& path, int source, std::uint64_t size,
                                          const std::string& output) {
  system::FileDescriptor target(settings_.dry_run ? -1 : temporaries_.create(slot_, output));
  if (!settings_.dry_run && !target.is_open() && errno == ENOENT) {
    // The first BBS file of a folder under -o makes the folder.
    if (const int error = make_folders(std::string(folder_of(output))); error != 0) {
      return failed(cant("create folder", folder_of(output), error), size);
    }
    target = system::FileDescriptor(temporaries_.create(slot_, output));
  }
  if (!settings_.dry_run && !target.is_open()) return failed(cant("create", output, errno), size);
  drain_.start(target.get());

  try {
    convert_stream(source);
  } catch (const converter::ParseError& error) {
    abandon_output();
    temporaries_.discard(slot_);
    return parse_failure(error, size);
  } catch (const ReadFailure& failure) {
    abandon_output();
    temporaries_.discard(slot_);
    return failed(cant("read", path, failure.error), size);
  }
  const std::uint64_t input_bytes = size > 0 ? size : bytes_read_;
  if (settings_.dry_run) return converted(input_bytes);

  int error = drain_.error();
  if (const int close_error = target.close(); error == 0) error = close_error;
  if (error != 0) {
    temporaries_.discard(slot_);
    return failed(cant("write", output, error), input_bytes);
  }
  switch (temporaries_.commit(slot_, output, settings_.force, error)) {
    case Commit::done: return converted(input_bytes);
    case Commit::exists: return skipped(output + " exists", input_bytes);
    case Commit::failed: break;
  }
  return failed(cant("create", output, error), input_bytes);
}

}  // namespace ravlin::frontend
