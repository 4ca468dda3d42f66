/*
 * Implements the render subcommand, which turns screens into PNG pictures on several threads.
 * run_render() collects the inputs and gives them to a RenderRun, whose job pool calls
 * render_one() for each. The Renderer draws, encodes and writes a picture, and the outcome goes
 * through the completions to the main thread. That thread alone writes the messages, in input
 * order, and acts on signals. Each input must yield exactly one completion, since the main loop
 * counts them to know when the run is over.
 */
#include "frontend/render_command.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "frontend/collection_walk.hpp"
#include "frontend/completions.hpp"
#include "frontend/convert_command.hpp"
#include "frontend/file_conversion.hpp"
#include "frontend/job_pool.hpp"
#include "frontend/output_naming.hpp"
#include "frontend/temporary_files.hpp"
#include "frontend/termination_signals.hpp"
#include "frontend/text_format.hpp"
#include "frontend/usage_error.hpp"
#include "screens/png_picture.hpp"
#include "system/exit_status.hpp"
#include "system/file_descriptor.hpp"
#include "system/file_io.hpp"
#include "system/folders.hpp"

namespace ravlin::frontend {

namespace {

constexpr std::string_view picture_extension = ".png";
constexpr std::string_view to_standard_output = "-";

constexpr const char* description =
    "Writes a PNG picture of each screen: its cells in the IBM VGA 8x16 "
    "glyphs, 640 pixels wide and 16 a row, in the 16 PC colours, the rows at "
    "the end that show nothing left out. A FILE ending in .ans or .gbs (any "
    "case) is an original, drawn as the ANSI terminal of --verify draws it; "
    "any other is a BBS file (--ansi, --bbs: every FILE as that). A folder is "
    "walked for originals. The picture of FILE is FILE.png beside it (-o DIR: "
    "under DIR, at its path below its folder argument; -o -: standard output, "
    "for one FILE); an existing picture is kept unless -f. - reads standard "
    "input and writes to standard output. Blink shows as the glyph in its "
    "colours; --ice shows it as a bright background, which an original's SAUCE "
    "record can also ask for.\nExample: ravlin render -o pictures MENU.GBS "
    "MENU.Bbs";

// What became of one file: nothing to say, or a line for standard error.
struct Rendered {
  bool failed = false;
  std::string message;
};

// The name is escaped here, but reason goes in as given, and the line feed is added here.
Rendered failure(std::string_view name, std::string_view reason) {
  std::string line = "ravlin render: " + escape_field(name) + ": ";
  line.append(reason).append("\n");
  return {.failed = true, .message = std::move(line)};
}

void check_arguments(const RenderOptions& options) {
  // Standard input can be read to its end only once, so a second "-" would find nothing.
  if (std::count(options.paths.begin(), options.paths.end(), "-") > 1) {
    throw UsageError("- (standard input) given more than once");
  }
  if (options.output_folder == to_standard_output && options.paths.size() != 1) {
    throw UsageError("-o - writes one picture: give one FILE");
  }
}

// Draws one file's picture and writes it, on any worker thread.
class Renderer {
 public:
  // One temporary slot and one read buffer a worker.
  Renderer(const RenderOptions& options, TemporaryFiles& temporaries, std::size_t workers)
      : options_(options), temporaries_(temporaries) {
    blocks_.reserve(workers);
    for (std::size_t worker = 0; worker < workers; ++worker) {
      // Each worker uses only the block at its own number, so the blocks need no lock. Their bytes
      // start uninitialised.
      blocks_.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(system::file_block));
    }
  }

  Rendered render(std::size_t worker, const Input& input);

 private:
  std::string picture_path(const Input& input) const {
    // The extension is added to the whole name, not put in place of the old one, so MENU.GBS and
    // MENU.Bbs in one folder get separate pictures, MENU.GBS.png and MENU.Bbs.png.
    if (options_.output_folder.empty()) return input.path() + std::string(picture_extension);
    return join_path(options_.output_folder, input.relative) + std::string(picture_extension);
  }
  Rendered write_picture(std::size_t worker, const std::string& name, const std::string& path,
                         const std::vector<std::uint8_t>& png);

  const RenderOptions& options_;
  TemporaryFiles& temporaries_;
  std::vector<std::unique_ptr<std::uint8_t[]>> blocks_;
};

Rendered Renderer::render(std::size_t worker, const Input& input) {
  const std::string path = input.path();
  const std::string name = input.kind == InputKind::standard_input ? "standard input" : path;
  DrawnScreen drawn;
  const ScreenKind kind = kind_of(path, options_.kind);
  if (const int error =
          draw_screen_file(path, kind, {blocks_[worker].get(), system::file_block}, drawn);
      error != 0) {
    return failure(name, std::strerror(error));
  }
  // Either the option or the file itself can turn on bright backgrounds; the option cannot turn
  // them off.
  const screens::ScreenPicture picture(
      drawn.screen, {.ice_colours = options_.ice || drawn.ice_colours, .rows = 0});
  // The picture is complete in memory before any output is opened or written, so a failure to draw
  // or encode leaves no partial output.
  const std::vector<std::uint8_t> png = screens::encode_png(picture);
  const bool to_output =
      input.kind == InputKind::standard_input || options_.output_folder == to_standard_output;
  Rendered rendered;
  if (to_output) {
    if (const int error = system::write_all(STDOUT_FILENO, png.data(), png.size()); error != 0) {
      return failure(name, cant("write", "standard output", error));
    }
  } else {
    rendered = write_picture(worker, name, picture_path(input), png);
  }
  // Too many rows is a note and not a failure: the picture is still written, failed stays as it
  // was, and the note follows any message from write_picture().
  if (drawn.screen.overflowed()) {
    rendered.message += "ravlin render: " + escape_field(name) + ": more than " +
                        format_count(screens::Screen::max_rows) + " rows; the rest is not drawn\n";
  }
  return rendered;
}

// Written under a temporary name and renamed when complete, so that no
// half picture ever stands under its name.
Rendered Renderer::write_picture(std::size_t worker, const std::string& name,
                                 const std::string& path, const std::vector<std::uint8_t>& png) {
  struct stat existing {};
  // lstat does not follow links, so even a link that leads nowhere counts as existing and is kept.
  if (!options_.force && ::lstat(path.c_str(), &existing) == 0) {
    return {.failed = false,
            .message = "ravlin render: " + escape_field(name) + ": skipped: " + escape_field(path) +
                       " exists\n"};
  }
  const std::string folder_name(folder_of(path));
  // Called again after the folder has been made. A path without a slash has an empty folder part,
  // which stands for the current folder.
  const auto open_folder = [&folder_name] {
    return system::FileDescriptor(::open(folder_name.empty() ? "." : folder_name.c_str(),
                                         O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  };
  system::FileDescriptor folder = open_folder();
  // Only a missing folder is made; any other error, such as a denied permission, is left for the
  // check on target below.
  if (!folder.is_open() && errno == ENOENT) {
    if (const int error = system::make_folders(folder_name); error != 0) {
      return failure(name, cant("create folder", folder_of(path), error));
    }
    folder = open_folder();
  }
  // A folder that did not open gives -1 here, so that failure and a failed create end in the same
  // check.
  system::FileDescriptor target(
      folder.is_open() ? temporaries_.create(worker, folder.get(), file_name_of(path)) : -1);
  if (!target.is_open()) return failure(name, cant("create", path, errno));
  int error = system::write_all(target.get(), png.data(), png.size());
  // Some file systems report a failed write only at close, so the file counts as written only once
  // close succeeds too. An earlier write error is kept, as it came first.
  if (const int close_error = target.close(); error == 0) error = close_error;
  if (error != 0) {
    // Gives up the temporary, so that the incomplete picture is not renamed and the worker's slot
    // can serve its next file.
    temporaries_.discard(worker);
    return failure(name, cant("write", path, error));
  }
  int removal_error = 0;
  // Without force, the name may have been taken since the lstat above; that is told as a skip,
  // like a picture found at the start.
  switch (temporaries_.commit(worker, file_name_of(path), options_.force, error, removal_error)) {
    case Commit::done: return {};
    case Commit::exists:
      return {.failed = false,
              .message = "ravlin render: " + escape_field(name) +
                         ": skipped: " + escape_field(path) + " exists\n"};
    case Commit::failed: break;
  }
  return failure(name, cant("create", path, error));
}

// A file the walk already knows the end of: a folder it could not read, a
// link it did not follow.
Rendered settled_result(const Input& input, const FileResult& result) {
  // Only a failed outcome counts against the exit status; any other one is told as skipped, with
  // the reason the walk gave.
  if (result.outcome == Outcome::failed) return failure(input.path(), result.reason);
  return {.failed = false,
          .message = "ravlin render: " + escape_field(input.path()) +
                     ": skipped: " + escape_field(result.reason) + "\n"};
}

// One run of render: the pictures drawn on the worker threads, their
// messages written in input order by the main thread, which also watches
// for the signals that stop the run.
class RenderRun {
 public:
  RenderRun(const RenderOptions& options, const Collection& collection, std::size_t workers)
      : collection_(collection),
        workers_(workers),
        temporaries_(workers),
        renderer_(options, temporaries_, workers),
        completions_(collection.inputs.size(), 1),  // each message told at once
        waiting_(collection.inputs.size()) {}

  // Returns the exit status once every file is told.
  int render_all(const TerminationSignals& signals);

 private:
  void render_one(std::size_t worker, std::size_t job);
  // Takes the files done and writes the messages that are next in order.
  void take_completions();
  // Waits up to timeout_ms for a signal or files done and takes them;
  // false when waiting failed.
  bool watch(const TerminationSignals& signals, int timeout_ms);
  [[noreturn]] void stop(int signal);

  // Held by reference, so the collection must outlive the run.
  const Collection& collection_;
  const std::size_t workers_;
  TemporaryFiles temporaries_;
  Renderer renderer_;
  Completions<Rendered> completions_;
  std::vector<Completions<Rendered>::Done> done_;
  std::vector<std::optional<Rendered>> waiting_;  // done, but an earlier file is not
  std::size_t next_ = 0;                          // the first file not yet told
  int status_ = system::exit_status::success;
};

// Runs on a worker thread, or on the main thread when the pool has none. It touches no message
// state itself: the result is handed over through completions_.
void RenderRun::render_one(std::size_t worker, std::size_t job) {
  const Input& input = collection_.inputs[job];
  const auto settled = collection_.settled.find(job);
  Rendered rendered;
  // An exception that left a thread's function would end the whole process. Caught here, it fails
  // this one file, and the completion below is still added; without it the main loop would wait
  // for a file that is never told.
  try {
    rendered = settled != collection_.settled.end() ? settled_result(input, settled->second)
                                                    : renderer_.render(worker, input);
  } catch (const std::exception& error) {
    // The exception may have come between creating and committing the temporary, so the slot is
    // cleared for the next file.
    temporaries_.discard(worker);
    rendered = failure(input.path(), error.what());
  }
  completions_.add(job, std::move(rendered));
}

// Only the main thread calls this, so waiting_, next_ and status_ need no lock.
void RenderRun::take_completions() {
  completions_.take(done_);
  for (auto& [job, rendered] : done_) waiting_[job] = std::move(rendered);
  std::string messages;
  // Stops at the first file not done: if files 0 and 2 are done, only 0 is told, and 2 waits until
  // 1 is in.
  for (; next_ < waiting_.size() && waiting_[next_]; ++next_) {
    if (waiting_[next_]->failed) status_ = system::exit_status::failed;
    messages += waiting_[next_]->message;
    waiting_[next_].reset();
  }
  // The messages of one round go out in a single write.
  if (!messages.empty()) system::write_all(STDERR_FILENO, messages);
}

bool RenderRun::watch(const TerminationSignals& signals, int timeout_ms) {
  const TerminationSignals::Wakening woke = signals.wait_with(completions_.fd(), timeout_ms);
  if (woke.failed) return false;
  // The files done before the signal are told.
  if (woke.ready) take_completions();
  // stop() does not return, so true means that the run goes on.
  if (woke.signal != 0) stop(woke.signal);
  return true;
}

// The pictures already renamed into place stay; those being written go.
void RenderRun::stop(int signal) {
  // _exit runs no destructors, so the pool is not joined; joining would first let the workers draw
  // all the files that are left. This is why the temporaries are removed by hand beforehand.
  temporaries_.remove_all();
  ::_exit(system::exit_status::after_signal(signal));
}

int RenderRun::render_all(const TerminationSignals& signals) {
  const std::size_t count = collection_.inputs.size();
  std::vector<std::uint32_t> order(count);
  // Jobs are started in input order, so that finished files seldom wait long for an earlier one to
  // be told.
  for (std::uint32_t job = 0; job < count; ++job) order[job] = job;
  // The pool is local, so its threads are joined before the members they use are destroyed, even
  // if an exception leaves this method.
  JobPool pool(workers_, std::move(order),
               [this](std::size_t worker, std::size_t job) { render_one(worker, job); });
  // With no thread to be had, this one draws, and watches between files.
  if (pool.started() == 0) {
    while (pool.work_one(0)) watch(signals, 0);
  }
  // If watching fails, the loop ends early but no file is lost: wait() lets the workers finish,
  // and the last take_completions() tells the rest.
  while (next_ < count) {
    if (!watch(signals, -1)) break;
  }
  pool.wait();
  take_completions();
  return status_;
}

}  // namespace

CLI::App* add_render_command(CLI::App& app, RenderOptions& options) {
  CLI::App* render = app.add_subcommand("render", "Write PNG pictures of screens");
  render->footer(description);
  // Set before the options are added, because the help text of --jobs quotes this value as the
  // default.
  options.jobs = available_processors();
  // CLI11 stores the parsed values through these references, so options must outlive the parsing.
  render
      ->add_option("FILE", options.paths,
                   "Originals, BBS files and folders of originals; - is standard input")
      ->required()
      ->type_name("");
  render
      ->add_option("-o,--output", options.output_folder,
                   "Write the pictures under DIR (made as needed), or - for standard output")
      ->type_name("DIR");
  add_kind_flags(*render, options.kind);
  render->add_flag("--ice", options.ice,
                   "Show blink as a bright background (iCE colours), as art drawn for it expects");
  render->add_flag("-f,--force", options.force, "Replace existing pictures");
  render
      ->add_option("-j,--jobs", options.jobs,
                   "Files drawn at once (default: the processors available, " +
                       std::to_string(options.jobs) + ")")
      ->type_name("N")
      ->check(CLI::Range(std::size_t{1}, std::size_t{1024}));
  return render;
}

int run_render(const RenderOptions& options) {
  // Wrong arguments throw before any folder is walked or picture written.
  check_arguments(options);
  ignore_write_signals();
  const ExtensionSet originals({"ans", "gbs"});
  const Collection collection =
      collect_inputs(options.paths, {.extensions = &originals, .skipped_folder = std::nullopt});
  // No more workers than files, but at least one: 8 jobs for 3 files give 3 workers, and an empty
  // collection gives 1, which finds nothing to do.
  const std::size_t workers =
      std::max<std::size_t>(1, std::min(options.jobs, collection.inputs.size()));
  const TerminationSignals signals;  // before the first worker starts
  RenderRun run(options, collection, workers);
  return run.render_all(signals);
}

}  // namespace ravlin::frontend
