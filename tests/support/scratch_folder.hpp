// A fresh temporary folder for one test, removed with everything in it when
// the test ends, and the file checks the tests make in it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "hex.hpp"

namespace ravlin::testing {

class ScratchFolder {
 public:
  ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder();

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

  // Names are relative to the folder; missing parent folders are made.
  void write(const std::filesystem::path& name, const Bytes& bytes) const;
  // The bytes of a regular file, or nothing when there is none under name.
  std::optional<Bytes> read(const std::filesystem::path& name) const;
  void make_folder(const std::filesystem::path& name) const;
  void link(const std::filesystem::path& existing, const std::filesystem::path& name) const;
  void symlink(const std::filesystem::path& target, const std::filesystem::path& name) const;
  void make_fifo(const std::filesystem::path& name) const;
  // A Unix-domain socket bound to name; the socket file stays, unused.
  void make_socket(const std::filesystem::path& name) const;
  // A character device node for the device /dev/full is, whose writes fail
  // with ENOSPC. False when the system refuses to make one (not root, or
  // not allowed in a container).
  bool make_full_device(const std::filesystem::path& name) const;

 private:
  std::filesystem::path path_;
};

// Everything in a folder, by relative path: "folder", "link -> target",
// "fifo", "socket", "device", or a file's bytes in hex. Two equal snapshots
// mean nothing was touched.
using Snapshot = std::map<std::string, std::string>;
Snapshot snapshot(const ScratchFolder& folder);

// Passes when a regular file under name holds exactly expected.
::testing::AssertionResult holds(const ScratchFolder& folder, const std::filesystem::path& name,
                                 const Bytes& expected);

// Passes when the input's bytes are still on disk under its own name or its
// backup name.
::testing::AssertionResult input_kept(const ScratchFolder& folder, const Bytes& input,
                                      const std::filesystem::path& own_name,
                                      const std::filesystem::path& backup_name);

}  // namespace ravlin::testing
