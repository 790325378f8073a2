#pragma once
// platterwick find TEXT [--format csv|json]

#include "cli/subcommand.hpp"

namespace pwk::cli {

SubcommandRun SetUpFind(CLI::App& command, const CommonOptions& common);

}  // namespace pwk::cli
