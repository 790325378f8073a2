// PWK.EXE: the catalogue program.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "base/clock.hpp"
#include "base/program_info.hpp"
#include "catalogue/startup.hpp"
#include "host/host_paths.hpp"
#include "host/settings.hpp"
#include "store/catalogue.hpp"
#include "terminal/program_main.hpp"

namespace {

// What AnswerInfoRequest answers from. The table of exit statuses repeats by hand what the program
// gives back, so a change of a status has to be made here too: main itself returns 2 for a bad
// setting, and the signal statuses are 128 plus the number, 1 for SIGHUP giving 129 and 15 for
// SIGTERM giving 143.
const pwk::ProgramInfo kInfo{
    "PWK.EXE",
    "PWK.EXE [--help | --version]",
    "The Platterwick music catalogue on an 80x25 terminal. Start it from \\PWK of the\n"
    "drive it is installed on (the platterwick command does that); other arguments\n"
    "are ignored.",
    {pwk::Setting::kDrives, pwk::Setting::kPrinter, pwk::Setting::kPrinterCharset,
     pwk::Setting::kMaxEntries},
    "  0    the main menu was left with Esc or 0\n"
    "  1    no terminal it can drive (TERM unset or \"dumb\", or not a terminal)\n"
    "  2    run-time error 2 (a data file is missing), or a bad PWK_MAX_ENTRIES or\n"
    "       PWK_PRINTER_CHARSET\n"
    "  NNN  another run-time error, by its number: 3 path not found, 5 access denied,\n"
    "       101 disk write error, 150-162 device errors (152 drive not ready)\n"
    "  255  Ctrl-C\n"
    "  129  SIGHUP; 143 SIGTERM (128 + the signal's number)\n"};

}  // namespace

int main(int argc, char** argv) {
  // Asked first, so that --help and --version are answered even when a setting is bad.
  if (auto answered = pwk::AnswerInfoRequest(argc, argv, kInfo)) return *answered;
  // A bad setting is told before the terminal is taken over.
  std::string error;
  std::optional<pwk::host::Settings> settings =
      pwk::host::ReadSettings(pwk::host::EnvironmentValue, error);
  if (!settings) {
    std::fprintf(stderr, "PWK.EXE: %s\n", error.c_str());
    return 2;
  }
  return pwk::RunOnTerminal("PWK.EXE", [&](pwk::Console& console) {
    const pwk::SystemClock clock;
    // The settings are moved out, so this body is good for a single run; the clock is local to it
    // and outlives the call that borrows it.
    pwk::RunCatalogue(console, clock, std::move(*settings));
  });
}
