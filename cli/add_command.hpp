#pragma once
// platterwick add MEDIA ARTIST TITLE [--keep-wish]

#include "cli/subcommand.hpp"

namespace pwk::cli {

SubcommandRun SetUpAdd(CLI::App& command, const CommonOptions& common);

}  // namespace pwk::cli
