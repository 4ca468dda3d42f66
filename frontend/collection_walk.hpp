// From the PATH arguments to the list of inputs: files named, folders
// walked, and what the walk could not read.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/file_result.hpp"
#include "frontend/output_naming.hpp"

namespace ravlin::frontend {

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool known = false;
  bool operator==(const FileIdentity& other) const {
    return known && other.known && device == other.device && inode == other.inode;
  }
};

enum class InputKind : std::uint8_t {
  standard_input,  // "-": converted to standard output
  named,           // a file named as an argument: opened as named, links followed
  found,           // a regular file found in a folder: never opened through a link
  folder,          // a folder the walk could not read: only a row of the report
};

// One input. Its path is kept in two parts, so that the folder argument's
// part is stored once for all the files found below it.
struct Input {
  const std::string* folder = nullptr;  // the folder argument and a slash, or a named file's folder
  std::string relative;                 // the rest: below the folder argument, or the file name
  std::uint64_t size = 0;               // as the walk saw it, for the progress line
  FileIdentity identity;
  InputKind kind = InputKind::named;

  // As shown and opened: "-", the argument, or the argument and the path below it.
  std::string path() const { return *folder + relative; }
};

struct Collection {
  std::deque<std::string> folders;  // the inputs' folder parts; a deque keeps them in place
  std::vector<Input> inputs;        // in argument order, each folder in name order
  std::map<std::size_t, FileResult> settled;  // inputs whose result is known before converting
};

struct WalkSettings {
  const ExtensionSet* extensions;
  std::optional<FileIdentity> skipped_folder;  // the output folder, never walked
};

// Walks every argument. A folder argument (also through a symbolic link)
// is walked recursively without following the links inside it; anything
// else is an input, whatever its name.
Collection collect_inputs(const std::vector<std::string>& arguments, const WalkSettings& settings);

FileIdentity identity_of(const struct stat& status);

}  // namespace ravlin::frontend
