/*
 * Runs the command interpreter as a child process, waits for it and tells whether it started and
 * whether it ended well. Its output goes through a pipe onto the console or straight to the
 * terminal. RecordSystemHandling must run before the program installs its own signal handlers,
 * because StartInterpreter picks the child's default signals from what it stored. A SystemHandling
 * object held around a start makes this program ignore Ctrl-C while the child can still be ended
 * by it.
 */
#include "installer/interpreter_start.hpp"

#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <vector>

#include "console/console.hpp"
#include "console/dos_keys.hpp"
#include "host/process_spawn.hpp"
#include "host/unique_fd.hpp"

namespace pwk::install {

namespace {

// The signals whose handling the interpreter takes over from the system.
constexpr std::array<int, 6> kSystemSignals = {SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGHUP, SIGTSTP};
// Shares its index with kSystemSignals; until RecordSystemHandling has run, each signal counts as
// not ignored.
std::array<bool, kSystemSignals.size()> gIgnoredAtStart{};

std::string InterpreterProgram(std::string_view comspec) {
  if (!comspec.empty()) return std::string(comspec);
  return ProgramFolder() + "/COMMAND.COM";
}

// The interpreter writes as a DOS program does; a lone 10 from a host program still
// starts its next line at the left, as the terminal would show it.
void ShowOnConsole(Console& console, int fd) {
  std::array<char, 4096> chunk;
  for (;;) {
    const ssize_t got =
        host::RetryOnInterrupt([&] { return ::read(fd, chunk.data(), chunk.size()); });
    // Zero is the end of the output; a read error ends the display in the same way.
    if (got <= 0) return;
    for (ssize_t i = 0; i < got; ++i) {
      if (chunk[i] == kLineFeed)
        console.PutLine();
      else
        console.PutChar(static_cast<uint8_t>(chunk[i]));
    }
    // Shown after each chunk, so the output appears while the interpreter is still running.
    console.Show();
  }
}

}  // namespace

void RecordSystemHandling() {
  for (size_t i = 0; i < kSystemSignals.size(); ++i) {
    struct sigaction current {};
    sigaction(kSystemSignals[i], nullptr, &current);
    gIgnoredAtStart[i] = current.sa_handler == SIG_IGN;
  }
}

std::string ProgramFolder() {
  std::array<char, 4096> path{};
  // readlink adds no terminating zero, so the string is built from the returned length.
  ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (length <= 0) return ".";
  std::string self(path.data(), static_cast<size_t>(length));
  auto slash = self.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : self.substr(0, slash);
}

StartOutcome StartInterpreter(Console& console, std::string_view comspec,
                              std::string_view command_line, InterpreterOutput output,
                              const std::string& working_directory) {
  host::SpawnRequest request;
  request.program = InterpreterProgram(comspec);
  request.args = host::SplitAtBlanks(command_line);
  request.working_directory = working_directory;
  // A signal ignored at the start is left out, so it is not put back to its default. SIGINT is
  // listed otherwise, even while SystemHandling ignores it here.
  for (size_t i = 0; i < kSystemSignals.size(); ++i)
    if (!gIgnoredAtStart[i]) request.default_signals.push_back(kSystemSignals[i]);
  host::Pipe pipe;
  if (output == InterpreterOutput::kIntoConsole) {
    pipe = host::MakePipe();
    if (!pipe.read_end) return {};
    request.output = pipe.write_end.Get();
    request.errors = pipe.write_end.Get();
  }
  const pid_t child = host::Spawn(request);
  // Only the interpreter writes into the pipe: its end comes when the interpreter's does.
  pipe.write_end.Reset();
  if (child < 0) return {};
  // The pipe is emptied before the wait: a child blocked on a full pipe would never end.
  if (pipe.read_end) ShowOnConsole(console, pipe.read_end.Get());
  const int status = host::WaitForChild(child);
  // An interpreter killed by a signal counts as started but not succeeded.
  return {true, WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

SystemHandling::SystemHandling() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &own_interrupt_);
  sigaction(SIGQUIT, &ignore, &own_quit_);
  if (::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &own_terminal_) == 0) {
    struct termios letting_through = own_terminal_;
    letting_through.c_lflag |= ISIG;
    // A suspend key would stop this program along with the interpreter.
    letting_through.c_cc[VSUSP] = _POSIX_VDISABLE;
    terminal_changed_ = ::tcsetattr(STDIN_FILENO, TCSANOW, &letting_through) == 0;
  }
}

// The terminal goes back first, so a Ctrl-C signal raised until then is still ignored.
SystemHandling::~SystemHandling() {
  if (terminal_changed_) ::tcsetattr(STDIN_FILENO, TCSANOW, &own_terminal_);
  sigaction(SIGQUIT, &own_quit_, nullptr);
  sigaction(SIGINT, &own_interrupt_, nullptr);
}

}  // namespace pwk::install
