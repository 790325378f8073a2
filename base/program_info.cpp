/*
 * Answers --help and --version from fixed texts and the caller's ProgramInfo. AnswerInfoRequest
 * builds the whole answer as one string, writes it to standard output and returns an exit status,
 * or nothing when the program should go on. The help text is put together from the usage, the
 * summary, the settings the program names and its exit codes; a program without settings gets no
 * settings block.
 */
#include "base/program_info.hpp"

#include <cstdio>
#include <string_view>

#include "pwk_version.hpp"

namespace pwk {

namespace {

struct SettingText {
  Setting setting;
  const char* text;
};

// The settings as the README and the manual page describe them.
constexpr SettingText kSettingTexts[] = {
    {Setting::kDrives,
     "  PWK_DRIVE_C          the host folder of drive C; unset,\n"
     "                       ${XDG_DATA_HOME:-$HOME/.local/share}/platterwick/drive_c\n"
     "  PWK_DRIVE_D          the host folder of drive D; unset, .../platterwick/drive_d\n"},
    {Setting::kPrinter,
     "  PWK_PRINTER          where printouts go: unset, the file LPT1.PRN in \\PWK; a path,\n"
     "                       a file or device appended to; |COMMAND, a spooler run\n"
     "                       through /bin/sh -c for each printout: on a CUPS printer\n"
     "                       '|lp' with PWK_PRINTER_CHARSET=utf-8; '|lp -o raw' for a\n"
     "                       raw queue or a printer that takes code page 437 itself\n"},
    {Setting::kPrinterCharset,
     "  PWK_PRINTER_CHARSET  cp437 (the default: raw code page 437 bytes) or utf-8\n"
     "                       (each byte as its glyph in UTF-8, for spoolers such as lp)\n"},
    {Setting::kMaxEntries,
     "  PWK_MAX_ENTRIES      the most entries a collection takes, 1 to 1000000;\n"
     "                       unset, 500\n"},
    {Setting::kComspec,
     "  COMSPEC              the command interpreter the installer copies files with;\n"
     "                       unset, the COMMAND.COM beside INSTALL.EXE\n"},
};

}  // namespace

const char* ProgramVersion() {
  return kVersion;
}

std::string VersionText(const char* name) {
  return std::string(name) + " (Platterwick) " + kVersion;
}

// The outer loop runs over the table, so the table's order decides the output, not the caller's:
// {kComspec, kDrives} still prints the drives first. A setting listed twice by the caller is
// printed twice, and one without a table entry adds nothing.
std::string SettingsText(const std::vector<Setting>& settings) {
  std::string text = "Settings (environment variables):\n";
  for (const SettingText& entry : kSettingTexts) {
    for (Setting wanted : settings) {
      if (wanted == entry.setting) text += entry.text;
    }
  }
  return text;
}

std::string HelpText(const ProgramInfo& info) {
  std::string text = std::string("Usage: ") + info.usage + "\n\n" + info.summary + "\n\n";
  if (!info.settings.empty()) text += SettingsText(info.settings) + "\n";
  return text + "Exit codes:\n" + info.exit_codes;
}

std::optional<int> AnswerInfoRequest(int argc, char** argv, const ProgramInfo& info) {
  // Without an argument argv[1] is the null pointer that ends argv, and a string_view must not be
  // built from it.
  if (argc < 2) return std::nullopt;
  std::string_view first = argv[1];
  std::string text;
  if (first == "--help") {
    text = HelpText(info);
  } else if (first == "--version") {
    text = VersionText(info.name) + "\n";
  } else {
    return std::nullopt;
  }
  bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  // Output is buffered, so a full disk or a closed pipe may show only at the flush. The flush
  // stands left of && so that it runs even after a short write.
  written = std::fflush(stdout) == 0 && written;
  return written ? 0 : 1;
}

}  // namespace pwk
