#pragma once
// The two settings that PWK.EXE and the platterwick command read alike:
// PWK_PRINTER_CHARSET and PWK_MAX_ENTRIES.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pwk {

enum class PrinterCharset {
  kCp437,  // raw code page 437 bytes, as a DOS printer expects
  kUtf8,   // each byte as its glyph in UTF-8, line ends kept, for spoolers such as lp
};

inline constexpr int kDefaultMaxEntries = 500;  // as the DOS program kept them
inline constexpr int kLargestMaxEntries = 1000000;

struct Settings {
  PrinterCharset printer_charset = PrinterCharset::kCp437;
  int max_entries = kDefaultMaxEntries;
};

// "cp437" or "utf-8" (any case; "utf8" too).
std::optional<PrinterCharset> ParsePrinterCharset(std::string_view value);
// A whole number from 1 to 1,000,000.
std::optional<int> ParseMaxEntries(std::string_view value);

// A setting by name; nullopt when it is not set.
using SettingSource = std::function<std::optional<std::string>(std::string_view name)>;
// The settings; nullopt and a one-line message naming the setting and its value when one
// is bad. An empty value counts as unset.
std::optional<Settings> ReadSettings(const SettingSource& source, std::string& error);
std::optional<Settings> ReadSettingsFromEnvironment(std::string& error);

}  // namespace pwk
