#include "installer/installer.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "installer/interpreter_start.hpp"
#include "shell/console.hpp"
#include "shell/console_ops.hpp"
#include "shell/dos_keys.hpp"
#include "shell/host_files.hpp"
#include "shell/host_paths.hpp"
#include "shell/program_main.hpp"
#include "shell/program_stop.hpp"
#include "shell/screen_kit.hpp"
#include "shell/system_date.hpp"
#include "shell/terminal.hpp"

namespace pwk::install {

namespace {

// The copy screen gives way to the completion screen at once, so what went wrong with
// the copies is said again once the terminal is handed back.
std::vector<std::string> gCopyProblems;

void Report(const std::string& problem) {
  PutText(problem);
  PutLine();
  gCopyProblems.push_back(problem);
}

// Copies one program file with the interpreter, its output from the cursor at (17, row).
// A copy that the interpreter reports as failed gets a line of its own under its
// message, so the completion screen never follows a copy that silently did not happen.
StartOutcome CopyProgramFile(std::string_view file, std::string_view directory, int row) {
  SetForeground(kWhite);
  SetBackground(kCyan);
  MoveTo(17, row);
  std::string command_line = "/C Copy " + std::string(file) + " " + std::string(directory);
  // The program files are taken from the current directory, as the owner started us.
  StartOutcome outcome = StartInterpreter(command_line, InterpreterOutput::kIntoConsole);
  if (outcome.started && !outcome.succeeded) {
    if (TheConsole().CursorColumn() != 1) PutLine();
    MoveTo(17, TheConsole().CursorRow());
    Report("Could not copy " + std::string(file));
  }
  return outcome;
}

}  // namespace

void AnchorDriveRoots() {
  for (const char* variable : {"PWK_DRIVE_C", "PWK_DRIVE_D"}) {
    const char* root = std::getenv(variable);
    if (root == nullptr || *root == '\0' || *root == '/') continue;
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(root, ec);
    if (!ec) ::setenv(variable, absolute.c_str(), 1);
  }
}

char AskDrive() {
  for (;;) {
    MoveTo(54, 8);
    int key = UpcaseKey(GetKey());
    if (key == 'C' || key == 'D') return static_cast<char>(key);
    if (key == kEsc) return 0;
  }
}

void PrepareDriveRoot(char drive) {
  std::string root = host::DriveRoot(drive);
  std::error_code ec;
  if (!root.empty() && !std::filesystem::exists(root, ec) && !ec)
    std::filesystem::create_directories(root, ec);
  if (root.empty() || ec || !std::filesystem::is_directory(root, ec)) IoCheck(kErrDriveNotReady);
}

void CreateDataFiles(std::string_view directory) {
  for (std::string_view name : kDataFiles)
    host::CreateFile(host::HostPath(std::string(directory) + "\\" + std::string(name)));
}

void CopyProgramFiles(std::string_view directory) {
  gCopyProblems.clear();
  StartOutcome second;
  {
    SystemHandling system_handling;
    DrawCopyScreen();
    CopyProgramFile("PWK.EXE", directory, 10);
    second = CopyProgramFile("README.EXE", directory, 13);
  }
  if (!second.started) Report("Could not execute COMMAND.COM");
  PutLine();
  if (Terminal* terminal = ActiveTerminal()) terminal->Present();
}

void FinishInstallation(char drive) {
  const std::string host_directory = host::HostPath(std::string(1, drive) + ":\\PWK");
  if (::chdir(host_directory.c_str()) != 0)
    IoCheck(host::ErrorNumber(errno, host::Access::kRead, host_directory));
  DrawCompletionScreen(drive);
  GetKey();
  // The listing is to stay on the screen: the terminal is handed back first.
  if (Terminal* terminal = ActiveTerminal()) terminal->Restore();
  StartInterpreter("/C CLS", InterpreterOutput::kStraightToTerminal);
  StartInterpreter("/C DIR/W", InterpreterOutput::kStraightToTerminal);
  for (const std::string& problem : gCopyProblems) std::fprintf(stderr, "%s\n", problem.c_str());
  gCopyProblems.clear();
  // A Ctrl-C during the listing ends the installer as it would anywhere else.
  TheConsole().CheckBreak();
}

void InstallOn(char drive) {
  const std::string directory = std::string(1, drive) + ":\\PWK";
  PrepareDriveRoot(drive);
  host::MakeDirectory(host::HostPath(directory));
  CreateDataFiles(directory);
  CopyProgramFiles(directory);
  FinishInstallation(drive);
}

void RunInstaller() {
  StartDate = host::SystemDate();
  DrawDriveQuestion();
  if (char drive = AskDrive(); drive != 0) InstallOn(drive);
}

}  // namespace pwk::install
