#pragma once
// platterwick print M [--charset cp437|utf-8]

#include "cli/subcommand.hpp"

namespace pwk::cli {

SubcommandRun SetUpPrint(CLI::App& command, const CommonOptions& common);

}  // namespace pwk::cli
