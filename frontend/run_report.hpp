// What a run tells: a line on standard error for each file not converted,
// the --report table, and the summary. Results come in any order and go
// out in input order, so that they are the same for any number of jobs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/collection_walk.hpp"
#include "frontend/console.hpp"
#include "frontend/file_result.hpp"
#include "frontend/report_table.hpp"

namespace ravlin::frontend {

struct Totals {
  std::uint64_t files = 0;
  std::uint64_t converted = 0;
  std::uint64_t failed = 0;
  std::uint64_t skipped = 0;
  std::uint64_t skipped_existing = 0;    // of those skipped: their BBS file exists
  std::uint64_t failed_on_sequence = 0;  // of those failed: on a sequence the edition stops on
  std::uint64_t bytes_in = 0;            // of the files converted or failed: the bytes read
  std::uint64_t bytes_out = 0;           // of the files converted
  std::uint64_t with_dropped = 0;        // files the lenient rules dropped sequences in
  std::uint64_t with_lost = 0;           // files converted with input never converted
  std::uint64_t screens_differ = 0;      // files whose screens --verify found different

  void add(const FileResult& result);
};

// What a run was asked to do beyond converting, as the summary tells it.
struct RunKind {
  bool dry_run = false;
  bool counts_dropped = false;  // the lenient or faithful rules ran
  bool verify = false;
  std::string_view rules;  // which rules ran, in words; nothing when empty
};

// "1,275 files: 1,270 converted, 5 failed, 0 skipped, 53.1 MB in, 67.4 MB out, 0.2 s",
// and with the lenient or faithful rules ", 12 with sequences dropped", then
// ", 21 with input lost", with --verify
// ", 3 screens differ", and at the end the rules that ran: ", faithful rules".
std::string summary_line(const Totals& totals, double seconds, const RunKind& kind);

// The lines after the summary that say why files were skipped and how to
// see or change that: "1,275 skipped: the BBS file exists; -f replaces
// them", and, unless they are named (-v), how many were skipped otherwise.
std::vector<std::string> skipped_lines(const Totals& totals, bool named);

// The line after the summary when files failed on a sequence the edition
// stops on, which the lenient and the faithful rules convert, or "":
// "5 failed on a sequence edition 1.2 stops on; ...".
std::string sequence_failures_line(const Totals& totals, std::string_view edition);

// The line on standard error for a file not converted, or "" for one
// converted: "ravlin: art/X.ans: failed: Unknown ANSI command, line 12 (ESC [ ? 7 h)".
std::string message_line(const Input& input, const FileResult& result);

struct ReportSettings {
  std::string_view output_folder;
  bool show_skipped;  // a line on standard error for each file skipped
};

class RunReport {
 public:
  RunReport(const std::vector<Input>& inputs, const ReportSettings& settings, Console& console,
            ReportTable* table);

  // The result of inputs[job]. Lines and rows go out as soon as every
  // earlier input's have.
  void add(std::size_t job, FileResult result);
  const Totals& totals() const { return totals_; }

 private:
  void emit(std::size_t job, const FileResult& result);

  const std::vector<Input>& inputs_;
  ReportSettings settings_;
  Console& console_;
  ReportTable* table_;
  std::size_t next_ = 0;
  std::map<std::size_t, FileResult> waiting_;  // done, but an earlier one is not
  Totals totals_;
};

}  // namespace ravlin::frontend
