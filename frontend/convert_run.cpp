// One run of "convert": walk, settle what can be settled, convert the rest
// on the worker threads, and report in input order on the main thread,
// which also watches for the signals that stop the run.
#include "frontend/convert_run.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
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
// Inputs of this size and more start first, largest first, so that the
// run does not end waiting for one large file started late.
constexpr std::uint64_t early_size = std::uint64_t{256} * 1024;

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

void refuse_report_over_input(const ConvertOptions& options, const Collection& collection) {
  struct stat status {};
  if (options.report == "-" || ::stat(options.report.c_str(), &status) != 0) return;
  const FileIdentity report = identity_of(status);
  for (const Input& input : collection.inputs) {
    if (input.identity == report) {
      throw UsageError("the report " + options.report + " would replace the input " + input.path());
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
  Run(const ConvertOptions& options, const Collection& collection, ReportTable* table,
      Gallery* gallery)
      : options_(options),
        collection_(collection),
        profile_(profile_for(options)),
        settings_{.profile = &profile_,
                  .output_folder = options.output_folder,
                  .force = options.force,
                  .dry_run = options.dry_run,
                  .verify = options.verify,
                  .gallery = gallery},
        console_(!options.quiet && ::isatty(STDERR_FILENO) == 1),
        table_(table),
        report_(collection.inputs,
                {.output_folder = options.output_folder, .show_skipped = options.verbose}, console_,
                table) {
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
  std::vector<std::uint32_t> job_order() const;
  void convert_one(std::size_t worker, std::size_t job);
  void take_completions();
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
  Completions completions_;
  std::vector<Completions::Done> done_;
  std::uint64_t files_done_ = 0;
  std::uint64_t bytes_done_ = 0;
  std::uint64_t bytes_total_ = 0;
};

std::vector<std::uint32_t> Run::job_order() const {
  std::vector<std::uint32_t> early;
  std::vector<std::uint32_t> order;
  order.reserve(collection_.inputs.size());
  for (std::uint32_t job = 0; job < collection_.inputs.size(); ++job) {
    const bool large =
        collection_.inputs[job].size >= early_size && !collection_.settled.contains(job);
    (large ? early : order).push_back(job);
  }
  std::stable_sort(early.begin(), early.end(), [this](std::uint32_t a, std::uint32_t b) {
    return collection_.inputs[a].size > collection_.inputs[b].size;
  });
  order.insert(order.begin(), early.begin(), early.end());
  return order;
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

const Totals& Run::convert_all(Clock::time_point start) {
  const std::size_t jobs = collection_.inputs.size();
  if (jobs == 0) return report_.totals();
  const TerminationSignals signals;  // before the first worker starts
  const std::size_t workers = worker_count();
  temporaries_ = std::make_unique<TemporaryFiles>(workers);
  for (std::size_t worker = 0; worker < workers; ++worker) {
    conversions_.push_back(std::make_unique<FileConversion>(settings_, *temporaries_, worker));
  }
  JobPool pool(workers, job_order(),
               [this](std::size_t worker, std::size_t job) { convert_one(worker, job); });

  std::array<pollfd, 2> watched{{{signals.fd(), POLLIN, 0}, {completions_.fd(), POLLIN, 0}}};
  auto last_drawn = Clock::now();
  while (files_done_ < jobs) {
    const int ready = ::poll(watched.data(), watched.size(), progress_interval_ms);
    if (ready < 0 && errno != EINTR) break;
    if ((watched[0].revents & POLLIN) != 0) {
      if (const int signal = signals.take(); signal != 0) stop(signal);
    }
    if ((watched[1].revents & POLLIN) != 0) take_completions();
    if (Clock::now() - last_drawn >= std::chrono::milliseconds(progress_interval_ms)) {
      console_.progress({.files_done = files_done_,
                         .files_total = jobs,
                         .bytes_done = bytes_done_,
                         .bytes_total = bytes_total_,
                         .seconds = seconds_since(start)});
      last_drawn = Clock::now();
    }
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

// Writes the gallery's page; false when it or a picture failed, which has
// then been said.
bool finish_gallery(Gallery& gallery, const std::string& totals) {
  const std::string error = gallery.write_page(totals);
  if (!error.empty()) print_error(error);
  return error.empty();
}

// The -o folder, made when missing (standard input alone goes to standard
// output, and a dry run writes nothing, so neither makes one); false when it
// cannot be, which has then been said.
bool make_output_folder(const ConvertOptions& options) {
  if (options.output_folder.empty() || options.dry_run) return true;
  if (const int error = system::make_folders(options.output_folder); error != 0) {
    print_error(cant("create folder", options.output_folder, error));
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

  const bool filter_only = options.paths.size() == 1 && options.paths[0] == "-";
  if (!filter_only && !make_output_folder(options)) return exit_status::failed;
  const ExtensionSet extensions(options.extensions);
  Collection collection = collect_inputs(
      options.paths,
      {.extensions = &extensions, .skipped_folder = folder_identity(options.output_folder)});
  std::error_code no_folder;  // then relative names are compared as they are
  settle_shared_outputs(collection, options.output_folder,
                        std::filesystem::current_path(no_folder).string());

  std::optional<system::FileDescriptor> report_file;
  std::optional<ReportTable> table;
  if (!options.report.empty()) {
    refuse_report_over_input(options, collection);
    const int fd = options.report == "-"
                       ? STDOUT_FILENO
                       : ::open(options.report.c_str(),
                                O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
      print_error(cant("create", options.report, errno));
      return exit_status::failed;
    }
    if (fd != STDOUT_FILENO) report_file.emplace(fd);
    table.emplace(fd, rules_name(options), options.edition.empty() || options.lenient);
  }

  std::unique_ptr<Gallery> gallery;
  if (!start_gallery(options, gallery)) return exit_status::failed;

  Run run(options, collection, table ? &*table : nullptr, gallery.get());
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
      print_error(cant("write", options.report, error));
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
