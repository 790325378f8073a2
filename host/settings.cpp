/*
 * Turns named text values from a caller-supplied source into a Settings object, checking the two
 * that have a restricted form. ReadEverySetting does the reading and reports a bad value through
 * error while keeping the default; ReadSettings calls it and gives no settings at all if error was
 * filled. EnvironmentValue can serve as the source.
 */
#include "host/settings.hpp"

#include <cstdlib>

namespace pwk::host {

namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return lower;
}

}  // namespace

std::optional<PrinterCharset> ParsePrinterCharset(std::string_view value) {
  const std::string name = Lower(value);
  if (name == "cp437") return PrinterCharset::kCp437;
  if (name == "utf-8" || name == "utf8") return PrinterCharset::kUtf8;
  return std::nullopt;
}

std::optional<int> ParseMaxEntries(std::string_view value) {
  // Seven digits reach at most 9,999,999, so the sum below cannot overflow an int. Leading zeros
  // count towards the length: "0000005" is 5, "00000005" is refused.
  if (value.empty() || value.size() > 7) return std::nullopt;
  int number = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  if (number < 1 || number > kLargestMaxEntries) return std::nullopt;
  return number;
}

Settings ReadEverySetting(const SettingSource& source, std::string& error) {
  Settings settings;
  // Cleared first because an empty error means success, both to ReadSettings and to the check
  // further down.
  error.clear();
  settings.drives = host::DriveMap::From(source);
  settings.printer = source("PWK_PRINTER").value_or("");
  settings.comspec = source("COMSPEC").value_or("");
  // The first bad value is the one told.
  if (std::optional<std::string> value = source("PWK_PRINTER_CHARSET"); value && !value->empty()) {
    if (std::optional<PrinterCharset> charset = ParsePrinterCharset(*value))
      settings.printer_charset = *charset;
    else
      error = "PWK_PRINTER_CHARSET must be cp437 or utf-8, not \"" + *value + "\"";
  }
  // With both values bad, the charset's message stays and max_entries silently keeps 500.
  if (std::optional<std::string> value = source("PWK_MAX_ENTRIES"); value && !value->empty()) {
    if (std::optional<int> max = ParseMaxEntries(*value))
      settings.max_entries = *max;
    else if (error.empty())
      error = "PWK_MAX_ENTRIES must be a whole number from 1 to 1000000, not \"" + *value + "\"";
  }
  return settings;
}

std::optional<Settings> ReadSettings(const SettingSource& source, std::string& error) {
  Settings settings = ReadEverySetting(source, error);
  if (!error.empty()) return std::nullopt;
  return settings;
}

std::optional<std::string> EnvironmentValue(std::string_view name) {
  // getenv needs a terminating null, which a string_view does not promise, hence the temporary
  // string.
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace pwk::host
