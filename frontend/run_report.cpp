/*
 * Turns results that arrive in any order into totals, messages and table rows in input order.
 * RunReport::add() holds a result back until every lower job number has gone through emit(), which
 * counts it, prints its line if it needs one and adds its table row. The free functions only make
 * text, from the totals or from a single result. Nothing here takes a lock, so calls to add() must
 * not overlap.
 */
#include "frontend/run_report.hpp"

#include <utility>

#include "frontend/output_naming.hpp"
#include "frontend/text_format.hpp"

namespace ravlin::frontend {

namespace {

std::string shown_name(const Input& input) {
  return input.kind == InputKind::standard_input ? std::string("standard input")
                                                 : escape_field(input.path());
}

}  // namespace

void Totals::add(const FileResult& result) {
  ++files;
  switch (result.outcome) {
    case Outcome::converted:
      ++converted;
      bytes_in += result.input_bytes;
      bytes_out += result.output_bytes;
      // These three count files, not occurrences: a file with 213 dropped sequences adds 1.
      if (result.dropped > 0) ++with_dropped;
      if (result.lost > 0) ++with_lost;
      if (result.verified && result.cells_differing > 0) ++screens_differ;
      break;
    case Outcome::failed:
      ++failed;
      if (!result.sequence.empty()) ++failed_on_sequence;  // a parse error names its sequence
      bytes_in += result.input_bytes;
      break;
    case Outcome::skipped:
      ++skipped;
      if (result.output_exists) ++skipped_existing;
      break;
  }
}

// The parts on dropped sequences and differing screens appear only when the run looked for them,
// so that a part left out is not taken for a count of zero.
std::string summary_line(const Totals& totals, double seconds, const RunKind& kind) {
  std::string line = format_count_of(totals.files, "file", "files") + ": " +
                     format_count(totals.converted) + " converted, " + format_count(totals.failed) +
                     " failed, " + format_count(totals.skipped) + " skipped, ";
  if (kind.counts_dropped) {
    line += format_count(totals.with_dropped) + " with sequences dropped, ";
  }
  line += format_count(totals.with_lost) + " with input lost, ";
  if (kind.verify) {
    line += format_count_of(totals.screens_differ, "screen differs", "screens differ") + ", ";
  }
  line += format_size(totals.bytes_in) + " in, " + format_size(totals.bytes_out) + " out, " +
          format_seconds(seconds);
  if (!kind.rules.empty()) line += ", " + std::string(kind.rules);
  if (kind.dry_run) line += " (dry run: nothing written)";
  return line;
}

std::vector<std::string> skipped_lines(const Totals& totals, bool named) {
  std::vector<std::string> lines;
  if (totals.skipped_existing > 0) {
    lines.push_back(format_count(totals.skipped_existing) +
                    " skipped: the BBS file exists; -f replaces them");
  }
  // Cannot wrap below zero, because Totals::add() raises skipped_existing only together with
  // skipped. With 10 skipped and 7 of them existing, 3 are left for the second line.
  const std::uint64_t otherwise = totals.skipped - totals.skipped_existing;
  if (otherwise > 0 && !named) {
    lines.push_back(format_count(otherwise) +
                    " skipped: a link not followed, not a regular file, or a file named twice; "
                    "-v names them");
  }
  return lines;
}

std::string sequence_failures_line(const Totals& totals, std::string_view edition) {
  if (totals.failed_on_sequence == 0) return {};
  const std::string e = "-e " + std::string(edition);
  const std::string them = totals.failed_on_sequence == 1 ? "it" : "them";
  return format_count(totals.failed_on_sequence) + " failed on a sequence edition " +
         std::string(edition) + " stops on; " + e + " --lenient converts " + them +
         " with its bytes, no -e (the faithful rules) as the original shows " + them;
}

// Reason and sequence go through escape_field() as they do in the table, so a message and its row
// show them alike.
std::string message_line(const Input& input, const FileResult& result) {
  if (result.outcome == Outcome::converted) return {};
  std::string line = "ravlin: " + shown_name(input) + ": " +
                     std::string(outcome_name(result.outcome)) + ": " + escape_field(result.reason);
  if (!result.sequence.empty()) line += " (" + escape_field(result.sequence) + ")";
  return line;
}

// Inputs, console and table are not copied and must outlive the report, and so must the text
// behind settings.output_folder, which is only a view. A null table means that no rows are made.
RunReport::RunReport(const std::vector<Input>& inputs, const ReportSettings& settings,
                     Console& console, ReportTable* table)
    : inputs_(inputs), settings_(settings), console_(console), table_(table) {}

// Each job number from 0 up must come exactly once. A missing one holds back everything after it,
// and a repeated one would sit at the front of waiting_ and block the loop below.
void RunReport::add(std::size_t job, FileResult result) {
  if (job != next_) {
    waiting_.emplace(job, std::move(result));
    return;
  }
  emit(job, result);
  // The map is sorted, so only its front can be the next job. If 2 and 1 are waiting when 0
  // arrives, 0 is emitted, then 1 and 2, and next_ ends at 3; if only 2 is waiting, the loop stops
  // at once with next_ at 1.
  for (++next_; !waiting_.empty() && waiting_.begin()->first == next_; ++next_) {
    emit(next_, waiting_.begin()->second);
    waiting_.erase(waiting_.begin());
  }
}

void RunReport::emit(std::size_t job, const FileResult& result) {
  const Input& input = inputs_[job];
  totals_.add(result);
  if (result.outcome == Outcome::failed ||
      (result.outcome == Outcome::skipped && settings_.show_skipped)) {
    console_.line(message_line(input, result));
  }
  if (table_ == nullptr) return;
  // Stays empty for a folder, which has no BBS file. The row only views this string, which is
  // enough because add() copies the text into its buffer before it returns.
  std::string output;
  if (input.kind == InputKind::standard_input) {
    output = "-";
  } else if (input.kind != InputKind::folder) {
    output = output_path(input.path(), input.relative, settings_.output_folder);
  }
  table_->add({.input = input, .output = output, .result = result});
}

}  // namespace ravlin::frontend
