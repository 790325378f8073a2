#pragma once
// The programs' settings: PWK_DRIVE_C, PWK_DRIVE_D, PWK_PRINTER, PWK_PRINTER_CHARSET,
// PWK_MAX_ENTRIES and COMSPEC. Each program's main reads them once and hands them down;
// nothing else reads the environment.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "host/host_paths.hpp"

namespace pwk::host {

enum class PrinterCharset {
  kCp437,  // raw code page 437 bytes, as a DOS printer expects
  kUtf8,   // each byte as its glyph in UTF-8, line ends kept, for spoolers such as lp
};

inline constexpr int kDefaultMaxEntries = 500;  // entries a collection takes unless set
inline constexpr int kLargestMaxEntries = 1000000;

struct Settings {
  // PWK_DRIVE_C and PWK_DRIVE_D, and their defaults (host::DriveMap::From).
  host::DriveMap drives{};
  // PWK_PRINTER: empty, the file LPT1.PRN in \PWK (PrinterStream).
  std::string printer{};
  PrinterCharset printer_charset = PrinterCharset::kCp437;
  int max_entries = kDefaultMaxEntries;
  // COMSPEC, the interpreter the installer starts: empty, the COMMAND.COM beside it.
  std::string comspec{};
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
// The same for the programs that use neither PWK_PRINTER_CHARSET nor PWK_MAX_ENTRIES, or
// that tell a bad one later: a bad value is left at its default, and error holds the
// message ReadSettings would give (empty when none is bad).
Settings ReadEverySetting(const SettingSource& source, std::string& error);
// The process environment as a source of settings: what the programs' main read.
std::optional<std::string> EnvironmentValue(std::string_view name);

}  // namespace pwk::host
