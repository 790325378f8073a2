#pragma once
// platterwick export [--media M]... [--format csv|json] [--output FILE]

#include "cli/subcommand.hpp"

namespace pwk::cli {

SubcommandRun SetUpExport(CLI::App& command, const CommonOptions& common);

}  // namespace pwk::cli
