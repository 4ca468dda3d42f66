/*
 * Declares the options of the convert subcommand and binds each to a field of ConvertOptions,
 * which parsing then fills. The small functions before it are validators in CLI11's form: an empty
 * string accepts the value, and other text is the error shown to the user. They judge one value at
 * a time; rules between two options are set with needs and excludes, or left to check_arguments
 * when the run starts.
 */
#include "frontend/convert_command.hpp"

#include <sched.h>
#include <sys/stat.h>

#include <CLI/CLI.hpp>
#include <string>

namespace ravlin::frontend {

namespace {

constexpr std::size_t most_jobs = 1024;

std::string not_a_folder(const std::string& path) {
  struct stat status {};
  if (path.empty()) return "the output folder's name is empty";
  // A path that does not exist passes, since the run makes the folder later; only something that
  // exists and is not a folder is refused.
  if (::stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode)) {
    return path + " is not a folder";
  }
  return {};
}

std::string bad_extension(const std::string& extension) {
  if (extension.empty() || extension == ".") return "an empty extension";
  if (extension.find('/') != std::string::npos) return "an extension with a slash: " + extension;
  return {};
}

// The text must match exactly, so 1.20 is refused. Without -e the field stays empty, which selects
// the faithful rules.
std::string not_an_edition(const std::string& edition) {
  return edition == "1.2" || edition == "1.1" ? std::string()
                                              : "no edition " + edition + " (1.2 or 1.1)";
}

std::string not_a_job_count(const std::string& text) {
  std::size_t jobs = 0;
  // Uses CLI11's own conversion, so that the check reads the number as the parse does. 1 and 1024
  // pass; 0, 1025 and words are refused.
  if (!CLI::detail::lexical_cast(text, jobs) || jobs < 1 || jobs > most_jobs) {
    return "not a number of jobs from 1 to " + std::to_string(most_jobs) + ": " + text;
  }
  return {};
}

constexpr const char* description =
    "Converts ANSI art and GBS screens into BBS files, many at once. A folder "
    "is walked for files ending in .ans or .gbs (any case); a file named is "
    "always converted. Each BBS file is written beside its input (or under -o "
    "DIR) with the last extension replaced by .Bbs. Originals are never "
    "changed, and an existing BBS file is kept unless -f is given. - converts "
    "standard input to standard output.\nExample: ravlin convert -o bbs "
    "--verify --gallery check art/  (then open check/index.html in a browser)";

}  // namespace

// Counts the processors in the affinity mask, not those of the machine: a process bound to 4 of 16
// gets 4. When the mask cannot be read, 1 keeps the job count usable.
std::size_t available_processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<std::size_t>(count);
  }
  return 1;
}

// The options are bound by reference, so options must outlive the parsing of app. The subcommand
// returned belongs to app and must not be deleted.
CLI::App* add_convert_command(CLI::App& app, ConvertOptions& options) {
  CLI::App* convert = app.add_subcommand("convert", "Convert files and folders of screens");
  convert->footer(description);
  // Set before -j is declared, because its help text quotes the number; it stays the job count
  // when -j is not given.
  options.jobs = available_processors();
  convert->add_option("PATH", options.paths, "Files and folders to convert; - is standard input")
      ->required()
      ->type_name("");
  convert
      ->add_option("-o,--output", options.output_folder,
                   "Write the BBS files under DIR, at each input's path below its folder "
                   "argument, making folders as needed")
      ->type_name("DIR")
      ->check(CLI::Validator(not_a_folder, ""));
  convert
      ->add_option("-e,--edition", options.edition,
                   "Write the edition's BBS bytes, stopping on what it cannot convert "
                   "(default: the faithful rules, which write what the original shows)")
      ->type_name("1.2|1.1")
      ->check(CLI::Validator(not_an_edition, ""));
  convert
      ->add_option("-j,--jobs", options.jobs,
                   "Files converted at once (default: the processors available, " +
                       std::to_string(options.jobs) + ")")
      ->type_name("N")
      ->check(CLI::Validator(not_a_job_count, ""));
  convert->add_flag("-f,--force", options.force, "Replace existing BBS files");
  convert->add_flag("-n,--dry-run", options.dry_run,
                    "Convert in memory and write nothing: report what a run would do");
  // The list is split at the commas before the check, so each extension is judged alone. A list
  // given replaces ans and gbs instead of adding to them.
  convert
      ->add_option("--ext", options.extensions,
                   "Extensions taken from folders, ignoring case (default: ans,gbs)")
      ->type_name("LIST")
      ->delimiter(',')
      ->check(CLI::Validator(bad_extension, ""));
  // A lone - passes here; check_arguments refuses it when standard input is converted too, as both
  // would write to standard output.
  convert
      ->add_option("--report", options.report,
                   "Write a tab-separated table of every file to FILE (- for standard output)")
      ->type_name("FILE")
      ->check(CLI::Validator(
          [](const std::string& name) {
            return name.empty() ? std::string("the report's name is empty") : std::string();
          },
          ""));
  // Kept so that --verbose can exclude it: giving both is a usage error, whichever comes first.
  CLI::Option* quiet = convert->add_flag("-q,--quiet", options.quiet,
                                         "No progress line and no summary: only failures");
  convert->add_flag("-v,--verbose", options.verbose, "Name each file skipped, and why")
      ->excludes(quiet);
  // The need for -e is not declared here: check_arguments tests it, with a message that points to
  // the faithful rules.
  convert->add_flag("--lenient", options.lenient,
                    "With -e: the edition's bytes for what it translates, and what real art "
                    "holds beyond that dropped and counted: sequences cut by a read go on, "
                    "a SAUCE record at the end is left out");
  CLI::Option* verify =
      convert->add_flag("--verify", options.verify,
                        "Draw each input as an ANSI terminal does and its BBS file as a BBS "
                        "terminal does, and report where the two screens differ");
  // The needs form a chain: --gallery-all requires --gallery, which requires --verify, so
  // --gallery-all with --verify alone is still refused.
  CLI::Option* gallery =
      convert
          ->add_option("--gallery", options.gallery,
                       "With --verify: write DIR/index.html, the pictures of each file whose "
                       "screens differ side by side, the differing cells outlined")
          ->type_name("DIR")
          ->check(CLI::Validator(not_a_folder, ""))
          ->needs(verify);
  convert->add_flag("--gallery-all", options.gallery_all, "Show every file in the gallery")
      ->needs(gallery);
  return convert;
}

}  // namespace ravlin::frontend
