/*
 * Builds a tab-separated table in memory and writes it to a file descriptor in large pieces. The
 * columns array drives both the header, which the constructor puts in the buffer, and the rows,
 * for which add() calls each column's function with the row and the table, so names and values
 * cannot get out of step. Rows gather until the buffer reaches table_flush_size. The owner has to
 * call flush() at the end for the rest, and learns there of a write that failed earlier.
 */
#include "frontend/report_table.hpp"

#include <array>
#include <utility>

#include "frontend/text_format.hpp"
#include "system/file_io.hpp"

namespace ravlin::frontend {

namespace {

constexpr std::size_t table_flush_size = std::size_t{64} * 1024;

using Column = ReportTable::Column;

// An empty field tells a row that was never compared from one that was compared and has a count of
// 0.
std::string count_if_verified(const ReportRow& row, std::uint64_t count) {
  return row.result.verified ? std::to_string(count) : std::string();
}

// The report's columns, in order.
const std::array<Column, 13> columns{{
    {"path", [](const ReportRow& row, const ReportTable&) { return row.input.path(); }},
    {"result", [](const ReportRow& row,
                  const ReportTable&) { return std::string(outcome_name(row.result.outcome)); }},
    {"input_bytes", [](const ReportRow& row,
                       const ReportTable&) { return std::to_string(row.result.input_bytes); }},
    {"output_bytes", [](const ReportRow& row,
                        const ReportTable&) { return std::to_string(row.result.output_bytes); }},
    {"reason", [](const ReportRow& row, const ReportTable&) { return row.result.reason; }},
    {"sequence", [](const ReportRow& row, const ReportTable&) { return row.result.sequence; }},
    // A failed file's BBS file was never written.
    {"output",
     [](const ReportRow& row, const ReportTable&) {
       return row.result.outcome == Outcome::failed ? std::string() : std::string(row.output);
     }},
    {"rules", [](const ReportRow&, const ReportTable& table) { return table.rules(); }},
    // "213: ESC [ 7 h ×1, ESC [ … t ×212", or "0".
    {"dropped",
     [](const ReportRow& row, const ReportTable& table) {
       // Empty when the rules do not count, so that "0" means counted and none dropped.
       if (!table.counts_dropped()) return std::string();
       std::string text = std::to_string(row.result.dropped);
       if (row.result.dropped > 0) text += ": " + row.result.dropped_kinds;
       return text;
     }},
    // Bytes of a converted file's input that were never converted.
    {"lost",
     [](const ReportRow& row, const ReportTable&) {
       return row.result.outcome == Outcome::converted ? std::to_string(row.result.lost)
                                                       : std::string();
     }},
    // --verify: cells that differ but those a BBS terminal cannot show, and those.
    {"cells_differing",
     [](const ReportRow& row, const ReportTable&) {
       return count_if_verified(row, row.result.cells_differing);
     }},
    {"cells_unshowable",
     [](const ReportRow& row, const ReportTable&) {
       return count_if_verified(row, row.result.cells_unshowable);
     }},
    {"first_difference",
     [](const ReportRow& row, const ReportTable&) { return row.result.first_difference; }},
}};

}  // namespace

ReportTable::ReportTable(int fd, std::string rules, bool counts_dropped)
    : fd_(fd), rules_(std::move(rules)), counts_dropped_(counts_dropped) {
  for (const Column& column : columns) {
    // An empty buffer marks the first column here, since nothing precedes the header.
    if (!buffer_.empty()) buffer_ += '\t';
    buffer_ += column.name;
  }
  buffer_ += '\n';
}

void ReportTable::add(const ReportRow& row) {
  // The buffer may hold earlier rows, so its being empty cannot mark the first column as it does
  // in the constructor.
  bool first = true;
  for (const Column& column : columns) {
    if (!first) buffer_ += '\t';
    first = false;
    buffer_ += escape_field(column.value(row, *this));
  }
  buffer_ += '\n';
  // Tested after a whole row, so the buffer can pass the limit by part of a row. The result can be
  // ignored because flush() keeps the error for later calls.
  if (buffer_.size() >= table_flush_size) flush();
}

int ReportTable::flush() {
  // After a failed write nothing more is written, but the buffer is still emptied, so a long run
  // does not pile up rows in memory.
  if (error_ == 0) error_ = system::write_all(fd_, buffer_);
  buffer_.clear();
  return error_;
}

}  // namespace ravlin::frontend
