#pragma once
// A subcommand of the platterwick command (export, import, find, print, check). Each is
// written in a file of its own, cli/<name>_command.cpp, and named in the table of main.cpp.

#include <CLI/CLI.hpp>
#include <functional>
#include <string>

#include "host/settings.hpp"

namespace pwk::cli {

// The options of the command itself, which every subcommand shares. They are read
// before or after the subcommand's name: "--drive D export" and "export --drive D".
struct CommonOptions {
  char drive = 0;  // 'C' or 'D' from --drive; 0 when not given
  // The settings, read from the environment once by main, and the message for a bad one
  // (empty when none is bad), which a subcommand tells before it runs.
  host::Settings settings;
  std::string settings_error;
};

// The body of a subcommand, run once the whole command line has been read. It returns
// the exit status: 0 done, 1 for a result such as "nothing found", 2 for bad input, 3 for
// a data file or the output that could not be read or written.
using SubcommandRun = std::function<int()>;

// Adds the subcommand's options and positionals to `command`, which is already named
// and described, and returns its body. `common` is filled in before the body runs.
using SubcommandSetup = SubcommandRun (*)(CLI::App& command, const CommonOptions& common);

struct Subcommand {
  const char* name;         // "export"
  const char* description;  // one line, shown by platterwick --help
  SubcommandSetup setup;
};

}  // namespace pwk::cli
