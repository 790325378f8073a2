#include "cli/launcher.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "cli/standard_streams.hpp"
#include "host/host_paths.hpp"
#include "host/process_spawn.hpp"

namespace pwk::cli {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPrograms[] = {"PWK.EXE", "INSTALL.EXE", "README.EXE", "COMMAND.COM"};

bool HoldsThePrograms(const fs::path& folder) {
  std::error_code ec;
  for (const char* name : kPrograms) {
    if (!fs::is_regular_file(folder / name, ec)) return false;
  }
  return true;
}

// The roots as absolute paths, here and in the environment: the programs started later
// work in other directories, where a relative root or a default would name another folder.
void AnchorDriveRoots(host::DriveMap& drives) {
  for (char drive : {'C', 'D'}) {
    std::error_code ec;
    fs::path root = fs::absolute(drives.Root(drive), ec);
    if (ec) continue;
    std::string variable = std::string("PWK_DRIVE_") + drive;
    ::setenv(variable.c_str(), root.c_str(), 1);
    drives.SetRoot(drive, root.string());
  }
}

fs::path InstalledFolder(const host::DriveMap& drives, char drive) {
  return fs::path(drives.Root(drive)) / "PWK";
}

bool IsInstalled(const host::DriveMap& drives, char drive) {
  std::error_code ec;
  return fs::is_directory(InstalledFolder(drives, drive), ec);
}

// INSTALL.EXE in the programs' folder, which it copies from, told the drive when one was
// chosen (it then asks nothing); waits for it as a shell does, letting the terminal's
// Ctrl-C reach the installer alone. Returns its exit status.
int RunInstaller(const fs::path& programs, char drive) {
  struct sigaction ignore {
  }, old_interrupt{}, old_quit{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &old_interrupt);
  sigaction(SIGQUIT, &ignore, &old_quit);
  fs::path installer = programs / "INSTALL.EXE";
  host::SpawnRequest request;
  request.program = installer.string();
  request.working_directory = programs.string();
  if (drive != 0) request.args = {"--drive", std::string(1, drive)};
  // The installer gets the handling this program had, not the ignoring done here.
  if (old_interrupt.sa_handler != SIG_IGN) request.default_signals.push_back(SIGINT);
  if (old_quit.sa_handler != SIG_IGN) request.default_signals.push_back(SIGQUIT);
  int outcome = 1;
  if (const pid_t child = host::Spawn(request); child < 0) {
    cli::SayOnStandardError("platterwick: cannot start " + installer.string() + ": " +
                            std::strerror(errno) + "\n");
  } else {
    const int status = host::WaitForChild(child);
    outcome = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  sigaction(SIGINT, &old_interrupt, nullptr);
  sigaction(SIGQUIT, &old_quit, nullptr);
  return outcome;
}

}  // namespace

std::string NotInstalledMessage(const host::DriveMap& drives, char drive) {
  if (drive != 0)
    return std::string("Platterwick is not installed on drive ") + drive + ": there is no " +
           InstalledFolder(drives, drive).string() + " (platterwick --drive " + drive +
           " installs it)";
  return "Platterwick is not installed: there is no " + InstalledFolder(drives, 'C').string() +
         " or " + InstalledFolder(drives, 'D').string() +
         " (platterwick installs it: choose drive C or D)";
}

char InstalledDrive(const host::DriveMap& drives, char chosen) {
  for (char drive : {'C', 'D'}) {
    if ((chosen == 0 || chosen == drive) && IsInstalled(drives, drive)) return drive;
  }
  return 0;
}

fs::path ProgramsFolder(const fs::path& program) {
  fs::path folder = program.parent_path();
  for (const fs::path& candidate : {folder, folder / ".." / "lib" / "platterwick"}) {
    if (HoldsThePrograms(candidate)) return candidate.lexically_normal();
  }
  return {};
}

int InstallThenStart(char drive, host::Settings settings) {
  host::DriveMap& drives = settings.drives;
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  fs::path programs = ec ? fs::path() : ProgramsFolder(self);
  if (programs.empty()) {
    cli::SayOnStandardError(
        "platterwick: PWK.EXE, INSTALL.EXE, README.EXE and COMMAND.COM are neither beside " +
        self.string() + " nor in ../lib/platterwick\n");
    return 1;
  }
  AnchorDriveRoots(drives);
  if (InstalledDrive(drives, drive) == 0) {
    // Only a drive without \PWK is ever offered: the one chosen, else C or D when
    // neither has one.
    int outcome = RunInstaller(programs, drive);
    if (outcome != 0) return outcome;
  }
  if (char installed = InstalledDrive(drives, drive)) {
    fs::path folder = InstalledFolder(drives, installed);
    fs::path catalogue = programs / "PWK.EXE";
    if (::chdir(folder.c_str()) != 0) {
      cli::SayOnStandardError("platterwick: cannot change to " + folder.string() + ": " +
                              std::strerror(errno) + "\n");
      return 1;
    }
    ::execl(catalogue.c_str(), catalogue.c_str(), static_cast<char*>(nullptr));
    cli::SayOnStandardError("platterwick: cannot start " + catalogue.string() + ": " +
                            std::strerror(errno) + "\n");
    return 1;
  }
  cli::SayOnStandardError(NotInstalledMessage(drives, drive) + "\n");
  return 1;
}

}  // namespace pwk::cli
