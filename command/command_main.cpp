// COMMAND.COM: runs one command line given as "/C command" and ends with its outcome.
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "base/program_info.hpp"
#include "command/interpreter.hpp"
#include "host/host_files.hpp"
#include "host/host_paths.hpp"
#include "host/settings.hpp"

namespace {

const pwk::ProgramInfo kInfo{
    "COMMAND.COM",
    "COMMAND.COM /C COPY source target | /C CLS | /C DIR/W\n"
    "       COMMAND.COM --help | --version",
    "The small command interpreter the Platterwick installer hands its command lines\n"
    "to. COPY copies a file into a directory or onto a file, paths through the drive\n"
    "map; CLS clears the terminal; DIR/W lists the working directory. Each answers\n"
    "as a DOS interpreter does; any other command is a \"Bad command or file name\".",
    {pwk::Setting::kDrives},
    "  0    the command succeeded\n"
    "  1    it failed (a bad command, a file not found, a file not copied)\n"
    "  130  ended by Ctrl-C (SIGINT), after its clean-up\n"};

void OnInterrupt(int) {
  pwk::command::gInterrupted = 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Its command line is read, so only an exact first argument asks for help.
  if (auto answered = pwk::AnswerInfoRequest(argc, argv, kInfo)) return *answered;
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
  // Only the drives are the interpreter's settings.
  std::string unused_error;
  const pwk::host::Settings settings =
      pwk::host::ReadEverySetting(pwk::host::EnvironmentValue, unused_error);
  int outcome = pwk::command::RunCommandLine(settings.drives, args, [](std::string_view text) {
    (void)pwk::host::WriteAll(STDOUT_FILENO, text);
  });
  if (outcome == pwk::command::kInterrupted) {
    // The caller learns of the interrupt the usual way: the process ends by the signal.
    std::signal(SIGINT, SIG_DFL);
    std::raise(SIGINT);
  }
  return outcome == pwk::command::kSucceeded ? 0 : 1;
}
