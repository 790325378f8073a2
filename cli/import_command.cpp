/*
 * Defines the import subcommand. Its options are bound to an ImportOptions at set-up, filled in by
 * the parse and copied into an exchange::ImportRequest when the returned function runs;
 * exchange::RunImport then does the work and gives the exit status. File and report names go on as
 * typed, a - included, while the media name becomes its letter.
 */
#include "cli/import_command.hpp"

#include <memory>

#include "cli/exchange_options.hpp"
#include "cli/usage_errors.hpp"
#include "exchange/subcommands.hpp"

namespace pwk::cli {

namespace {

struct ImportOptions {
  std::string file;
  // Empty when --media is not given, which leaves each row's collection to the file.
  std::string media;
  bool as_is = false;
  bool dry_run = false;
  std::string report;
  bool keep_wish = false;
};

}  // namespace

SubcommandRun SetUpImport(CLI::App& command, const CommonOptions& common) {
  // Outlives this function through the returned one, because CLI11 holds references to its fields
  // and fills them in during the parse.
  auto options = std::make_shared<ImportOptions>();
  command.footer(
      "FILE is this program's own CSV (header media,artist,title; the media column may be\n"
      "left out when --media is given), a Discogs collection export (columns Artist,\n"
      "Title and Format among others) or a Discogs wantlist export, whose rows go into the\n"
      "Wish List. Texts are converted to code page 437 (what it lacks\n"
      "is transliterated) and upper-cased as data entry does; entries already in a\n"
      "collection, and rows repeated in the file, are skipped. A row new in a collection\n"
      "that is on the Wish List is taken off it in the same change (--keep-wish keeps it);\n"
      "one found in another collection is added and said to be there too (case and\n"
      "accents compared as find compares them). A summary goes to standard error: for\n"
      "each kind of row its count and its first ten rows by line, artist and title;\n"
      "--report FILE lists every row. Exit status 1 when a\n"
      "collection was too full to take every row; 2 for a bad file, of which nothing is\n"
      "written; 3 when a data file cannot be read or written.");
  AskWhenMissing(
      command.add_option("FILE", options->file, "the file to import; - reads standard input"),
      "which file? a CSV file or a Discogs export; - reads standard input");
  command
      .add_option("--media", options->media,
                  "the collection of every row, whatever the file's media or Format says")
      ->check(MediaValidator());
  // No flag excludes another here: --as-is, --dry-run and --keep-wish may be combined and are
  // passed on as given.
  command.add_flag("--as-is", options->as_is,
                   "the raw form, to restore an export: no upper-casing, every glyph its byte");
  command.add_flag("--dry-run", options->dry_run, "print the summary, write nothing");
  command.add_flag("--keep-wish", options->keep_wish,
                   "leave on the Wish List the rows that come into a collection");
  command.add_option("--report", options->report,
                     "write every row's outcome to this CSV file (line, media, artist, title,\n"
                     "outcome, detail); - writes standard output");
  // common is captured by reference, for its drive is set after the parse; the body below may
  // capture by reference too, since RunExchange calls it before returning.
  return [options, &common] {
    return RunExchange("import", common, [&](const exchange::CommandContext& context) {
      exchange::ImportRequest request;
      request.file = options->file;
      // Set only for a name that was given, since MediaLetter throws on one that MediaByName does
      // not know.
      if (!options->media.empty()) request.media = MediaLetter(options->media);
      request.as_is = options->as_is;
      request.dry_run = options->dry_run;
      request.report = options->report;
      request.keep_wish = options->keep_wish;
      return exchange::RunImport(request, context);
    });
  };
}

}  // namespace pwk::cli
