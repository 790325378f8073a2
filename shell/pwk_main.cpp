// PWK.EXE: the catalogue program.
#include "shell/program_main.hpp"
#include "shell/startup.hpp"

int main() {
  return pwk::RunOnTerminal("PWK.EXE", pwk::RunCatalogue);
}
