/*
 * Sets up the remove subcommand, whose body, run after parsing, copies the collected options into
 * a request and returns what RunRemove reports through RunExchange.
 */
#include "cli/remove_command.hpp"

#include <memory>

#include "cli/exchange_options.hpp"
#include "exchange/collector.hpp"

namespace pwk::cli {

namespace {

struct RemoveOptions {
  std::string media;
  std::string text;
  bool dry_run = false;
};

}  // namespace

SubcommandRun SetUpRemove(CLI::App& command, const CommonOptions& common) {
  auto options = std::make_shared<RemoveOptions>();
  command.footer(
      "TEXT names one entry as for move: its artist, its title or \"ARTIST - TITLE\" exactly,\n"
      "else part of one, ignoring case. Where several entries match, nothing is removed and\n"
      "they are listed. Exit status 1 when none or several match, 2 for bad input.");
  // Positionals are filled in the order they are added, so MEDIA must come before TEXT: "remove cd
  // ABBA" gives media "cd" and text "ABBA".
  command.add_option("MEDIA", options->media, "the collection: cd, tape, 8track, album or wish")
      ->required()
      ->check(MediaValidator());
  command.add_option("TEXT", options->text, "the entry: artist, title or ARTIST - TITLE")
      ->required();
  command.add_flag("--dry-run", options->dry_run, "say what would change, write nothing");
  // The body owns a share of the options, which would otherwise be gone when it runs, but only
  // refers to common, which the caller must keep.
  return [options, &common] {
    return RunExchange("remove", common, [&](const exchange::CommandContext& context) {
      exchange::RemoveRequest request;
      request.media = MediaLetter(options->media);
      request.text = options->text;
      request.dry_run = options->dry_run;
      return exchange::RunRemove(request, context);
    });
  };
}

}  // namespace pwk::cli
