#include "frontend/collection_walk.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "frontend/output_naming.hpp"

namespace ravlin::frontend {

namespace {

constexpr std::string_view symbolic_link_reason = "symbolic link, not followed";
constexpr std::string_view not_regular_reason = "not a regular file";

struct Entry {
  std::string name;
  unsigned char type;  // d_type: DT_DIR, DT_REG, ..., or DT_UNKNOWN
};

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
    if (exists) {
      add_input(argument, folder_->size(), InputKind::named,
                S_ISREG(status.st_mode) ? static_cast<std::uint64_t>(status.st_size) : 0,
                identity_of(status));
    } else {
      add_input(argument, folder_->size(), InputKind::named);
    }
  }

 private:
  void walk_argument(const std::string& argument) {
    const int fd = ::open(argument.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      settle_folder(argument, "open folder", errno);
      return;
    }
    std::string path = join_path(argument, "");
    if (path.empty()) path = "./";
    start_folder(path);
    walk_folder(fd, path, path.size());
  }

  // The folder part of the inputs that follow.
  void start_folder(std::string_view folder) {
    folder_ = folder.empty() ? no_folder_ : &collection_.folders.emplace_back(folder);
  }

  // Takes ownership of fd, the folder at path (which ends in a slash).
  void walk_folder(int fd, std::string& path, std::size_t relative_start) {
    DIR* folder = ::fdopendir(fd);
    if (folder == nullptr) {
      const int error = errno;
      ::close(fd);
      settle_folder(path, "read folder", error);
      return;
    }
    std::vector<Entry> entries = read_entries(folder, path);
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    for (const Entry& entry : entries) visit(::dirfd(folder), entry, path, relative_start);
    ::closedir(folder);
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

  void visit(int folder_fd, const Entry& entry, std::string& path, std::size_t relative_start) {
    const bool maybe_folder = entry.type == DT_DIR || entry.type == DT_UNKNOWN;
    if (!maybe_folder && !settings_.extensions->takes(entry.name)) return;
    const std::size_t parent_length = path.size();
    path += entry.name;
    struct stat status {};
    if (::fstatat(folder_fd, entry.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      if (settings_.extensions->takes(entry.name)) {
        settle_found(path, relative_start, cant("open", path, errno));
      }
    } else if (S_ISDIR(status.st_mode)) {
      enter_folder(folder_fd, entry.name, status, path, relative_start);
    } else if (settings_.extensions->takes(entry.name)) {
      add_found(path, relative_start, status);
    }
    path.resize(parent_length);
  }

  void enter_folder(int folder_fd, const std::string& name, const struct stat& status,
                    std::string& path, std::size_t relative_start) {
    if (settings_.skipped_folder && *settings_.skipped_folder == identity_of(status)) return;
    const int fd =
        ::openat(folder_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      settle_folder(path, "open folder", errno);
      return;
    }
    path += '/';
    walk_folder(fd, path, relative_start);
  }

  void add_found(const std::string& path, std::size_t relative_start, const struct stat& status) {
    if (S_ISLNK(status.st_mode)) {
      settle_found(path, relative_start, skipped(std::string(symbolic_link_reason)));
    } else if (!S_ISREG(status.st_mode)) {
      settle_found(path, relative_start, skipped(std::string(not_regular_reason)));
    } else {
      add_input(path, relative_start, InputKind::found, static_cast<std::uint64_t>(status.st_size),
                identity_of(status));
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
    std::string shown = path;
    if (shown.size() > 1 && shown.ends_with('/')) shown.pop_back();
    collection_.settled.emplace(collection_.inputs.size(), failed(cant(verb, shown, error)));
    collection_.inputs.push_back({.folder = no_folder_,
                                  .relative = std::move(shown),
                                  .size = 0,
                                  .identity = {},
                                  .kind = InputKind::folder});
  }

  // path starts with the current folder part, relative_start bytes long.
  void add_input(std::string_view path, std::size_t relative_start, InputKind kind,
                 std::uint64_t size = 0, FileIdentity identity = {}) {
    collection_.inputs.push_back({.folder = folder_,
                                  .relative = std::string(path.substr(relative_start)),
                                  .size = size,
                                  .identity = identity,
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
