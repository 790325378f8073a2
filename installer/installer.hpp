#pragma once
// INSTALL.EXE: asks for drive C or D, makes \PWK with its six empty data files and has
// the command interpreter copy PWK.EXE and README.EXE into it.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.hpp"
#include "console/console.hpp"
#include "host/host_paths.hpp"
#include "host/settings.hpp"

namespace pwk::install {

// The data files, in the order they are made.
inline constexpr std::array<std::string_view, 6> kDataFiles = {
    "CDDATA.DAT", "ETDATA.DAT", "CTDATA.DAT", "ALDATA.DAT", "CONFIG.DAT", "WISHFILE.DAT"};

// What the installer works with, built once by INSTALL.EXE (or a test).
struct Installation {
  Installation(Console& screen, const Clock& time_source, host::Settings chosen)
      : console(screen), settings(std::move(chosen)), start_date(time_source.Today()) {}

  Console& console;
  // The drives and the interpreter (COMSPEC) among them.
  const host::Settings settings;
  // The date of the screens' footer.
  Date start_date;
  // The copy screen gives way to the completion screen at once, so what went wrong with
  // the copies is said again once the terminal is handed back.
  std::vector<std::string> copy_problems;
};

// The whole installer; with a drive ('C' or 'D') given, the drive question is taken as
// answered with it and the installation starts at once.
void RunInstaller(Installation& setup, char drive = 0);

// The drive of "--drive C" or "--drive D" (any case) as the first arguments, as the
// platterwick command starts the installer; 0 otherwise (other arguments are ignored).
char DriveArgument(int argc, const char* const* argv);

// The steps, each on its own for the tests.
void DrawDriveQuestion(Installation& setup);
// 'C' or 'D'; 0 after Esc.
char AskDrive(Console& con);
void InstallOn(Installation& setup, char drive);
// A new host has no drive root yet: it is made. One that cannot be, or that is not a
// directory, is a drive that is not ready.
void PrepareDriveRoot(const Installation& setup, char drive);
// The six files in \PWK of the installation directory ("C:\PWK"), each made empty.
void CreateDataFiles(const Installation& setup, std::string_view directory);
// The copy screen and the two copies, run under the system's handling of Ctrl-C.
void CopyProgramFiles(Installation& setup, std::string_view directory);
// The directory becomes the current one; the completion screen, then CLS and DIR/W.
void FinishInstallation(Installation& setup, char drive);
void DrawCopyScreen(Installation& setup);
void DrawCompletionScreen(Installation& setup, char drive);

// Drive roots given as relative paths (PWK_DRIVE_C, PWK_DRIVE_D, read from the source)
// are fixed to the working directory in the environment at the start, so that the
// interpreter, started elsewhere, finds the same drives.
void AnchorDriveRoots(const host::SettingSource& source);

}  // namespace pwk::install
