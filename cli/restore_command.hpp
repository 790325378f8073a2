#pragma once
// platterwick restore FILE [--dry-run]

#include "cli/subcommand.hpp"

namespace pwk::cli {

SubcommandRun SetUpRestore(CLI::App& command, const CommonOptions& common);

}  // namespace pwk::cli
