// platterwick: starts the catalogue (installing it first on a new machine) and carries
// the subcommands that work on its data from the command line.
#include <vector>

#include "cli/check_command.hpp"
#include "cli/command_line.hpp"
#include "cli/export_command.hpp"
#include "cli/find_command.hpp"
#include "cli/import_command.hpp"
#include "cli/launcher.hpp"
#include "cli/print_command.hpp"
#include "cli/standard_streams.hpp"

namespace {

// The subcommands, in the order --help lists them: one line each, its setup function
// declared in the header of its <name>_command.cpp.
const std::vector<pwk::cli::Subcommand> kSubcommands = {
    {"export", "write every entry as CSV or JSON", pwk::cli::SetUpExport},
    {"import", "add the entries of a CSV file or a Discogs export", pwk::cli::SetUpImport},
    {"find", "list the entries whose artist or title holds a text", pwk::cli::SetUpFind},
    {"print", "the alphabetical listing of a collection, as the P key prints it",
     pwk::cli::SetUpPrint},
    {"check", "report what a user should know about the data files", pwk::cli::SetUpCheck},
};

}  // namespace

int main(int argc, char** argv) {
  pwk::cli::TakeClosedStandardDescriptors();
  return pwk::cli::RunCommandLine(argc, argv, kSubcommands, pwk::launcher::Launch);
}
