#include "installer/interpreter_start.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <vector>

#include "shell/console.hpp"
#include "shell/dos_keys.hpp"

extern char** environ;

namespace pwk::install {

namespace {

// The signals whose handling the interpreter takes over from the system.
constexpr std::array<int, 6> kSystemSignals = {SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGHUP, SIGTSTP};
std::array<bool, kSystemSignals.size()> gIgnoredAtStart{};

std::string InterpreterProgram() {
  if (const char* comspec = std::getenv("COMSPEC"); comspec != nullptr && *comspec != '\0')
    return comspec;
  return ProgramFolder() + "/COMMAND.COM";
}

std::vector<std::string> SplitAtBlanks(std::string_view line) {
  std::vector<std::string> words;
  size_t at = 0;
  while ((at = line.find_first_not_of(' ', at)) != std::string_view::npos) {
    size_t end = std::min(line.find(' ', at), line.size());
    words.emplace_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

// The interpreter writes as a DOS program does; a lone 10 from a host program still
// starts its next line at the left, as the terminal would show it.
void ShowOnConsole(Console& console, int fd) {
  std::array<char, 4096> chunk;
  for (;;) {
    ssize_t got = ::read(fd, chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
    for (ssize_t i = 0; i < got; ++i) {
      if (chunk[i] == kLineFeed)
        console.PutLine();
      else
        console.PutChar(static_cast<uint8_t>(chunk[i]));
    }
    console.Show();
  }
}

class SpawnSettings {
 public:
  SpawnSettings() {
    posix_spawnattr_init(&attr_);
    posix_spawn_file_actions_init(&actions_);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (size_t i = 0; i < kSystemSignals.size(); ++i)
      if (!gIgnoredAtStart[i]) sigaddset(&defaults, kSystemSignals[i]);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr_, &defaults);
    posix_spawnattr_setsigmask(&attr_, &none);
    posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  }
  ~SpawnSettings() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attr_);
  }
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;

  posix_spawnattr_t attr_;
  posix_spawn_file_actions_t actions_;
};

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
  ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (length <= 0) return ".";
  std::string self(path.data(), static_cast<size_t>(length));
  auto slash = self.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : self.substr(0, slash);
}

StartOutcome StartInterpreter(Console& console, std::string_view command_line,
                              InterpreterOutput output, const std::string& working_directory) {
  std::string program = InterpreterProgram();
  std::vector<std::string> words = SplitAtBlanks(command_line);
  std::vector<char*> argv;
  argv.push_back(program.data());
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  SpawnSettings settings;
  if (!working_directory.empty())
    posix_spawn_file_actions_addchdir_np(&settings.actions_, working_directory.c_str());
  std::array<int, 2> pipe_ends = {-1, -1};
  if (output == InterpreterOutput::kIntoConsole) {
    if (::pipe2(pipe_ends.data(), O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_adddup2(&settings.actions_, pipe_ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&settings.actions_, pipe_ends[1], STDERR_FILENO);
  }
  pid_t child = -1;
  int error = posix_spawn(&child, program.c_str(), &settings.actions_, &settings.attr_, argv.data(),
                          environ);
  if (pipe_ends[1] >= 0) ::close(pipe_ends[1]);
  if (error != 0) {
    if (pipe_ends[0] >= 0) ::close(pipe_ends[0]);
    return {};
  }
  if (pipe_ends[0] >= 0) {
    ShowOnConsole(console, pipe_ends[0]);
    ::close(pipe_ends[0]);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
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

SystemHandling::~SystemHandling() {
  if (terminal_changed_) ::tcsetattr(STDIN_FILENO, TCSANOW, &own_terminal_);
  sigaction(SIGQUIT, &own_quit_, nullptr);
  sigaction(SIGINT, &own_interrupt_, nullptr);
}

}  // namespace pwk::install
