/*
 * Holds what the data subcommands share: checks of option values, their conversion, and the frame
 * their bodies run in. A validator runs during the parse and answers with an empty string to
 * accept a value or a message to refuse it; MediaLetter and FormatOf run later, on values already
 * accepted. RunExchange builds the context, runs the body and turns a bad setting or a FileFailure
 * into a message and an exit status.
 */
#include "cli/exchange_options.hpp"

#include <unistd.h>

#include "base/clock.hpp"
#include "exchange/media_names.hpp"
#include "host/settings.hpp"

namespace pwk::cli {

CLI::Validator MediaValidator() {
  return CLI::Validator(
      [](std::string& value) -> std::string {
        if (exchange::MediaByName(value)) return {};
        return exchange::UnknownMedia(value);
      },
      "cd|tape|8track|album|wish");
}

CLI::Validator FormatValidator() {
  return CLI::Validator(
      [](std::string& value) -> std::string {
        if (value == "csv" || value == "json") return {};
        return "\"" + value + "\" is not a format: csv or json";
      },
      "csv|json");
}

CLI::Validator CharsetValidator() {
  return CLI::Validator(
      [](std::string& value) -> std::string {
        if (host::ParsePrinterCharset(value)) return {};
        return "\"" + value + "\" is not a charset: cp437 or utf-8";
      },
      "cp437|utf-8");
}

char MediaLetter(const std::string& name) {
  // value() throws for an unknown name, so the name has to have passed MediaValidator.
  return exchange::MediaByName(name).value();
}

exchange::Format FormatOf(const std::string& name) {
  // Whatever is not json becomes csv, html included, so a caller with more formats sorts those out
  // first.
  return name == "json" ? exchange::Format::kJson : exchange::Format::kCsv;
}

int RunExchange(const char* name, const CommonOptions& common,
                const std::function<int(const exchange::CommandContext&)>& body) {
  exchange::FdOutput out(STDOUT_FILENO, "standard output");
  exchange::MessageOutput err(STDERR_FILENO);
  if (!common.settings_error.empty()) {
    err.Write("platterwick " + std::string(name) + ": " + common.settings_error + "\n");
    return exchange::kExitBad;
  }
  const SystemClock clock;
  // Points at the locals above, so it must not be kept past this call; a drive of 0 means that
  // none was chosen.
  exchange::CommandContext context{
      common.settings,
      common.drive != 0 ? std::optional<char>(common.drive) : std::nullopt,
      &out,
      &err,
      &clock,
      STDIN_FILENO};
  try {
    return body(context);
  } catch (const exchange::FileFailure& failure) {
    // Standard output that cannot be written (a full disk under "> FILE").
    exchange::Complain(context, name, failure.what());
    return exchange::kExitFiles;
  }
}

}  // namespace pwk::cli
