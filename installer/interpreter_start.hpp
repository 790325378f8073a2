#pragma once
// Starting the command interpreter: the program COMSPEC names (read afresh each time),
// else the COMMAND.COM beside this program; the command line split at blanks into its
// arguments, no shell in between.

#include <signal.h>
#include <termios.h>

#include <string>
#include <string_view>

namespace pwk {
class Console;
}

namespace pwk::install {

struct StartOutcome {
  bool started = false;    // false: the program could not be executed
  bool succeeded = false;  // it ended normally with exit status 0
};

enum class InterpreterOutput {
  kIntoConsole,         // through a pipe, written on the console from the cursor
  kStraightToTerminal,  // inherited: the terminal has been handed back
};

// Remembers how signals were handled when the program started, before any handler of
// its own is installed: the interpreter runs under that handling.
void RecordSystemHandling();

// The folder that holds this program (where the COMMAND.COM that stands in for COMSPEC lies).
std::string ProgramFolder();

// Starts the interpreter (COMSPEC's value; empty, the COMMAND.COM in ProgramFolder) with
// the command line in the working directory (empty: the current one) and waits for it to
// end; its output kIntoConsole goes on this console.
StartOutcome StartInterpreter(Console& console, std::string_view comspec,
                              std::string_view command_line, InterpreterOutput output,
                              const std::string& working_directory = {});

// While it lives, Ctrl-C reaches the started interpreter under the system's handling:
// the terminal turns Ctrl-C into a signal again, and this program lets it pass by.
class SystemHandling {
 public:
  SystemHandling();
  ~SystemHandling();
  SystemHandling(const SystemHandling&) = delete;
  SystemHandling& operator=(const SystemHandling&) = delete;

 private:
  struct sigaction own_interrupt_ {};
  struct sigaction own_quit_ {};
  struct termios own_terminal_ {};
  bool terminal_changed_ = false;
};

}  // namespace pwk::install
