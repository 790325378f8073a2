/*
 * Defines the find subcommand: TEXT and an optional format are bound to a FindOptions at set-up,
 * filled in by the parse and handed to exchange::RunFind when the returned function runs.
 */
#include "cli/find_command.hpp"

#include <memory>

#include "cli/exchange_options.hpp"
#include "cli/usage_errors.hpp"
#include "exchange/subcommands.hpp"

namespace pwk::cli {

namespace {

struct FindOptions {
  std::string text;
  // Empty means that --format was not given; FormatValidator refuses an empty value, so the two
  // cannot be confused.
  std::string format;
};

}  // namespace

SubcommandRun SetUpFind(CLI::App& command, const CommonOptions& common) {
  // Kept alive by the function returned below, as CLI11 writes into it only during the parse.
  auto options = std::make_shared<FindOptions>();
  command.footer(
      "Every entry of the five collections whose artist or title holds TEXT, ignoring case\n"
      "and accents on both sides (\u00E9, \u00C9 and e; \u00F6, \u00D6 and o; \u00F8 and o; "
      "\u00DF and ss), as\n"
      "aligned columns media, artist, title. Exit status 1, with one line on standard error,\n"
      "when nothing is found (also for a character code page 437 cannot hold); 2 for an\n"
      "empty TEXT.");
  AskWhenMissing(command.add_option("TEXT", options->text,
                                    "the text to find, converted as import converts it"),
                 "what text? (quote a text of several words)");
  command.add_option("--format", options->format, "csv or json instead of columns")
      ->check(FormatValidator());
  return [options, &common] {
    return RunExchange("find", common, [&](const exchange::CommandContext& context) {
      exchange::FindRequest request;
      request.text = options->text;
      // Left unset without --format, since FormatOf would turn the empty text into csv.
      if (!options->format.empty()) request.format = FormatOf(options->format);
      return exchange::RunFind(request, context);
    });
  };
}

}  // namespace pwk::cli
