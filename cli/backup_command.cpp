/*
 * Defines the backup subcommand: an optional FILE is bound at set-up, filled in by the parse and
 * passed to exchange::RunBackup when the returned function runs.
 */
#include "cli/backup_command.hpp"

#include <memory>

#include "cli/exchange_options.hpp"
#include "exchange/collector.hpp"

namespace pwk::cli {

SubcommandRun SetUpBackup(CLI::App& command, const CommonOptions& common) {
  // Shared with the returned function, since CLI11 writes the name here after SetUpBackup has
  // returned.
  auto file = std::make_shared<std::string>();
  command.footer(
      "One tar.gz of the six data files (the four collections, the wish list and CONFIG.DAT,\n"
      "the owner's name and address), read at one instant, with manifest.json: each file's\n"
      "size, SHA-256 and entry count, the program's version and the time. Without FILE it\n"
      "is platterwick-YYYYMMDD-HHMMSS.tar.gz in the current directory, never written over.\n"
      "Exit status 2 when a data file is missing or that name is taken; 3 when a file\n"
      "cannot be read or written.");
  command.add_option("FILE", *file, "the archive to write; - writes standard output");
  return [file, &common] {
    return RunExchange("backup", common, [&](const exchange::CommandContext& context) {
      // Without FILE the string is still empty, and RunBackup is given it so.
      return exchange::RunBackup({*file}, context);
    });
  };
}

}  // namespace pwk::cli
