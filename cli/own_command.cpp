/*
 * Sets up the own subcommand, whose single text argument is stored at parse time and handed to
 * RunOwn when the returned body runs inside RunExchange.
 */
#include "cli/own_command.hpp"

#include <memory>

#include "cli/exchange_options.hpp"
#include "exchange/collector.hpp"

namespace pwk::cli {

SubcommandRun SetUpOwn(CLI::App& command, const CommonOptions& common) {
  // Held by pointer since the option keeps a reference to the string: it must still exist when
  // parsing fills it in, after this function has returned.
  auto text = std::make_shared<std::string>();
  command.footer(
      "Every entry of the five files whose artist or title holds TEXT, ignoring case as find\n"
      "does: first those of the four collections (\"You own\"), then those of the wish list.\n"
      "\n"
      "Exit codes:\n"
      "  0  a collection holds a matching entry\n"
      "  1  no collection does (the output says whether the wish list does)\n"
      "  2  a usage error\n"
      "  3  the catalogue is not installed, or a data file cannot be read");
  command.add_option("TEXT", *text, "part of an artist or a title")->required();
  return [text, &common] {
    return RunExchange("own", common, [&](const exchange::CommandContext& context) {
      return exchange::RunOwn({*text}, context);
    });
  };
}

}  // namespace pwk::cli
