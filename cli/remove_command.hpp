#pragma once
// platterwick remove MEDIA TEXT [--dry-run]

#include "cli/subcommand.hpp"

namespace pwk::cli {

SubcommandRun SetUpRemove(CLI::App& command, const CommonOptions& common);

}  // namespace pwk::cli
