#pragma once
// --help and --version of every program: plain text on standard output, read before any
// terminal is set up, so they work from a script, a pipe or a package tool.

#include <optional>
#include <string>
#include <vector>

namespace pwk {

// The environment settings a program reads; each is described once, in program_info.cpp.
enum class Setting { kDrives, kPrinter, kPrinterCharset, kMaxEntries, kComspec };

struct ProgramInfo {
  const char* name;     // as it is started: "PWK.EXE"
  const char* usage;    // the usage line(s), without "Usage: "
  const char* summary;  // what it does, a short paragraph
  std::vector<Setting> settings;
  const char* exit_codes;  // one line per code, each "  CODE  meaning"
};

// The project's version: "1.0.0".
const char* ProgramVersion();
// "PWK.EXE (Platterwick) 1.0.0", without a line end
std::string VersionText(const char* name);
// The "Settings" block of the help text for these settings.
std::string SettingsText(const std::vector<Setting>& settings);
// The whole help text.
std::string HelpText(const ProgramInfo& info);

// Prints the help or the version when the first argument is exactly --help or --version
// and returns the exit status; nothing otherwise, and the program starts as usual.
std::optional<int> AnswerInfoRequest(int argc, char** argv, const ProgramInfo& info);

}  // namespace pwk
