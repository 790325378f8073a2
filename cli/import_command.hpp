#pragma once
// platterwick import FILE [--media M] [--as-is] [--dry-run]

#include "cli/subcommand.hpp"

namespace pwk::cli {

SubcommandRun SetUpImport(CLI::App& command, const CommonOptions& common);

}  // namespace pwk::cli
