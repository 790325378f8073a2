#pragma once
// The platterwick command line: a subcommand of the table, or none, which starts the
// catalogue. Usage errors are one line on standard error and exit status 2.

#include <functional>
#include <vector>

#include "cli/subcommand.hpp"

namespace pwk::cli {

// Starts the catalogue; the drive is 'C', 'D' or 0 (none chosen).
using Launch = std::function<int(char drive)>;

// Reads argv and runs what it names; returns the exit status.
int RunCommandLine(int argc, const char* const* argv, const std::vector<Subcommand>& subcommands,
                   const Launch& launch);

}  // namespace pwk::cli
