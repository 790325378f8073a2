/*
 * Sets up the restore subcommand: the archive's name and the dry-run flag are gathered during
 * parsing, and the returned body passes them to RunRestore inside RunExchange. Nothing is opened
 * here.
 */
#include "cli/restore_command.hpp"

#include <memory>

#include "cli/exchange_options.hpp"
#include "exchange/collector.hpp"

namespace pwk::cli {

namespace {

struct RestoreOptions {
  std::string file;
  bool dry_run = false;
};

}  // namespace

SubcommandRun SetUpRestore(CLI::App& command, const CommonOptions& common) {
  // The parser and the body both use this record after the function has ended, hence the shared
  // ownership.
  auto options = std::make_shared<RestoreOptions>();
  command.footer(
      "The archive is checked whole before anything changes: gzip, manifest.json and the six\n"
      "data files under PWK/ and nothing else, no link, no path outside \\PWK, each size\n"
      "within reason and each file's size and SHA-256 the manifest's. The six files of now\n"
      "are saved first, as platterwick-before-restore-YYYYMMDD-HHMMSS.tar.gz beside the\n"
      "archive; then the six of the backup are put in place as one change. Exit status 2\n"
      "for a bad archive, of which nothing is restored.");
  command.add_option("FILE", options->file, "the backup, a .tar.gz written by backup")->required();
  command.add_flag("--dry-run", options->dry_run, "check it and say what would change");
  return [options, &common] {
    return RunExchange("restore", common, [&](const exchange::CommandContext& context) {
      // The braces fill the request by position, file first and then the flag, so this order must
      // follow that of the request's members.
      return exchange::RunRestore({options->file, options->dry_run}, context);
    });
  };
}

}  // namespace pwk::cli
