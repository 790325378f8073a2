#pragma once
// platterwick check

#include "cli/subcommand.hpp"

namespace pwk::cli {

SubcommandRun SetUpCheck(CLI::App& command, const CommonOptions& common);

}  // namespace pwk::cli
