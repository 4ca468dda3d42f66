#include "frontend/report_table.hpp"

#include <array>

#include "frontend/text_format.hpp"
#include "system/file_io.hpp"

namespace ravlin::frontend {

namespace {

constexpr std::size_t table_flush_size = std::size_t{64} * 1024;

using Column = ReportTable::Column;

// The report's columns, in order.
const std::array<Column, 7> columns{{
    {"path", [](const ReportRow& row) { return row.input.path(); }},
    {"result", [](const ReportRow& row) { return std::string(outcome_name(row.result.outcome)); }},
    {"input_bytes", [](const ReportRow& row) { return std::to_string(row.result.input_bytes); }},
    {"output_bytes", [](const ReportRow& row) { return std::to_string(row.result.output_bytes); }},
    {"reason", [](const ReportRow& row) { return row.result.reason; }},
    {"sequence", [](const ReportRow& row) { return row.result.sequence; }},
    {"output", [](const ReportRow& row) { return std::string(row.output); }},
}};

// With --lenient: "213: ESC [ 7 h ×1, ESC [ … t ×212", or "0".
const Column dropped_column{"dropped", [](const ReportRow& row) {
                              std::string text = std::to_string(row.result.dropped);
                              if (row.result.dropped > 0) text += ": " + row.result.dropped_kinds;
                              return text;
                            }};

// With --verify; empty for a file not converted.
const std::array<Column, 2> verify_columns{{
    {"cells_differing",
     [](const ReportRow& row) {
       return row.result.verified ? std::to_string(row.result.cells_differing) : std::string();
     }},
    {"first_difference", [](const ReportRow& row) { return row.result.first_difference; }},
}};

}  // namespace

ReportTable::ReportTable(int fd, bool lenient, bool verify)
    : fd_(fd), columns_(columns.begin(), columns.end()) {
  if (lenient) columns_.push_back(dropped_column);
  if (verify) columns_.insert(columns_.end(), verify_columns.begin(), verify_columns.end());
  for (const Column& column : columns_) {
    if (!buffer_.empty()) buffer_ += '\t';
    buffer_ += column.name;
  }
  buffer_ += '\n';
}

void ReportTable::add(const ReportRow& row) {
  bool first = true;
  for (const Column& column : columns_) {
    if (!first) buffer_ += '\t';
    first = false;
    buffer_ += escape_field(column.value(row));
  }
  buffer_ += '\n';
  if (buffer_.size() >= table_flush_size) flush();
}

int ReportTable::flush() {
  if (error_ == 0) error_ = system::write_all(fd_, buffer_);
  buffer_.clear();
  return error_;
}

}  // namespace ravlin::frontend
