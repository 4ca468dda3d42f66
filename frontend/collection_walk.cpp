#include "frontend/collection_walk.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "frontend/output_naming.hpp"
#include "system/error_text.hpp"
#include "system/file_descriptor.hpp"

namespace ravlin::frontend {

namespace {

constexpr std::string_view symbolic_link_reason = "symbolic link, not followed";
constexpr std::string_view not_regular_reason = "not a regular file";
constexpr std::string_view moved_reason = "moved while it was walked";

struct Entry {
  std::string name;
  unsigned char type;  // d_type: DT_DIR, DT_REG, ..., or DT_UNKNOWN
};

// A folder being walked: its entries in name order and the next one to visit.
struct Frame {
  std::vector<Entry> entries;
  std::size_t next = 0;
  std::size_t path_length;  // of the walk's path up to this folder, its slash included
  FileIdentity identity;
};

// The walk holds one folder open at a time and keeps the folders above it
// as frames, so that neither the stack nor the open files grow with the
// depth of a tree; it climbs back through "..", checking each folder is
// the one it left.
class Walker {
 public:
  Walker(const WalkSettings& settings, Collection& collection)
      : settings_(settings),
        collection_(collection),
        no_folder_(&collection.folders.emplace_back()),
        folder_(no_folder_) {}

  void add_argument(const std::string& argument) {
    if (argument == "-") {
      folder_ = no_folder_;
      add_input(argument, 0, InputKind::standard_input);
      return;
    }
    struct stat status {};
    const bool exists = ::stat(argument.c_str(), &status) == 0;
    if (exists && S_ISDIR(status.st_mode)) {
      walk_argument(argument);
      return;
    }
    start_folder(folder_of(argument));
    struct stat folder {};
    const std::string folder_name = folder_->empty() ? std::string(".") : *folder_;
    const FileIdentity folder_identity =
        ::stat(folder_name.c_str(), &folder) == 0 ? identity_of(folder) : FileIdentity{};
    if (exists) {
      add_input(argument, folder_->size(), InputKind::named,
                S_ISREG(status.st_mode) ? static_cast<std::uint64_t>(status.st_size) : 0,
                identity_of(status), folder_identity);
    } else {
      add_input(argument, folder_->size(), InputKind::named, 0, {}, folder_identity);
    }
  }

 private:
  void walk_argument(const std::string& argument) {
    system::FileDescriptor folder(::open(argument.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.is_open()) {
      settle_folder(argument, "open folder", errno);
      return;
    }
    std::string path = join_path(argument, "");
    if (path.empty()) path = "./";
    start_folder(path);
    walk(std::move(folder), path);
  }

  // The folder part of the inputs that follow.
  void start_folder(std::string_view folder) {
    folder_ = folder.empty() ? no_folder_ : &collection_.folders.emplace_back(folder);
  }

  // Walks the tree below folder, at path (which ends in a slash).
  void walk(system::FileDescriptor folder, std::string& path) {
    const std::size_t relative_start = path.size();
    std::vector<Frame> frames;
    if (!enter(folder, path, frames)) return;
    while (!frames.empty()) {
      Frame& frame = frames.back();
      if (frame.next == frame.entries.size()) {
        frames.pop_back();
        if (!frames.empty() && !climb(folder, frames.back(), path)) return;
        if (!frames.empty()) path.resize(frames.back().path_length);
        continue;
      }
      const Entry entry = std::move(frame.entries[frame.next++]);
      visit(folder, entry, path, relative_start, frames);
    }
  }

  // Reads the folder's entries into a new frame; false, the folder
  // settled as failed, when they cannot be read.
  bool enter(const system::FileDescriptor& folder, const std::string& path,
             std::vector<Frame>& frames) {
    struct stat status {};
    if (::fstat(folder.get(), &status) != 0) {
      settle_folder(path, "read folder", errno);
      return false;
    }
    // A descriptor of its own, which closedir() closes.
    DIR* listing = ::fdopendir(::fcntl(folder.get(), F_DUPFD_CLOEXEC, 0));
    if (listing == nullptr) {
      settle_folder(path, "read folder", errno);
      return false;
    }
    std::vector<Entry> entries = read_entries(listing, path);
    ::closedir(listing);
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    frames.push_back({.entries = std::move(entries),
                      .next = 0,
                      .path_length = path.size(),
                      .identity = identity_of(status)});
    return true;
  }

  // From a folder walked back to its parent, which must be the folder the
  // walk came from; false, the rest of this argument left, when it is not.
  bool climb(system::FileDescriptor& folder, const Frame& parent, std::string& path) {
    system::FileDescriptor up(::openat(folder.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat status {};
    if (!up.is_open() || ::fstat(up.get(), &status) != 0 ||
        !(identity_of(status) == parent.identity)) {
      path.resize(parent.path_length);
      settle_folder(path, "read folder", moved_reason);
      return false;
    }
    folder = std::move(up);
    return true;
  }

  std::vector<Entry> read_entries(DIR* folder, const std::string& path) {
    std::vector<Entry> entries;
    for (;;) {
      errno = 0;
      const dirent* entry = ::readdir(folder);
      if (entry == nullptr) {
        if (errno != 0) settle_folder(path, "read folder", errno);
        return entries;
      }
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      entries.push_back({std::string(name), entry->d_type});
    }
  }

  void visit(system::FileDescriptor& folder, const Entry& entry, std::string& path,
             std::size_t relative_start, std::vector<Frame>& frames) {
    const bool maybe_folder = entry.type == DT_DIR || entry.type == DT_UNKNOWN;
    if (!maybe_folder && !settings_.extensions->takes(entry.name)) return;
    const std::size_t parent_length = path.size();
    path += entry.name;
    struct stat status {};
    if (::fstatat(folder.get(), entry.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      if (settings_.extensions->takes(entry.name)) {
        settle_found(path, relative_start, cant("open", path, errno));
      }
    } else if (S_ISDIR(status.st_mode)) {
      if (descend(folder, entry.name, status, path, frames)) return;  // path now the child's
    } else if (settings_.extensions->takes(entry.name)) {
      add_found(path, relative_start, status, frames.back().identity);
    }
    path.resize(parent_length);
  }

  // Opens the folder name and makes it the one walked; false when it is
  // not walked (left out, or failed).
  bool descend(system::FileDescriptor& folder, const std::string& name, const struct stat& status,
               std::string& path, std::vector<Frame>& frames) {
    if (settings_.skipped_folder && *settings_.skipped_folder == identity_of(status)) return false;
    system::FileDescriptor child(
        ::openat(folder.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!child.is_open()) {
      settle_folder(path, "open folder", errno);
      return false;
    }
    path += '/';
    if (!enter(child, path, frames)) {
      path.pop_back();
      return false;
    }
    folder = std::move(child);
    return true;
  }

  void add_found(const std::string& path, std::size_t relative_start, const struct stat& status,
                 const FileIdentity& folder_identity) {
    if (S_ISLNK(status.st_mode)) {
      settle_found(path, relative_start, skipped(std::string(symbolic_link_reason)));
    } else if (!S_ISREG(status.st_mode)) {
      settle_found(path, relative_start, skipped(std::string(not_regular_reason)));
    } else {
      add_input(path, relative_start, InputKind::found, static_cast<std::uint64_t>(status.st_size),
                identity_of(status), folder_identity);
    }
  }

  void settle_found(const std::string& path, std::size_t relative_start, FileResult result) {
    collection_.settled.emplace(collection_.inputs.size(), std::move(result));
    add_input(path, relative_start, InputKind::found);
  }
  void settle_found(const std::string& path, std::size_t relative_start, std::string reason) {
    settle_found(path, relative_start, failed(std::move(reason)));
  }

  // A folder that cannot be read is a failed row of its own; the walk goes on.
  void settle_folder(const std::string& path, std::string_view verb, int error) {
    settle_folder(path, verb, system::ErrorText(error).view());
  }
  void settle_folder(const std::string& path, std::string_view verb, std::string_view reason) {
    std::string shown = path;
    if (shown.size() > 1 && shown.ends_with('/')) shown.pop_back();
    collection_.settled.emplace(collection_.inputs.size(), failed(cant(verb, shown, reason)));
    collection_.inputs.push_back({.folder = no_folder_,
                                  .relative = std::move(shown),
                                  .size = 0,
                                  .identity = {},
                                  .folder_identity = {},
                                  .kind = InputKind::folder});
  }

  // path starts with the current folder part, relative_start bytes long.
  void add_input(std::string_view path, std::size_t relative_start, InputKind kind,
                 std::uint64_t size = 0, FileIdentity identity = {},
                 FileIdentity folder_identity = {}) {
    collection_.inputs.push_back({.folder = folder_,
                                  .relative = std::string(path.substr(relative_start)),
                                  .size = size,
                                  .identity = identity,
                                  .folder_identity = folder_identity,
                                  .kind = kind});
  }

  const WalkSettings& settings_;
  Collection& collection_;
  const std::string* no_folder_;  // the empty folder part
  const std::string* folder_;     // the current argument's
};

}  // namespace

Collection collect_inputs(const std::vector<std::string>& arguments, const WalkSettings& settings) {
  Collection collection;
  Walker walker(settings, collection);
  for (const std::string& argument : arguments) walker.add_argument(argument);
  return collection;
}

}  // namespace ravlin::frontend
