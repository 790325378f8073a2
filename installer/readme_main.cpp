// README.EXE: shows the user guide and ends.
#include "installer/user_guide.hpp"
#include "shell/program_main.hpp"

int main() {
  return pwk::RunOnTerminal("README.EXE", [] { pwk::readme::ShowUserGuide(); });
}
