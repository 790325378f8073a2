#pragma once
// platterwick backup [FILE]

#include "cli/subcommand.hpp"

namespace pwk::cli {

SubcommandRun SetUpBackup(CLI::App& command, const CommonOptions& common);

}  // namespace pwk::cli
