/*
 * Sets up the stats subcommand: parsing fills a shared record that starts with the defaults, and
 * the returned body derives the request for RunStats from it, choosing between text and JSON and
 * deciding on bars.
 */
#include "cli/stats_command.hpp"

#include <unistd.h>

#include <memory>

#include "cli/exchange_options.hpp"
#include "exchange/collector.hpp"

namespace pwk::cli {

namespace {

struct StatsOptions {
  int top = 10;
  std::string format = "text";
};

}  // namespace

SubcommandRun SetUpStats(CLI::App& command, const CommonOptions& common) {
  auto options = std::make_shared<StatsOptions>();
  command.footer(
      "Each collection's count and the wish list's; the artists with the most entries in the\n"
      "four collections, with their count per media; artists in more than one collection;\n"
      "the same artist and title more than once in one file; entries per first letter.\n"
      "Artists and titles are compared ignoring case, as find compares them. The text form\n"
      "draws bars beside the counts when standard output is a terminal.");
  // Zero and negative numbers are refused during parsing, so the body can pass top on unchecked;
  // without the option it stays 10.
  command.add_option("--top", options->top, "how many artists to rank, and the long lists' rows")
      ->check(CLI::PositiveNumber);
  command.add_option("--format", options->format, "text (an aligned table) or json")
      ->check(CLI::IsMember({"text", "json"}));
  return [options, &common] {
    return RunExchange("stats", common, [&](const exchange::CommandContext& context) {
      exchange::StatsRequest request;
      request.top = options->top;
      request.json = options->format == "json";
      // Bars need both the text form and a terminal: "--format json" gives json true and bars
      // false even on a terminal, and text sent into a pipe gets none either.
      request.bars = !request.json && ::isatty(STDOUT_FILENO) == 1;
      return exchange::RunStats(request, context);
    });
  };
}

}  // namespace pwk::cli
