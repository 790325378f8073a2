// platterwick: starts the catalogue (installing it first on a new machine) and carries
// the subcommands that work on its data from the command line.
#include <string>
#include <vector>

#include "cli/add_command.hpp"
#include "cli/backup_command.hpp"
#include "cli/check_command.hpp"
#include "cli/command_line.hpp"
#include "cli/export_command.hpp"
#include "cli/find_command.hpp"
#include "cli/import_command.hpp"
#include "cli/launcher.hpp"
#include "cli/move_command.hpp"
#include "cli/own_command.hpp"
#include "cli/print_command.hpp"
#include "cli/remove_command.hpp"
#include "cli/restore_command.hpp"
#include "cli/standard_streams.hpp"
#include "cli/stats_command.hpp"

namespace {

// The subcommands, in the order --help lists them: one line each, its setup function
// declared in the header of its <name>_command.cpp.
const std::vector<pwk::cli::Subcommand> kSubcommands = {
    {"export", "write every entry as CSV, JSON or one web page", pwk::cli::SetUpExport},
    {"import", "add the entries of a CSV file or a Discogs export", pwk::cli::SetUpImport},
    {"find", "list the entries whose artist or title holds a text", pwk::cli::SetUpFind},
    {"print", "the alphabetical listing of a collection, as the P key prints it",
     pwk::cli::SetUpPrint},
    {"check", "report what a user should know about the data files", pwk::cli::SetUpCheck},
    {"add", "add one entry, unless that collection holds it already", pwk::cli::SetUpAdd},
    {"own", "do I own it? the entries of a text, owned and wished for", pwk::cli::SetUpOwn},
    {"move", "move one entry, from the wish list by default, in one change", pwk::cli::SetUpMove},
    {"remove", "take one entry out of a collection", pwk::cli::SetUpRemove},
    {"backup", "write the six data files into one tar.gz with a manifest", pwk::cli::SetUpBackup},
    {"restore", "put the six data files of a backup back, all of them or none",
     pwk::cli::SetUpRestore},
    {"stats", "counts, top artists, duplicates and first letters", pwk::cli::SetUpStats},
};

}  // namespace

int main(int argc, char** argv) {
  pwk::cli::TakeClosedStandardDescriptors();
  // Read once; a bad value is told only by a subcommand, as PWK.EXE tells it itself.
  std::string settings_error;
  const pwk::host::Settings settings =
      pwk::host::ReadEverySetting(pwk::host::EnvironmentValue, settings_error);
  return pwk::cli::RunCommandLine(
      argc, argv, kSubcommands, settings, settings_error,
      [&](char drive) { return pwk::cli::InstallThenStart(drive, settings); });
}
