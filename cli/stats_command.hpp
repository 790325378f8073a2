#pragma once
// platterwick stats [--top N] [--format text|json]

#include "cli/subcommand.hpp"

namespace pwk::cli {

SubcommandRun SetUpStats(CLI::App& command, const CommonOptions& common);

}  // namespace pwk::cli
