/*
 * Defines the add subcommand: its help text, three arguments and one flag, and the step that hands
 * them to exchange::RunAdd. SetUpAdd runs before the command line is parsed and only binds the
 * options to an AddOptions. CLI11 fills that in while parsing, and the returned function reads it
 * afterwards, so it must not be called before the parse.
 */
#include "cli/add_command.hpp"

#include <memory>

#include "cli/exchange_options.hpp"
#include "exchange/collector.hpp"

namespace pwk::cli {

namespace {

struct AddOptions {
  std::string media;
  std::string artist;
  std::string title;
  bool keep_wish = false;
};

}  // namespace

SubcommandRun SetUpAdd(CLI::App& command, const CommonOptions& common) {
  // Shared, because CLI11 writes into it after SetUpAdd has returned; the function returned below
  // keeps it alive.
  auto options = std::make_shared<AddOptions>();
  command.footer(
      "The artist and title are kept as data entry keeps what is typed: code page 437 (what\n"
      "it lacks is transliterated), a to z upper-cased, cut to 30 and 45 characters. The\n"
      "five files are looked at first, ignoring case as find does: an entry the collection\n"
      "holds already is not added again; one on the wish list is taken off it in the same\n"
      "change (unless --keep-wish); one in another collection is added, and that is said.\n"
      "Exit status 1 when the collection holds it already or is full, 2 for bad input.");
  // The order of these three calls is the order of the arguments on the command line.
  command.add_option("MEDIA", options->media, "the collection: cd, tape, 8track, album or wish")
      ->required()
      ->check(MediaValidator());
  command.add_option("ARTIST", options->artist, "the artist")->required();
  command.add_option("TITLE", options->title, "the title")->required();
  command.add_flag("--keep-wish", options->keep_wish,
                   "leave the entry on the wish list when it is added to a collection");
  // common is held by reference: the drive is put into it after the parse, and it has to outlive
  // this function.
  return [options, &common] {
    return RunExchange("add", common, [&](const exchange::CommandContext& context) {
      exchange::AddRequest request;
      request.media = MediaLetter(options->media);
      request.artist = options->artist;
      request.title = options->title;
      request.keep_wish = options->keep_wish;
      return exchange::RunAdd(request, context);
    });
  };
}

}  // namespace pwk::cli
