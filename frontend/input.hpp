// One input of a run, and the identity of a file.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <string>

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
  // The folder that holds it, as the walk saw it: the folder it is opened
  // in, and its BBS file's without an output folder.
  FileIdentity folder_identity;
  InputKind kind = InputKind::named;

  // As shown and opened: "-", the argument, or the argument and the path below it.
  std::string path() const { return *folder + relative; }
};

inline FileIdentity identity_of(const struct stat& status) {
  return {.device = status.st_dev, .inode = status.st_ino, .known = true};
}

}  // namespace ravlin::frontend
