#pragma once
// platterwick move TEXT --to MEDIA [--from MEDIA] [--dry-run]

#include "cli/subcommand.hpp"

namespace pwk::cli {

SubcommandRun SetUpMove(CLI::App& command, const CommonOptions& common);

}  // namespace pwk::cli
