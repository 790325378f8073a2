// platterwick: starts the catalogue (installing it first on a new machine) and carries
// the subcommands that work on its data from the command line.
#include <vector>

#include "cli/command_line.hpp"
#include "cli/launcher.hpp"

namespace {

// The subcommands, in the order --help lists them: one line each, its setup function
// declared in the header of its <name>_command.cpp.
const std::vector<pwk::cli::Subcommand> kSubcommands = {};

}  // namespace

int main(int argc, char** argv) {
  return pwk::cli::RunCommandLine(argc, argv, kSubcommands, pwk::launcher::Launch);
}
