// INSTALL.EXE: sets up \PWK on drive C or D.
#include "installer/installer.hpp"
#include "installer/interpreter_start.hpp"
#include "shell/program_main.hpp"

int main() {
  // Before the terminal installs its handlers: the interpreter gets the system's.
  pwk::install::RecordSystemHandling();
  pwk::install::AnchorDriveRoots();
  return pwk::RunOnTerminal("INSTALL.EXE", pwk::install::RunInstaller);
}
