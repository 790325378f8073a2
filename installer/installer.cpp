#include "installer/installer.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/program_stop.hpp"
#include "console/console.hpp"
#include "console/dos_keys.hpp"
#include "host/data_lock.hpp"
#include "host/host_files.hpp"
#include "host/host_paths.hpp"
#include "installer/interpreter_start.hpp"

namespace pwk::install {

namespace {

void Report(Installation& setup, const std::string& problem) {
  setup.console.PutText(problem);
  setup.console.PutLine();
  setup.copy_problems.push_back(problem);
}

// Copies one program file with the interpreter, its output from the cursor at (17, row).
// A copy that the interpreter reports as failed gets a line of its own under its
// message, so the completion screen never follows a copy that silently did not happen.
StartOutcome CopyProgramFile(Installation& setup, std::string_view file, std::string_view directory,
                             int row) {
  Console& con = setup.console;
  con.SetForeground(kWhite);
  con.SetBackground(kCyan);
  con.MoveTo(17, row);
  std::string command_line = "/C Copy " + std::string(file) + " " + std::string(directory);
  // The program files are taken from the current directory, as the owner started us.
  StartOutcome outcome =
      StartInterpreter(con, setup.settings.comspec, command_line, InterpreterOutput::kIntoConsole);
  if (outcome.started && !outcome.succeeded) {
    if (con.CursorColumn() != 1) con.PutLine();
    con.MoveTo(17, con.CursorRow());
    Report(setup, "Could not copy " + std::string(file));
  }
  return outcome;
}

}  // namespace

void AnchorDriveRoots(const host::SettingSource& source) {
  for (const char* variable : {"PWK_DRIVE_C", "PWK_DRIVE_D"}) {
    const std::string root = source(variable).value_or("");
    if (root.empty() || root[0] == '/') continue;
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(root, ec);
    if (!ec) ::setenv(variable, absolute.c_str(), 1);
  }
}

char AskDrive(Console& con) {
  for (;;) {
    con.MoveTo(54, 8);
    int key = UpcaseKey(con.GetKey());
    if (key == 'C' || key == 'D') return static_cast<char>(key);
    if (key == kEsc) return 0;
  }
}

void PrepareDriveRoot(const Installation& setup, char drive) {
  std::string root = setup.settings.drives.Root(drive);
  std::error_code ec;
  if (!root.empty() && !std::filesystem::exists(root, ec) && !ec)
    std::filesystem::create_directories(root, ec);
  if (root.empty())
    IoCheck(kErrDriveNotReady,
            std::string("cannot make directory: drive ") + drive + ": has no folder");
  if (ec) IoCheck(kErrDriveNotReady, "cannot make directory: " + root + ": " + ec.message());
  if (!std::filesystem::is_directory(root, ec))
    IoCheck(kErrDriveNotReady, "cannot make directory: " + root + ": " +
                                   (ec ? ec.message() : std::string("not a directory")));
}

void CreateDataFiles(const Installation& setup, std::string_view directory) {
  // Whole before anything else reads or changes them: another copy of the catalogue or
  // the platterwick command waits until all six are made. The installer makes no lock file
  // (the first save does), so its folder holds just what it installs.
  host::DataLock lock(setup.settings.drives.HostPath(directory), host::DataLock::Mode::kExclusive,
                      host::DataLock::LockFile::kUseIfPresent);
  for (std::string_view name : kDataFiles)
    host::CreateFile(
        setup.settings.drives.HostPath(std::string(directory) + "\\" + std::string(name)));
}

void CopyProgramFiles(Installation& setup, std::string_view directory) {
  setup.copy_problems.clear();
  StartOutcome second;
  {
    SystemHandling system_handling;
    DrawCopyScreen(setup);
    CopyProgramFile(setup, "PWK.EXE", directory, 10);
    second = CopyProgramFile(setup, "README.EXE", directory, 13);
  }
  if (!second.started) Report(setup, "Could not execute COMMAND.COM");
  setup.console.PutLine();
  setup.console.Show();
}

void FinishInstallation(Installation& setup, char drive) {
  Console& con = setup.console;
  const std::string host_directory =
      setup.settings.drives.HostPath(std::string(1, drive) + ":\\PWK");
  if (::chdir(host_directory.c_str()) != 0) {
    const int error = errno;
    IoCheck(host::ErrorNumber(error, host::Access::kRead, host_directory),
            HostErrorDetail("cannot change to directory", host_directory, error));
  }
  DrawCompletionScreen(setup, drive);
  con.GetKey();
  // The listing is to stay on the screen: the terminal is handed back first.
  con.Suspend();
  StartInterpreter(con, setup.settings.comspec, "/C CLS", InterpreterOutput::kStraightToTerminal);
  StartInterpreter(con, setup.settings.comspec, "/C DIR/W", InterpreterOutput::kStraightToTerminal);
  for (const std::string& problem : setup.copy_problems)
    std::fprintf(stderr, "%s\n", problem.c_str());
  setup.copy_problems.clear();
  // A Ctrl-C during the listing ends the installer as it would anywhere else.
  con.CheckBreak();
}

void InstallOn(Installation& setup, char drive) {
  const std::string directory = std::string(1, drive) + ":\\PWK";
  PrepareDriveRoot(setup, drive);
  host::MakeDirectory(setup.settings.drives.HostPath(directory));
  CreateDataFiles(setup, directory);
  CopyProgramFiles(setup, directory);
  FinishInstallation(setup, drive);
}

void RunInstaller(Installation& setup, char drive) {
  if (drive == 0) {
    DrawDriveQuestion(setup);
    drive = AskDrive(setup.console);
  }
  if (drive != 0) InstallOn(setup, drive);
}

char DriveArgument(int argc, const char* const* argv) {
  if (argc < 3 || std::string_view(argv[1]) != "--drive") return 0;
  const std::string_view value = argv[2];
  if (value.size() != 1) return 0;
  const int letter = UpcaseKey(static_cast<unsigned char>(value[0]));
  return letter == 'C' || letter == 'D' ? static_cast<char>(letter) : 0;
}

}  // namespace pwk::install
