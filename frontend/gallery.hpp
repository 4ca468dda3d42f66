// The --gallery of a --verify run: for each file whose screens differ (or
// every file), the original's picture and the conversion's side by side,
// the differing cells outlined, on one page, DIR/index.html, that works
// offline from the file system: nothing on it is fetched from elsewhere,
// and its pictures load as they are scrolled to, so that a collection of
// thousands of files stays usable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "frontend/file_result.hpp"
#include "frontend/temporary_files.hpp"
#include "screens/screen.hpp"
#include "system/file_descriptor.hpp"

namespace ravlin::frontend {

class Gallery {
 public:
  // folder exists; with every_file, files whose screens look the same are
  // shown too.
  Gallery(std::string folder, bool every_file);

  // From any worker thread, once a file has been verified: number is the
  // input's place in the run, name how it is shown, result its comparison.
  // The pictures are written through the worker's slot of temporaries, so
  // that a signal leaves no half picture; the slot holds no temporary of
  // its own meanwhile.
  void add(TemporaryFiles& temporaries, std::size_t slot, std::size_t number,
           const std::string& name, const screens::Screen& original,
           const screens::Screen& converted, bool ice_colours, const FileResult& result);

  // Writes index.html, the worst first; totals is the run's summary line.
  // Returns "" or the first failure of the run's pictures or the page,
  // as one line.
  std::string write_page(const std::string& totals);

  static constexpr std::string_view page_name = "index.html";

 private:
  struct Entry {
    std::size_t number;
    std::string name;
    std::uint64_t cells;
    std::uint64_t unshowable;  // cells that differ only by a bright background
    std::string first_difference;
    std::string stem;  // of the two pictures' names
    std::size_t height;
    bool outlined;  // the differing cells' outlines are a third picture, laid over both
  };

  std::string folder_;
  system::FileDescriptor folder_fd_;  // the pictures' folder, held open
  int folder_error_;                  // why it could not be opened, or 0
  bool every_file_;
  std::mutex mutex_;  // for the two below
  std::vector<Entry> entries_;
  std::string error_;
};

}  // namespace ravlin::frontend
