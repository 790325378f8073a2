#pragma once
// The platterwick command line: a subcommand of the table, or none, which starts the
// catalogue. Usage errors are one line on standard error and exit status 2.

#include <functional>
#include <string>
#include <vector>

#include "cli/subcommand.hpp"

namespace pwk::cli {

// Starts the catalogue; the drive is 'C', 'D' or 0 (none chosen).
using Launch = std::function<int(char drive)>;

// Reads argv and runs what it names, a subcommand on the settings given (with the message
// for a bad one, empty when none is); returns the exit status.
int RunCommandLine(int argc, const char* const* argv, const std::vector<Subcommand>& subcommands,
                   const host::Settings& settings, const std::string& settings_error,
                   const Launch& launch);

}  // namespace pwk::cli
