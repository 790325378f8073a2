// INSTALL.EXE: sets up \PWK on drive C or D.
#include <string>
#include <utility>

#include "base/clock.hpp"
#include "base/program_info.hpp"
#include "host/settings.hpp"
#include "installer/installer.hpp"
#include "installer/interpreter_start.hpp"
#include "terminal/program_main.hpp"

namespace {

const pwk::ProgramInfo kInfo{
    "INSTALL.EXE",
    "INSTALL.EXE [--drive C|D | --help | --version]",
    "The Platterwick installer: asks for drive C or D, makes \\PWK there with its six\n"
    "empty data files and copies PWK.EXE and README.EXE into it from the working\n"
    "directory, so start it in the folder that holds the programs. With --drive (as\n"
    "platterwick --drive starts it) it installs on that drive without asking. Other\n"
    "arguments are ignored.",
    {pwk::Setting::kDrives, pwk::Setting::kComspec},
    "  0    installed, or left with Esc at the drive question\n"
    "  1    no terminal it can drive (TERM unset or \"dumb\", or not a terminal)\n"
    "  NNN  a run-time error, by its number: 5 when \\PWK exists already or cannot be\n"
    "       made, 152 when the drive's folder cannot be made\n"
    "  255  Ctrl-C\n"};

}  // namespace

int main(int argc, char** argv) {
  if (auto answered = pwk::AnswerInfoRequest(argc, argv, kInfo)) return *answered;
  // Before the terminal installs its handlers: the interpreter gets the system's.
  pwk::install::RecordSystemHandling();
  pwk::install::AnchorDriveRoots(pwk::host::EnvironmentValue);
  // Neither PWK_PRINTER_CHARSET nor PWK_MAX_ENTRIES is the installer's: a bad one is not
  // its to tell.
  std::string unused_error;
  pwk::host::Settings settings =
      pwk::host::ReadEverySetting(pwk::host::EnvironmentValue, unused_error);
  const char drive = pwk::install::DriveArgument(argc, argv);
  return pwk::RunOnTerminal("INSTALL.EXE", [&settings, drive](pwk::Console& console) {
    const pwk::SystemClock clock;
    pwk::install::Installation setup(console, clock, std::move(settings));
    pwk::install::RunInstaller(setup, drive);
  });
}
