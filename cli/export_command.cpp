/*
 * Defines the export subcommand: collections, format and output are gathered in an ExportOptions
 * during the parse and turned into an exchange::ExportRequest when the returned function runs.
 * Names are checked while parsing, so turning them into letters later needs no check of its own.
 * The formats are the shared ones and html, which is why the command has its own validator.
 */
#include "cli/export_command.hpp"

#include <memory>

#include "cli/exchange_options.hpp"
#include "exchange/subcommands.hpp"

namespace pwk::cli {

namespace {

// The formats of find, and the web page that export alone writes.
CLI::Validator ExportFormatValidator() {
  return CLI::Validator(
      [](std::string& value) -> std::string {
        if (value == "csv" || value == "json" || value == "html") return {};
        return "\"" + value + "\" is not a format: csv, json or html";
      },
      "csv|json|html");
}

struct ExportOptions {
  std::vector<std::string> media;
  // Stays csv when --format is not given, so a format is always set.
  std::string format = "csv";
  std::string output;
};

}  // namespace

SubcommandRun SetUpExport(CLI::App& command, const CommonOptions& common) {
  auto options = std::make_shared<ExportOptions>();
  command.footer(
      "Every entry of the chosen collections (all five when no --media is given), in file\n"
      "order, media in the main menu's order. CSV: RFC 4180, UTF-8, header\n"
      "media,artist,title, CR LF line ends. JSON: one array of objects with media, artist\n"
      "and title. HTML: one web page that needs nothing else, to search, sort and print,\n"
      "each collection in its printout's order. Each byte of the data files is written as\n"
      "the glyph the screen shows.");
  // A vector option would take the words that follow it as well; expected(1) limits each --media
  // to one, and take_all keeps every one: "--media cd --media tape" gives cd and tape.
  command.add_option("--media", options->media, "a collection to export; may be repeated")
      ->check(MediaValidator())
      ->expected(1)
      ->take_all();
  command.add_option("--format", options->format, "csv (the default), json or html")
      ->check(ExportFormatValidator());
  command.add_option("--output", options->output,
                     "where to write: a file, replaced whole in one step (at the end of a\n"
                     "symlink); a FIFO or device, written into; - or none, standard output");
  return [options, &common] {
    return RunExchange("export", common, [&](const exchange::CommandContext& context) {
      exchange::ExportRequest request;
      // The letters keep the order typed; without --media the list stays empty.
      for (const std::string& name : options->media) request.media.push_back(MediaLetter(name));
      // FormatOf would turn html into csv, so html is picked out before it.
      request.format =
          options->format == "html" ? exchange::Format::kHtml : FormatOf(options->format);
      request.output = options->output;
      return exchange::RunExport(request, context);
    });
  };
}

}  // namespace pwk::cli
