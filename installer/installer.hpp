#pragma once
// INSTALL.EXE: asks for drive C or D, makes \PWK with its six empty data files and has
// the command interpreter copy PWK.EXE and README.EXE into it.

#include <array>
#include <string>
#include <string_view>

namespace pwk::install {

// The data files, in the order they are made.
inline constexpr std::array<std::string_view, 6> kDataFiles = {
    "CDDATA.DAT", "ETDATA.DAT", "CTDATA.DAT", "ALDATA.DAT", "CONFIG.DAT", "WISHFILE.DAT"};

// The whole installer, on the program console.
void RunInstaller();

// The steps, each on its own for the tests.
void DrawDriveQuestion();
// 'C' or 'D'; 0 after Esc.
char AskDrive();
void InstallOn(char drive);
// A new host has no drive root yet: it is made. One that cannot be, or that is not a
// directory, is a drive that is not ready.
void PrepareDriveRoot(char drive);
// The six files in \PWK of the installation directory ("C:\PWK"), each made empty.
void CreateDataFiles(std::string_view directory);
// The copy screen and the two copies, run under the system's handling of Ctrl-C.
void CopyProgramFiles(std::string_view directory);
// The directory becomes the current one; the completion screen, then CLS and DIR/W.
void FinishInstallation(char drive);
void DrawCopyScreen();
void DrawCompletionScreen(char drive);

// Drive roots given as relative paths are fixed to the working directory at the start,
// so that the interpreter, started elsewhere, finds the same drives.
void AnchorDriveRoots();

}  // namespace pwk::install
