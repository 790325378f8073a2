/*
 * Runs a program body between opening and restoring the terminal, and turns the way it ended into
 * an exit code. A ProgramStop thrown anywhere in the body lands here, so both endings share one
 * clean-up path.
 */
#include "shell/program_main.hpp"

#include <cstdio>

#include "shell/console.hpp"
#include "shell/printer.hpp"
#include "shell/program_stop.hpp"
#include "shell/terminal.hpp"

namespace pwk {

namespace {
Terminal* gTerminal = nullptr;
}  // namespace

Terminal* ActiveTerminal() {
  return gTerminal;
}

int RunOnTerminal(const char* program_name, const std::function<void()>& body) {
  Console console;
  std::string why;
  std::unique_ptr<Terminal> terminal = Terminal::Open(console, &why);
  if (!terminal) {
    std::fprintf(stderr, "%s %s\n", program_name, why.c_str());
    return 1;
  }
  console.SetKeySource(terminal.get());
  console.SetEvents(terminal.get());
  InstallConsole(&console);
  gTerminal = terminal.get();
  // Stays at code 0 with no message when the body returns normally.
  ProgramStop stop;
  try {
    body();
  } catch (const ProgramStop& ended) {
    stop = ended;
  }
  // Shows the last console output before Restore ends curses; the stderr messages must wait until
  // after that.
  terminal->Present();
  terminal->Restore();
  gTerminal = nullptr;
  InstallConsole(nullptr);
  Printer().Close();
  // The message stays readable once the terminal's own screen is back.
  if (!stop.message.empty()) std::fprintf(stderr, "%s\n", stop.message.c_str());
  if (stop.exit_code == kExitBreak) std::fprintf(stderr, "^C\n");
  return stop.exit_code;
}

}  // namespace pwk
