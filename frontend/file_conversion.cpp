#include "frontend/file_conversion.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "editions/parse_failure.hpp"
#include "frontend/output_naming.hpp"
#include "system/file_descriptor.hpp"
#include "system/file_io.hpp"
#include "system/folders.hpp"

namespace ravlin::frontend {

namespace {

constexpr std::size_t read_block = std::size_t{128} * 1024;
constexpr std::size_t write_block = std::size_t{128} * 1024;
constexpr std::string_view standard_output_name = "standard output";
constexpr std::string_view standard_input_name = "standard input";

FileResult parse_failure(const converter::ParseError& error, std::uint64_t input_bytes) {
  FileResult result = failed(editions::parse_failure_line(error), input_bytes);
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

int FileConversion::convert_stream(int source) {
  converter::Converter converter(*settings_.profile, sink_);
  if (settings_.verify) {
    check_.emplace(settings_.profile->rules != converter::Rules::edition);
    drain_.also_draw(&check_->converted());
  }
  bytes_read_ = 0;
  bool more = true;
  const int error =
      system::read_blocks(source, {block_.get(), read_block},
                          [this, &converter, &more](std::span<const std::uint8_t> piece) {
                            bytes_read_ += piece.size();
                            if (check_) check_->take_input(piece);
                            more = converter.feed(piece);
                            return more;
                          });
  if (error != 0) return error;
  if (more) converter.finish();
  sink_.flush();
  drain_.also_draw(nullptr);
  dropped_ = converter.dropped().total();
  dropped_kinds_ = list_of(converter.dropped().kinds());
  lost_ = converter.lost();
  return 0;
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
                    .dropped_kinds = dropped_kinds_,
                    .lost = lost_};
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
  int read_error = 0;
  try {
    read_error = convert_stream(STDIN_FILENO);
  } catch (const converter::ParseError& error) {
    // What went out before the error cannot be taken back; the rest is dropped.
    abandon_output();
    return parse_failure(error, bytes_read_);
  }
  if (read_error != 0) {
    abandon_output();
    return failed(cant("read", standard_input_name, read_error), bytes_read_);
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
    if (!settings_.force) return skipped_existing(output, size);
  }
  return write_bbs_file(path, source.get(), size, output);
}

FileResult FileConversion::write_bbs_file(const std::string& path, int source, std::uint64_t size,
                                          const std::string& output) {
  system::FileDescriptor target(settings_.dry_run ? -1 : temporaries_.create(slot_, output));
  if (!settings_.dry_run && !target.is_open() && errno == ENOENT) {
    // The first BBS file of a folder under -o makes the folder.
    if (const int error = system::make_folders(std::string(folder_of(output))); error != 0) {
      return failed(cant("create folder", folder_of(output), error), size);
    }
    target = system::FileDescriptor(temporaries_.create(slot_, output));
  }
  if (!settings_.dry_run && !target.is_open()) return failed(cant("create", output, errno), size);
  drain_.start(target.get());

  int read_error = 0;
  try {
    read_error = convert_stream(source);
  } catch (const converter::ParseError& error) {
    abandon_output();
    temporaries_.discard(slot_);
    return parse_failure(error, size);
  }
  if (read_error != 0) {
    abandon_output();
    temporaries_.discard(slot_);
    return failed(cant("read", path, read_error), size);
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
    case Commit::exists: return skipped_existing(output, input_bytes);
    case Commit::failed: break;
  }
  return failed(cant("create", output, error), input_bytes);
}

}  // namespace ravlin::frontend
