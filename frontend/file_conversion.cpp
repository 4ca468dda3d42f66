/*
 * Takes one input at a time through opening, converting and writing, and turns the outcome into a
 * FileResult. Both kinds of input meet in convert_stream, where each block read goes to the
 * converter, from there to the sink and on to the drain. A file's output goes to a temporary,
 * which gets the BBS name only once it is complete. The converter, sink, drain and last folders
 * opened carry over between inputs, so an object serves one thread, and a failure midway must pass
 * through abandon_output.
 */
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

constexpr std::string_view standard_output_name = "standard output";
constexpr std::string_view standard_input_name = "standard input";
constexpr std::string_view replaced_reason = "replaced since the walk, not followed";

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

// The input's folder name as messages show it: "art/pack", or ".".
std::string shown_folder(const std::string& path) {
  // A trailing slash goes, except from the root: "art/pack/" gives "art/pack", "/" stays, and an
  // empty folder gives ".".
  std::string folder(folder_of(path));
  if (folder.size() > 1 && folder.ends_with('/')) folder.pop_back();
  return folder.empty() ? std::string(".") : folder;
}

}  // namespace

// The sink refers to drain_ and the converter to sink_, so the header must declare them in that
// order. settings and temporaries are held by reference and must outlive this object.
FileConversion::FileConversion(const ConversionSettings& settings, TemporaryFiles& temporaries,
                               std::size_t slot)
    : settings_(settings),
      temporaries_(temporaries),
      slot_(slot),
      block_(std::make_unique_for_overwrite<std::uint8_t[]>(system::file_block)),
      sink_(drain_, converter::ByteSink::capacity_for_blocks(system::file_block),
            system::file_block) {}

FileResult FileConversion::convert(const Input& input, std::size_t number) {
  number_ = number;
  // The name is needed only for the gallery page, so without a gallery it is not built.
  if (settings_.gallery != nullptr) {
    name_ =
        input.kind == InputKind::standard_input ? std::string(standard_input_name) : input.path();
  }
  if (input.kind == InputKind::standard_input) return convert_standard_input();
  return convert_file(input);
}

converter::Converter& FileConversion::next_converter() {
  // This also runs after an input that stopped on an error, so begin_next_input has to accept a
  // converter on which finish was not called.
  if (converter_) {
    converter_->begin_next_input();
  } else {
    converter_.emplace(*settings_.profile, sink_);
  }
  return *converter_;
}

int FileConversion::convert_stream(int source) {
  converter::Converter& converter = next_converter();
  if (settings_.verify) {
    check_.emplace(settings_.profile->rules != converter::Rules::edition);
    // The drain gets a pointer into check_, so check_ must be made first. A failed input leaves
    // check_ in place, and the flush in abandon_output can still draw into it.
    drain_.also_draw(&check_->converted());
  }
  bytes_read_ = 0;
  bool more = true;
  const int error =
      system::read_blocks(source, {block_.get(), system::file_block},
                          [this, &converter, &more](std::span<const std::uint8_t> piece) {
                            // Counted before feed, which may throw, so the count includes the
                            // block that held the error.
                            bytes_read_ += piece.size();
                            if (check_) check_->take_input(piece);
                            more = converter.feed(piece);
                            return more;
                          });
  // Returns with output still in the sink and the dropped and lost counts still those of an
  // earlier input. The caller must call abandon_output and not converted.
  if (error != 0) return error;
  // When feed has returned false the converter has ended the input itself, and finish is left out.
  if (more) converter.finish();
  sink_.flush();
  drain_.also_draw(nullptr);
  // Copied out now, because the same converter goes on to the next input.
  dropped_ = converter.dropped().total();
  dropped_kinds_ = list_of(converter.dropped().kinds());
  lost_ = converter.lost();
  return 0;
}

// After a failure: what the sink still holds is not written, and it leaves
// the sink, so that nothing of this file goes out with the next one.
void FileConversion::abandon_output() {
  // This must come before the flush, which would otherwise send the held bytes to the output.
  drain_.stop_writing();
  sink_.flush();
}

// To be called only once the output is complete, and for a file after the commit: the gallery
// writes its pictures through the same temporary slot.
FileResult FileConversion::converted(std::uint64_t input_bytes) {
  FileResult result{.outcome = Outcome::converted,
                    .input_bytes = input_bytes,
                    .output_bytes = drain_.bytes(),
                    .dropped = dropped_,
                    .dropped_kinds = dropped_kinds_,
                    .lost = lost_};
  if (check_) {
    // Gallery::add reads the differences from result, so they are filled in first.
    check_->compare_into(result);
    if (settings_.gallery != nullptr) {
      settings_.gallery->add(temporaries_, slot_, number_, name_, check_->original(),
                             check_->converted().screen(), check_->ice_colours(), result);
    }
    // Reset last, since the gallery has been reading the screens that check_ owns.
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
  // Write errors gather in the drain, and are asked for after convert_stream has flushed the last
  // bytes to it.
  if (drain_.error() != 0) {
    return failed(cant("write", standard_output_name, drain_.error()), bytes_read_);
  }
  return converted(bytes_read_);
}

// Inputs that follow one another in the same folder share one descriptor. For another folder the
// kept one is dropped first, so a failure here leaves none kept.
int FileConversion::open_input_folder(const Input& input, std::string& failure) {
  const std::string_view below = folder_of(input.relative);
  if (input_folder_.holds(input.folder, below)) return input_folder_.fd();
  input_folder_.forget();
  // An empty folder argument means the current folder. The conditional makes a temporary string,
  // which the reference keeps alive to the end of the function.
  const std::string& base = input.folder->empty() ? std::string(".") : *input.folder;
  // The folder argument as named, links and all; below it, never a link.
  const system::FileDescriptor root(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  system::FileDescriptor folder(root.is_open() ? system::open_folder_below(root.get(), below, false)
                                               : -1);
  if (!folder.is_open()) {
    const int error = errno;
    // Below the root links are not followed, so these two errors mean that a part of the path is
    // no longer the folder it was.
    failure = error == ELOOP || error == ENOTDIR
                  ? cant("open folder", shown_folder(input.path()), replaced_reason)
                  : cant("open folder", shown_folder(input.path()), error);
    return -1;
  }
  struct stat status {};
  // A real folder may also have been exchanged for another one, which opens without an error. Only
  // its identity, compared with the one recorded in the input, shows that.
  if (::fstat(folder.get(), &status) != 0 || !(identity_of(status) == input.folder_identity)) {
    failure = cant("open folder", shown_folder(input.path()), replaced_reason);
    return -1;
  }
  // Kept as not made by this run, so that convert_file looks for existing BBS files when they go
  // beside their inputs.
  return input_folder_.keep(input.folder, below, std::move(folder), false);
}

const KeptFolder* FileConversion::open_output_folder(const Input& input) {
  // Relies on open_input_folder having succeeded for this same input.
  if (settings_.output_folder.empty()) return &input_folder_;
  if (settings_.output_root < 0) {
    errno = ENOENT;  // a dry run into an output folder not made
    return nullptr;
  }
  const std::string_view below = folder_of(input.relative);
  // The address of settings_ serves as the key where input folders use their folder argument, as
  // there is one output root for all inputs.
  if (output_folder_.holds(&settings_, below)) return &output_folder_;
  output_folder_.forget();
  bool made = false;
  system::FileDescriptor folder(
      system::open_folder_below(settings_.output_root, below, !settings_.dry_run, made));
  if (!folder.is_open()) return nullptr;
  output_folder_.keep(&settings_, below, std::move(folder), made);
  return &output_folder_;
}

// The input is opened and examined before the output folder, so an input that cannot be opened
// causes no folder to be made. Each check that fails returns at once, and the descriptor closes
// itself.
FileResult FileConversion::convert_file(const Input& input) {
  const std::string path = input.path();
  std::string failure;
  const int folder = open_input_folder(input, failure);
  if (folder < 0) return failed(std::move(failure));
  // A file found in a folder is opened only as the regular file it was:
  // never through a link, never blocking on a pipe put in its place.
  const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY |
                    (input.kind == InputKind::found ? O_NOFOLLOW | O_NONBLOCK : 0);
  const std::string name(file_name_of(input.relative));
  // Opened relative to the folder already checked, so the path to it is not walked a second time.
  const system::FileDescriptor source(::openat(folder, name.c_str(), flags));
  if (!source.is_open()) {
    // With O_NOFOLLOW this error means the name is a link. That skips a file found in a folder,
    // while a file named by the user is opened through its link.
    if (input.kind == InputKind::found && errno == ELOOP) {
      return skipped("symbolic link, not followed");
    }
    return failed(cant("open", path, errno));
  }
  // Stored in the member because existing_bbs_file compares it with the output, possibly as late
  // as after the commit.
  struct stat& status = input_status_;
  if (::fstat(source.get(), &status) != 0) return failed(cant("open", path, errno));
  // Opening a folder read-only succeeds, so it has to be caught here, before the test that would
  // call it skipped.
  if (S_ISDIR(status.st_mode)) return failed(cant("read", path, EISDIR));
  if (input.kind == InputKind::found && !S_ISREG(status.st_mode)) {
    return skipped("not a regular file");
  }
  // A pipe or device has no useful size. Zero makes write_bbs_file report the bytes read instead.
  const std::uint64_t size =
      S_ISREG(status.st_mode) ? static_cast<std::uint64_t>(status.st_size) : 0;

  const std::string output = output_path(path, input.relative, settings_.output_folder);
  const KeptFolder* output_folder = open_output_folder(input);
  // A dry run goes on without a folder that is merely missing, with output_folder null; other
  // errors fail it too. errno is still that of open_output_folder, so no call may come between.
  if (output_folder == nullptr && !(settings_.dry_run && errno == ENOENT)) {
    const int error = errno;
    return failed(error == ELOOP || error == ENOTDIR
                      ? cant("create folder", shown_folder(output), "not a folder, or a link")
                      : cant("create folder", shown_folder(output), error),
                  size);
  }
  // A folder this run made holds no BBS file but what the run writes, and
  // the rename that ends the conversion keeps one that appears meanwhile.
  if (output_folder != nullptr && !output_folder->made()) {
    if (std::optional<FileResult> result = existing_bbs_file(*output_folder, output, size)) {
      return std::move(*result);
    }
  }
  return write_bbs_file(path, source.get(), size, output, output_folder);
}

// An empty result means that the conversion may go ahead.
std::optional<FileResult> FileConversion::existing_bbs_file(const KeptFolder& folder,
                                                            const std::string& output,
                                                            std::uint64_t input_bytes) const {
  const std::string bbs(file_name_of(output));
  struct stat existing {};
  if (::fstatat(folder.fd(), bbs.c_str(), &existing, AT_SYMLINK_NOFOLLOW) != 0) return {};
  // A link under the BBS name counts by what it leads to.
  const bool reached =
      !S_ISLNK(existing.st_mode) || ::fstatat(folder.fd(), bbs.c_str(), &existing, 0) == 0;
  // Tested before force, which must not let a file be replaced by its own conversion.
  if (reached && system::same_file(input_status_, existing)) {
    return failed("refused: " + output + " is the input itself", input_bytes);
  }
  if (!settings_.force) return skipped_existing(output, input_bytes);
  return {};
}

std::string FileConversion::left_behind(const std::string& output, int removal_error) const {
  // Empty when the removal worked, so callers can append the result without a test.
  if (removal_error == 0) return {};
  return "; " +
         cant("remove", std::string(folder_of(output)) + temporaries_.name(slot_), removal_error) +
         ", which stays";
}

// The temporary is created in the output folder, filled, closed and then committed under the BBS
// name. Each failure before the commit discards it, and the message says so if it could not be
// removed.
FileResult FileConversion::write_bbs_file(const std::string& path, int source, std::uint64_t size,
                                          const std::string& output,
                                          const KeptFolder* output_folder) {
  const std::string_view bbs = file_name_of(output);
  system::FileDescriptor target(
      settings_.dry_run ? -1 : temporaries_.create(slot_, *output_folder, bbs));
  if (!settings_.dry_run && !target.is_open()) return failed(cant("create", output, errno), size);
  drain_.start(target.get());

  int read_error = 0;
  try {
    read_error = convert_stream(source);
  } catch (const converter::ParseError& error) {
    abandon_output();
    FileResult result = parse_failure(error, size);
    if (!settings_.dry_run) result.reason += left_behind(output, temporaries_.discard(slot_));
    return result;
  }
  if (read_error != 0) {
    abandon_output();
    const std::string removal =
        settings_.dry_run ? std::string() : left_behind(output, temporaries_.discard(slot_));
    return failed(cant("read", path, read_error) + removal, size);
  }
  // A regular file of 5000 bytes reports 5000 even if the converter stopped early; a pipe that
  // gave 300 has size 0 and reports 300.
  const std::uint64_t input_bytes = size > 0 ? size : bytes_read_;
  if (settings_.dry_run) return converted(input_bytes);

  int error = drain_.error();
  // Closing can be what reveals a failed write, so it happens before the commit. An earlier write
  // error takes precedence, being nearer the cause.
  if (const int close_error = target.close(); error == 0) error = close_error;
  if (error != 0) {
    const std::string removal = left_behind(output, temporaries_.discard(slot_));
    return failed(cant("write", output, error) + removal, input_bytes);
  }
  int removal_error = 0;
  switch (temporaries_.commit(slot_, bbs, settings_.force, error, removal_error)) {
    case Commit::done: return converted(input_bytes);
    case Commit::exists:
      // A temporary that stays behind turns the skip into a failure, so that the message can name
      // it.
      if (removal_error != 0) break;
      // Not looked for before, in a folder the run made.
      if (output_folder->made()) {
        // Tells the input itself, which is refused, from another file, which only skips it.
        if (std::optional<FileResult> result =
                existing_bbs_file(*output_folder, output, input_bytes)) {
          return std::move(*result);
        }
      }
      return skipped_existing(output, input_bytes);
    case Commit::failed: break;
  }
  return failed(cant("create", output, error) + left_behind(output, removal_error), input_bytes);
}

}  // namespace ravlin::frontend
