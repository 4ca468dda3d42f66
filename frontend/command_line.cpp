/*
 * Parses the ravlin command line with CLI11 and runs the one subcommand it names. run_command_line
 * registers each subcommand with a closure, parses, and only then calls the closure of the
 * subcommand that was parsed. Help and version requests print to standard output and succeed.
 * Refusals from CLI11 and UsageErrors from a running subcommand both end in usage_error, so they
 * share one layout and one exit status.
 */
#include "frontend/command_line.hpp"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "frontend/convert_command.hpp"
#include "frontend/convert_run.hpp"
#include "frontend/help_formatter.hpp"
#include "frontend/render_command.hpp"
#include "frontend/text_format.hpp"
#include "frontend/usage_error.hpp"
#include "frontend/view_command.hpp"
#include "system/exit_status.hpp"
#include "system/file_io.hpp"

#ifndef RAVLIN_VERSION
#error "RAVLIN_VERSION is set by the build"
#endif

namespace ravlin::frontend {

namespace {

constexpr const char* program_name = "ravlin";

// A subcommand and what runs it once the command line is parsed.
struct Command {
  CLI::App* app;
  // Returns the exit status. It refers to locals of run_command_line, so it must be called before
  // that function returns.
  std::function<int()> run;
};

// "ravlin convert", or "ravlin" when no subcommand was reached.
std::string command_name(const CLI::App& app) {
  // CLI11 lists the subcommands met while parsing and keeps them when the parse throws, so a
  // refused "convert -x" is reported under "ravlin convert".
  const std::vector<CLI::App*> chosen = app.get_subcommands();
  return chosen.empty() ? std::string(program_name)
                        : std::string(program_name) + " " + chosen.back()->get_name();
}

// "convert, view, render and help".
std::string subcommand_list(const CLI::App& app) {
  // Given a filter, even an empty one, CLI11 returns the subcommands declared, not those parsed.
  const std::vector<const CLI::App*> commands = app.get_subcommands({});
  std::string list;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    if (i > 0) list += i + 1 == commands.size() ? " and " : ", ";
    list += commands[i]->get_name();
  }
  return list;
}

// The message of a command line CLI11 refused. An argument it could not
// place says more than what it then found missing: "convert -x" names the
// option, not the path that is required.
std::string refusal_text(const CLI::App& app, const CLI::ParseError& error) {
  const std::vector<CLI::App*> chosen = app.get_subcommands();
  const CLI::App& command = chosen.empty() ? app : *chosen.back();
  const std::vector<std::string> extra = command.remaining();
  if (extra.empty()) return error.what();
  if (extra.front().starts_with('-')) return "unknown option " + extra.front();
  if (&command == &app) {
    return "no subcommand " + extra.front() + "; the subcommands are " + subcommand_list(app);
  }
  return error.what();
}

int usage_error(const std::string& command, const std::string& message) {
  // Only the message is escaped, since it can quote words the user typed.
  system::write_all(STDERR_FILENO, command + ": " + escape_field(message) + "\nTry '" + command +
                                       " --help' for more information.\n");
  return system::exit_status::usage;
}

// "ravlin help [SUBCOMMAND]": the help of the program or of one subcommand.
Command add_help_command(CLI::App& app, std::string& topic) {
  CLI::App* help = app.add_subcommand("help", "Show the help of the program or of a subcommand");
  help->add_option("SUBCOMMAND", topic, "The subcommand")
      ->type_name("")
      ->check(CLI::Validator(
          [&app](const std::string& name) {
            // An empty string accepts the name; other text becomes the error. The subcommands are
            // looked up when the check runs, so the order of adding them does not matter.
            for (const CLI::App* command : app.get_subcommands({})) {
              if (command->get_name() == name) return std::string();
            }
            return "no subcommand " + name + "; the subcommands are " + subcommand_list(app);
          },
          "SUBCOMMAND"));
  return {help, [&app, &topic] {
            if (topic.empty()) {
              std::cout << app.help() << std::flush;
            } else {
              // get_subcommand throws on an unknown name, which the check above has already
              // refused. The prefix makes the name shown "ravlin convert" rather than "convert".
              std::cout << app.get_subcommand(topic)->help(program_name) << std::flush;
            }
            return system::exit_status::success;
          }};
}

}  // namespace

int run_command_line(int argc, const char* const* argv) {
  CLI::App app("Converts ANSI art and GBS screens into BBS files with Tarnel video codes.",
               program_name);
  app.set_version_flag("--version", std::string(program_name) + " " + RAVLIN_VERSION);
  app.require_subcommand(1);
  app.footer("Run 'ravlin help SUBCOMMAND' for the options of one.");
  // Before the subcommands are added, which take the formatter over.
  app.formatter(std::make_shared<HelpFormatter>());

  std::vector<Command> commands;
  // The closures hold references to the option structs, so they see the values parsed later, not
  // the defaults present now.
  ConvertOptions convert;
  CLI::App* convert_app = add_convert_command(app, convert);
  commands.push_back({convert_app, [&convert] { return run_convert(convert); }});
  ViewOptions view;
  CLI::App* view_app = add_view_command(app, view);
  commands.push_back({view_app, [&view] { return run_view(view); }});
  RenderOptions render;
  CLI::App* render_app = add_render_command(app, render);
  commands.push_back({render_app, [&render] { return run_render(render); }});
  std::string help_topic;
  commands.push_back(add_help_command(app, help_topic));

  // The help and version exceptions derive from ParseError, so their handlers must come first, or
  // --help would end as a usage error.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    // CLI11 passes this on to a subcommand already met, so "convert --help" shows the help of
    // convert.
    std::cout << app.help() << std::flush;
    return system::exit_status::success;
  } catch (const CLI::CallForAllHelp&) {
    std::cout << app.help("", CLI::AppFormatMode::All) << std::flush;
    return system::exit_status::success;
  } catch (const CLI::CallForVersion& version) {
    std::cout << version.what() << '\n' << std::flush;
    return system::exit_status::success;
  } catch (const CLI::ParseError& error) {
    return usage_error(command_name(app), refusal_text(app, error));
  }

  for (const Command& command : commands) {
    if (!command.app->parsed()) continue;
    // A UsageError gets the usage status and the --help hint; another exception is reported
    // without the hint and ends as failed.
    try {
      return command.run();
    } catch (const UsageError& error) {
      return usage_error(std::string(program_name) + " " + command.app->get_name(), error.what());
    } catch (const std::exception& error) {
      system::write_all(STDERR_FILENO, std::string(program_name) + ": " + error.what() + "\n");
      return system::exit_status::failed;
    }
  }
  return usage_error(program_name, "no subcommand given");
}

}  // namespace ravlin::frontend
