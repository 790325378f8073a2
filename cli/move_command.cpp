/*
 * Sets up the move subcommand: its options go into a shared record while the command line is
 * parsed, and the returned body later turns that record into a request. RunExchange supplies the
 * context for RunMove, and the body's result is the exit status.
 */
#include "cli/move_command.hpp"

#include <memory>

#include "cli/exchange_options.hpp"
#include "exchange/collector.hpp"

namespace pwk::cli {

namespace {

struct MoveOptions {
  std::string text;
  std::string to;
  std::string from = "wish";
  bool dry_run = false;
};

}  // namespace

SubcommandRun SetUpMove(CLI::App& command, const CommonOptions& common) {
  // Shared because the parser writes into it after this function has returned; the copy held by
  // the body keeps it alive. The body refers to common without copying it, so common must outlive
  // the body.
  auto options = std::make_shared<MoveOptions>();
  command.footer(
      "TEXT names one entry of the --from file: its artist, its title or \"ARTIST - TITLE\"\n"
      "exactly, else part of one, ignoring case as find does. It is added to the --to file\n"
      "and taken out of the --from file in one change: all of it or nothing. Where several\n"
      "entries match, nothing is moved and they are listed. Exit status 1 when none or\n"
      "several match or the --to collection is full, 2 for bad input.");
  command.add_option("TEXT", options->text, "the entry: artist, title or ARTIST - TITLE")
      ->required();
  command.add_option("--to", options->to, "where it goes")->required()->check(MediaValidator());
  command.add_option("--from", options->from, "where it is (default: wish)")
      ->check(MediaValidator());
  command.add_flag("--dry-run", options->dry_run, "say what would change, write nothing");
  return [options, &common] {
    return RunExchange("move", common, [&](const exchange::CommandContext& context) {
      exchange::MoveRequest request;
      request.text = options->text;
      // The validator sees only values typed by the user, so the default "wish" must itself be a
      // word that MediaLetter knows.
      request.from = MediaLetter(options->from);
      request.to = MediaLetter(options->to);
      request.dry_run = options->dry_run;
      return exchange::RunMove(request, context);
    });
  };
}

}  // namespace pwk::cli
