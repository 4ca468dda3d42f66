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
  // With lenient, a column of the sequences dropped; with verify, columns
  // of the cells that differ and of the first of them.
  ReportTable(int fd, bool lenient, bool verify);
  void add(const ReportRow& row);
  // Writes out what is buffered; 0, or the error number of the first
  // failed write.
  int flush();

  struct Column {
    std::string_view name;
    std::string (*value)(const ReportRow& row);
  };

 private:
  int fd_;
  int error_ = 0;
  std::string buffer_;
  std::vector<Column> columns_;
};

}  // namespace ravlin::frontend
