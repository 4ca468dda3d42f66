// The tab-separated table --report writes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "frontend/collection_walk.hpp"
#include "frontend/file_result.hpp"

namespace ravlin::frontend {

// One row of the report: the input, where its BBS file goes, what became of it.
struct ReportRow {
  const Input& input;
  std::string_view output;
  const FileResult& result;
};

// The tab-separated report: a header row, then one row a file, every field
// written with escape_field.
class ReportTable {
 public:
  // The columns are the same whatever the options; one that does not apply
  // to a run or a row is empty. rules names the rules that ran; the dropped
  // column is filled when they count what they drop.
  ReportTable(int fd, std::string rules, bool counts_dropped);
  void add(const ReportRow& row);
  const std::string& rules() const { return rules_; }
  bool counts_dropped() const { return counts_dropped_; }
  // Writes out what is buffered; 0, or the error number of the first
  // failed write.
  int flush();

  struct Column {
    std::string_view name;
    std::string (*value)(const ReportRow& row, const ReportTable& table);
  };

 private:
  int fd_;
  std::string rules_;
  bool counts_dropped_;
  int error_ = 0;
  std::string buffer_;
};

}  // namespace ravlin::frontend
