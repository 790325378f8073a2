/*
 * Defines the check subcommand, which has no options of its own and runs exchange::RunCheck in the
 * context RunExchange builds, giving back its status.
 */
#include "cli/check_command.hpp"

#include "cli/exchange_options.hpp"
#include "exchange/subcommands.hpp"

namespace pwk::cli {

SubcommandRun SetUpCheck(CLI::App& command, const CommonOptions& common) {
  command.footer(
      "Reads the six data files and prints, file by file, how many entries each holds and\n"
      "what a user should know: lines longer than the screens keep, lines ended by CR\n"
      "alone, a file of lines ended by LF alone, data after a 26, an artist line without\n"
      "its title, more entries than PWK_MAX_ENTRIES, an empty artist or title, a data\n"
      "file that is no regular file, has other names (hard links), or that this user cannot\n"
      "write or keep the owner of, a \\PWK this user cannot write, temporary files of saves\n"
      "that died, CONFIG.DAT not set up. It changes nothing. Exit status 0 with no finding,\n"
      "else 1.");
  // There is nothing to keep but the common options, by reference: the drive is written into them
  // after the parse, and a copy made here would miss it.
  return [&common] {
    return RunExchange("check", common, [](const exchange::CommandContext& context) {
      return exchange::RunCheck(context);
    });
  };
}

}  // namespace pwk::cli
