/*
 * Sets up the print subcommand: parsing fills a shared record, from which the returned body builds
 * the request that RunPrint carries out within RunExchange.
 */
#include "cli/print_command.hpp"

#include <memory>

#include "cli/exchange_options.hpp"
#include "cli/usage_errors.hpp"
#include "exchange/subcommands.hpp"

namespace pwk::cli {

namespace {

struct PrintOptions {
  std::string media;
  std::string charset;
};

}  // namespace

SubcommandRun SetUpPrint(CLI::App& command, const CommonOptions& common) {
  auto options = std::make_shared<PrintOptions>();
  command.footer(
      "The alphabetical listing of collection M on standard output: the bytes the\n"
      "collection menu's P key prints. With --charset utf-8 (or PWK_PRINTER_CHARSET=utf-8)\n"
      "each byte is its glyph in UTF-8, line ends kept, for a spooler:\n"
      "  platterwick print cd --charset utf-8 | lp");
  // AskWhenMissing makes the argument required and hands the same option back, so the check can be
  // chained. The question is filed under the option's name and description, so a description
  // changed afterwards would no longer find it.
  AskWhenMissing(
      command.add_option("M", options->media, "the collection: cd, tape, album, 8track or wish"),
      "which collection? cd, tape, 8track, album or wish")
      ->check(MediaValidator());
  command
      .add_option("--charset", options->charset,
                  "cp437 (raw bytes) or utf-8; the default is PWK_PRINTER_CHARSET's")
      ->check(CharsetValidator());
  return [options, &common] {
    return RunExchange("print", common, [&](const exchange::CommandContext& context) {
      exchange::PrintRequest request;
      request.media = MediaLetter(options->media);
      // An empty text means that no --charset was given: the request's own charset is then left
      // untouched, so the default can still apply.
      if (!options->charset.empty()) request.charset = host::ParsePrinterCharset(options->charset);
      return exchange::RunPrint(request, context);
    });
  };
}

}  // namespace pwk::cli
