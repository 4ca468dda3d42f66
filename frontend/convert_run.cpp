// One run of "convert": walk, settle what can be settled, convert the rest
// on the worker threads, and report in input order on the main thread,
// which also watches for the signals that stop the run.
#include "frontend/convert_run.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "editions/profiles.hpp"
#include "frontend/collection_walk.hpp"
#include "frontend/completions.hpp"
#include "frontend/console.hpp"
#include "frontend/extension_set.hpp"
#include "frontend/file_conversion.hpp"
#include "frontend/file_result.hpp"
#include "frontend/gallery.hpp"
#include "frontend/job_pool.hpp"
#include "frontend/output_naming.hpp"
#include "frontend/run_report.hpp"
#include "frontend/shared_outputs.hpp"
#include "frontend/temporary_files.hpp"
#include "frontend/termination_signals.hpp"
#include "frontend/text_format.hpp"
#include "frontend/usage_error.hpp"
#include "system/exit_status.hpp"
#include "system/file_descriptor.hpp"
#include "system/file_io.hpp"
#include "system/folders.hpp"

namespace ravlin::frontend {

namespace {

using Clock = std::chrono::steady_clock;

namespace exit_status = system::exit_status;

constexpr int progress_interval_ms = 100;
// The files done that wake the main thread before its progress interval
// is up, so that what waits for it to be told stays small.
constexpr std::size_t results_a_wake = 64;
// Inputs of this size and more start first, largest first, so that the
// run does not end waiting for one large file started late. One worker
// takes the inputs in their order, which keeps it in one folder as long as
// the inputs are.
constexpr std::uint64_t early_size = std::uint64_t{256} * 1024;

// The jobs in the order they start, cut into batches of inputs in one
// folder, each done by one worker: workers that share a folder take turns
// at its lock for every file they create and rename there.
struct JobList {
  std::vector<std::uint32_t> order;
  std::vector<std::uint32_t> batch_ends;
};

// A batch holds at most largest_batch inputs, and few enough for every
// worker to get batches_a_worker of them, so that the last batches of a
// run are small enough to be shared out.
constexpr std::size_t largest_batch = 32;
constexpr std::size_t batches_a_worker = 4;

bool same_folder(const Input& a, const Input& b) {
  return *a.folder == *b.folder && folder_of(a.relative) == folder_of(b.relative);
}

// Appends jobs to list in batches of inputs in one folder, at most cap each.
void append_batches(const std::vector<Input>& inputs, const std::vector<std::uint32_t>& jobs,
                    std::size_t cap, JobList& list) {
  std::size_t batch_start = 0;
  for (std::size_t at = 0; at < jobs.size(); ++at) {
    list.order.push_back(jobs[at]);
    const bool last = at + 1 == jobs.size();
    if (last || at + 1 - batch_start == cap ||
        !same_folder(inputs[jobs[at]], inputs[jobs[at + 1]])) {
      list.batch_ends.push_back(static_cast<std::uint32_t>(list.order.size()));
      batch_start = at + 1;
    }
  }
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A failure of the whole run, on one line of standard error.
void print_error(const std::string& message) {
  system::write_all(STDERR_FILENO, "ravlin: " + escape_field(message) + "\n");
}

void check_arguments(const ConvertOptions& options) {
  const auto dashes = std::count(options.paths.begin(), options.paths.end(), "-");
  if (dashes > 1) throw UsageError("- (standard input) given more than once");
  if (options.lenient && options.edition.empty()) {
    throw UsageError(
        "--lenient needs -e 1.2 or -e 1.1; the faithful rules, without -e, convert "
        "what real art holds");
  }
  if (dashes == 1 && options.report == "-") {
    throw UsageError("--report - and the input - both want standard output");
  }
}

// The output folder's identity, so that the walk leaves it out; nothing
// when it does not exist (yet).
std::optional<FileIdentity> folder_identity(const std::string& folder) {
  struct stat status {};
  if (folder.empty() || ::stat(folder.c_str(), &status) != 0) return std::nullopt;
  return identity_of(status);
}

// The report as messages name it.
std::string report_name(const ConvertOptions& options) {
  return options.report == "-" ? std::string("standard output") : options.report;
}

// A path with links resolved as far as it exists, for comparing names of
// files that may not exist yet.
std::string resolved(const std::string& path) {
  std::error_code error;
  const std::filesystem::path full = std::filesystem::weakly_canonical(path, error);
  return error ? std::filesystem::path(path).lexically_normal().string() : full.string();
}

// The report must not replace what the run reads or writes: an input,
// standard input's file, or a BBS file the run writes.
void refuse_report_over_run_files(const ConvertOptions& options, const Collection& collection) {
  if (options.report == "-") return;
  struct stat status {};
  if (::stat(options.report.c_str(), &status) == 0) {
    const FileIdentity report = identity_of(status);
    for (const Input& input : collection.inputs) {
      if (input.identity == report) {
        throw UsageError("the report " + options.report + " would replace the input " +
                         input.path());
      }
    }
    struct stat standard_input {};
    const bool reads_standard_input =
        std::find(options.paths.begin(), options.paths.end(), "-") != options.paths.end();
    if (reads_standard_input && ::fstat(STDIN_FILENO, &standard_input) == 0 &&
        identity_of(standard_input) == report) {
      throw UsageError("the report " + options.report + " would replace standard input");
    }
  }
  // Names first, so that only BBS files named as the report is are resolved.
  const std::string_view report_name = file_name_of(options.report);
  std::string report_path;
  for (std::size_t index = 0; index < collection.inputs.size(); ++index) {
    const Input& input = collection.inputs[index];
    if (input.kind == InputKind::standard_input || input.kind == InputKind::folder ||
        collection.settled.contains(index)) {
      continue;
    }
    const std::string output = output_path(input.path(), input.relative, options.output_folder);
    if (file_name_of(output) != report_name) continue;
    if (report_path.empty()) report_path = resolved(options.report);
    if (resolved(output) == report_path) {
      throw UsageError("the report " + options.report + " would be replaced by the BBS file of " +
                       input.path());
    }
  }
}

// The rules asked for: the faithful ones, or an edition's, lenient or not.
converter::EditionProfile profile_for(const ConvertOptions& options) {
  if (options.edition.empty()) return converter::faithful(editions::edition_1_2);
  const converter::EditionProfile& edition =
      options.edition == "1.1" ? editions::edition_1_1 : editions::edition_1_2;
  return options.lenient ? converter::lenient(edition) : edition;
}

// The rules in words, for the report and the summary.
std::string rules_name(const ConvertOptions& options) {
  if (options.edition.empty()) return "faithful rules";
  return "edition " + options.edition + (options.lenient ? " lenient rules" : " rules");
}

class Run {
 public:
  Run(const ConvertOptions& options, const Collection& collection, int output_root,
      ReportTable* table, Gallery* gallery)
      : options_(options),
        collection_(collection),
        profile_(profile_for(options)),
        settings_{.profile = &profile_,
                  .output_folder = options.output_folder,
                  .output_root = output_root,
                  .force = options.force,
                  .dry_run = options.dry_run,
                  .verify = options.verify,
                  .gallery = gallery},
        console_(!options.quiet && ::isatty(STDERR_FILENO) == 1),
        table_(table),
        report_(collection.inputs,
                {.output_folder = options.output_folder, .show_skipped = options.verbose}, console_,
                table),
        completions_(collection.inputs.size(), results_a_wake) {
    for (std::size_t job = 0; job < collection.inputs.size(); ++job) {
      if (!collection.settled.contains(job)) bytes_total_ += collection.inputs[job].size;
    }
  }

  // Returns the totals once every input is reported.
  const Totals& convert_all(Clock::time_point start);

 private:
  std::size_t worker_count() const {
    const std::size_t to_convert = collection_.inputs.size() - collection_.settled.size();
    return std::max<std::size_t>(1, std::min(options_.jobs, to_convert));
  }
  JobList job_list() const;
  void convert_one(std::size_t worker, std::size_t job);
  void take_completions();
  // Waits up to timeout_ms for a signal or files done, takes the files
  // done by then and draws the progress line; false when waiting failed.
  bool watch(const TerminationSignals& signals, Clock::time_point start, int timeout_ms);
  [[noreturn]] void stop(int signal);

  const ConvertOptions& options_;
  const Collection& collection_;
  const converter::EditionProfile profile_;
  const ConversionSettings settings_;
  Console console_;
  ReportTable* table_;
  RunReport report_;
  std::unique_ptr<TemporaryFiles> temporaries_;
  std::vector<std::unique_ptr<FileConversion>> conversions_;
  Completions<FileResult> completions_;
  std::vector<Completions<FileResult>::Done> done_;
  std::uint64_t files_done_ = 0;
  std::uint64_t bytes_done_ = 0;
  std::uint64_t bytes_total_ = 0;
  Clock::time_point last_drawn_ = Clock::now();
};

JobList Run::job_list() const {
  const bool one_worker = worker_count() == 1;
  std::vector<std::uint32_t> early;
  std::vector<std::uint32_t> rest;
  rest.reserve(collection_.inputs.size());
  for (std::uint32_t job = 0; job < collection_.inputs.size(); ++job) {
    const bool large = !one_worker && collection_.inputs[job].size >= early_size &&
                       !collection_.settled.contains(job);
    (large ? early : rest).push_back(job);
  }
  std::stable_sort(early.begin(), early.end(), [this](std::uint32_t a, std::uint32_t b) {
    return collection_.inputs[a].size > collection_.inputs[b].size;
  });
  JobList list;
  append_batches(collection_.inputs, early, 1, list);  // each large input a batch of its own
  const std::size_t batch_cap = std::clamp<std::size_t>(
      collection_.inputs.size() / (worker_count() * batches_a_worker), 1, largest_batch);
  append_batches(collection_.inputs, rest, batch_cap, list);
  return list;
}

void Run::convert_one(std::size_t worker, std::size_t job) {
  const auto settled = collection_.settled.find(job);
  if (settled != collection_.settled.end()) {
    completions_.add(job, settled->second);
    return;
  }
  FileResult result;
  try {
    result = conversions_[worker]->convert(collection_.inputs[job], job);
  } catch (const std::exception& error) {
    temporaries_->discard(worker);
    result = failed(std::string("internal error: ") + error.what());
  }
  completions_.add(job, std::move(result));
}

void Run::take_completions() {
  completions_.take(done_);
  for (auto& [job, result] : done_) {
    ++files_done_;
    bytes_done_ += result.input_bytes;
    report_.add(job, std::move(result));
  }
}

void Run::stop(int signal) {
  temporaries_->remove_all();
  console_.erase_progress();
  if (table_ != nullptr) table_->flush();
  ::_exit(exit_status::after_signal(signal));
}

bool Run::watch(const TerminationSignals& signals, Clock::time_point start, int timeout_ms) {
  const TerminationSignals::Wakening woke = signals.wait_with(completions_.fd(), timeout_ms);
  if (woke.failed) return false;
  // The files done before the signal are told.
  take_completions();
  if (woke.signal != 0) stop(woke.signal);
  if (Clock::now() - last_drawn_ >= std::chrono::milliseconds(progress_interval_ms)) {
    console_.progress({.files_done = files_done_,
                       .files_total = collection_.inputs.size(),
                       .bytes_done = bytes_done_,
                       .bytes_total = bytes_total_,
                       .seconds = seconds_since(start)});
    last_drawn_ = Clock::now();
  }
  return true;
}

const Totals& Run::convert_all(Clock::time_point start) {
  const std::size_t jobs = collection_.inputs.size();
  if (jobs == 0) return report_.totals();
  const TerminationSignals signals;  // before the first worker starts
  const std::size_t workers = worker_count();
  temporaries_ = std::make_unique<TemporaryFiles>(workers);
  for (std::size_t worker = 0; worker < workers; ++worker) {
    conversions_.push_back(std::make_unique<FileConversion>(settings_, *temporaries_, worker));
  }
  JobList jobs_to_do = job_list();
  JobPool pool(workers, std::move(jobs_to_do.order), std::move(jobs_to_do.batch_ends),
               [this](std::size_t worker, std::size_t job) { convert_one(worker, job); });
  // With no thread to be had, this one converts, and watches between files.
  if (pool.started() == 0) {
    while (pool.work_one(0)) watch(signals, start, 0);
  }
  while (files_done_ < jobs) {
    if (!watch(signals, start, progress_interval_ms)) break;
  }
  pool.wait();
  console_.erase_progress();
  return report_.totals();
}

// The --gallery folder, made when missing; false when it cannot be, which
// has then been said.
bool start_gallery(const ConvertOptions& options, std::unique_ptr<Gallery>& gallery) {
  if (options.gallery.empty()) return true;
  if (const int error = system::make_folders(options.gallery); error != 0) {
    print_error(cant("create folder", options.gallery, error));
    return false;
  }
  gallery = std::make_unique<Gallery>(options.gallery, options.gallery_all);
  return true;
}

// The --report table, when asked for; false when its file cannot be
// created, which has then been said.
bool open_report(const ConvertOptions& options, std::optional<system::FileDescriptor>& report_file,
                 std::optional<ReportTable>& table) {
  if (options.report.empty()) return true;
  const int fd = options.report == "-"
                     ? STDOUT_FILENO
                     : ::open(options.report.c_str(),
                              O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) {
    print_error(cant("create", options.report, errno));
    return false;
  }
  if (fd != STDOUT_FILENO) report_file.emplace(fd);
  table.emplace(fd, rules_name(options), options.edition.empty() || options.lenient);
  return true;
}

// Writes the gallery's page; false when it or a picture failed, which has
// then been said.
bool finish_gallery(Gallery& gallery, const std::string& totals) {
  const std::string error = gallery.write_page(totals);
  if (!error.empty()) print_error(error);
  return error.empty();
}

// The -o folder, made when missing and held open for the run, so that
// the BBS files go into it whatever is put in its place meanwhile; a dry
// run, and standard input alone (which goes to standard output), leave one
// that does not exist as it is. False when it cannot be, which has then
// been said.
bool open_output_folder(const ConvertOptions& options, bool filter_only,
                        system::FileDescriptor& folder) {
  if (options.output_folder.empty() || filter_only) return true;
  if (!options.dry_run) {
    if (const int error = system::make_folders(options.output_folder); error != 0) {
      print_error(cant("create folder", options.output_folder, error));
      return false;
    }
  }
  folder = system::FileDescriptor(
      ::open(options.output_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.is_open() && !(options.dry_run && errno == ENOENT)) {
    print_error(cant("open folder", options.output_folder, errno));
    return false;
  }
  return true;
}

// The summary line on standard error, and the lines that say why files
// were skipped or failed and what would change that.
void write_summary(const std::string& line, const Totals& totals, const ConvertOptions& options) {
  std::string summary = line + "\n";
  for (const std::string& skipped : skipped_lines(totals, options.verbose)) {
    summary += skipped + "\n";
  }
  if (const std::string failed = sequence_failures_line(totals, options.edition); !failed.empty()) {
    summary += failed + "\n";
  }
  system::write_all(STDERR_FILENO, summary);
}

}  // namespace

int run_convert(const ConvertOptions& options) {
  const Clock::time_point start = Clock::now();
  check_arguments(options);
  ignore_write_signals();

  // An output folder made after the walk cannot be inside what it walked.
  const bool filter_only = options.paths.size() == 1 && options.paths[0] == "-";
  const ExtensionSet extensions(options.extensions);
  Collection collection = collect_inputs(
      options.paths,
      {.extensions = &extensions, .skipped_folder = folder_identity(options.output_folder)});
  settle_shared_outputs(collection, options.output_folder);
  if (!options.report.empty()) refuse_report_over_run_files(options, collection);

  system::FileDescriptor output_root;
  if (!open_output_folder(options, filter_only, output_root)) return exit_status::failed;

  std::optional<system::FileDescriptor> report_file;
  std::optional<ReportTable> table;
  if (!open_report(options, report_file, table)) return exit_status::failed;

  std::unique_ptr<Gallery> gallery;
  if (!start_gallery(options, gallery)) return exit_status::failed;

  Run run(options, collection, output_root.get(), table ? &*table : nullptr, gallery.get());
  const Totals& totals = run.convert_all(start);
  int status = totals.failed > 0 ? exit_status::failed : exit_status::success;
  const std::string rules = rules_name(options);
  const RunKind kind{.dry_run = options.dry_run,
                     .counts_dropped = options.edition.empty() || options.lenient,
                     .verify = options.verify,
                     .rules = rules};
  if (gallery && !finish_gallery(*gallery, summary_line(totals, seconds_since(start), kind))) {
    status = exit_status::failed;
  }
  if (table) {
    int error = table->flush();
    if (report_file && error == 0) error = report_file->close();
    if (error != 0) {
      print_error(cant("write", report_name(options), error));
      status = exit_status::failed;
    }
  }
  // A filter of standard input alone says nothing more than its status.
  if (!options.quiet && !filter_only) {
    write_summary(summary_line(totals, seconds_since(start), kind), totals, options);
  }
  return status;
}

}  // namespace ravlin::frontend
