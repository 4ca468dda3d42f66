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
#include "screens/screen.hpp"

namespace ravlin::frontend {

class Gallery {
 public:
  // folder exists; with every_file, files whose screens look the same are
  // shown too.
  Gallery(std::string folder, bool every_file)
      : folder_(std::move(folder)), every_file_(every_file) {}

  // From any worker thread, once a file has been verified: number is the
  // input's place in the run, name how it is shown, result its comparison.
  void add(std::size_t number, const std::string& name, const screens::Screen& original,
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
  bool every_file_;
  std::mutex mutex_;  // for the two below
  std::vector<Entry> entries_;
  std::string error_;
};

}  // namespace ravlin::frontend
