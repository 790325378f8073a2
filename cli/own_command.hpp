#pragma once
// platterwick own TEXT

#include "cli/subcommand.hpp"

namespace pwk::cli {

SubcommandRun SetUpOwn(CLI::App& command, const CommonOptions& common);

}  // namespace pwk::cli
