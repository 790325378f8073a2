#include "terminal/program_main.hpp"

#include <cstdio>

#include "base/program_stop.hpp"
#include "console/console.hpp"
#include "console/program_body.hpp"
#include "terminal/terminal.hpp"

namespace pwk {

int RunOnTerminal(const char* program_name, const std::function<void(Console&)>& body) {
  Console console;
  std::string why;
  std::unique_ptr<Terminal> terminal = Terminal::Open(console, &why);
  if (!terminal) {
    std::fprintf(stderr, "%s %s\n", program_name, why.c_str());
    return 1;
  }
  console.SetKeySource(terminal.get());
  console.SetEvents(terminal.get());
  // A wait on a printer or a spooler ends on Ctrl-C or a terminating signal, as a key
  // wait does.
  SetStopPoll([&console] { console.CheckBreak(); });
  const ProgramStop stop = RunBody(console, [&] { body(console); });
  SetStopPoll(nullptr);
  terminal->Present();
  terminal->Restore();
  // The message stays readable once the terminal's own screen is back.
  if (!stop.message.empty()) std::fprintf(stderr, "%s\n", stop.message.c_str());
  if (!stop.message.empty() && !stop.detail.empty())
    std::fprintf(stderr, "%s\n", stop.detail.c_str());
  if (stop.exit_code == kExitBreak) std::fprintf(stderr, "^C\n");
  return stop.exit_code;
}

}  // namespace pwk
