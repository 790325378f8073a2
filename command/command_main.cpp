// COMMAND.COM: runs one command line given as "/C command" and ends with its outcome.
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "command/interpreter.hpp"
#include "shell/host_files.hpp"

namespace {

void OnInterrupt(int) {
  pwk::command::gInterrupted = 1;
}

}  // namespace

int main(int argc, char** argv) {
  // An interrupt that the starting program let through ends the command after its
  // clean-up; one that it ignores stays ignored.
  struct sigaction current {};
  sigaction(SIGINT, nullptr, &current);
  if (current.sa_handler != SIG_IGN) {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: a blocked read returns and sees the flag
    sigaction(SIGINT, &action, nullptr);
  }
  std::vector<std::string> args(argv + 1, argv + argc);
  int outcome = pwk::command::RunCommandLine(
      args, [](std::string_view text) { (void)pwk::host::WriteAll(STDOUT_FILENO, text); });
  if (outcome == pwk::command::kInterrupted) {
    // The caller learns of the interrupt the usual way: the process ends by the signal.
    std::signal(SIGINT, SIG_DFL);
    std::raise(SIGINT);
  }
  return outcome == pwk::command::kSucceeded ? 0 : 1;
}
