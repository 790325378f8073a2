/*
 * Starts a child process through posix_spawn and later waits for it, polls it or ends it. Spawn
 * turns a request into attributes and an ordered list of file actions, and returns the process id
 * the other functions take. WaitForChild blocks, ChildEnded looks without blocking, and
 * EndProcessGroup repeats that look between timed waits on ChildEndFd's descriptor. Getting the
 * status reaps the child, so its id must not be used afterwards.
 */
#include "host/process_spawn.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "host/unique_fd.hpp"

extern char** environ;

namespace pwk::host {

namespace {

// Owns both posix_spawn objects, so they are destroyed on each way out of Spawn; a copy would
// destroy them twice.
class SpawnSettings {
 public:
  SpawnSettings() {
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_init(&actions);
  }
  ~SpawnSettings() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;

  posix_spawnattr_t attr;
  posix_spawn_file_actions_t actions;
};

void Redirect(posix_spawn_file_actions_t& actions, int from, int standard_file) {
  if (from == SpawnRequest::kNull)
    posix_spawn_file_actions_addopen(&actions, standard_file, "/dev/null",
                                     standard_file == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
  else if (from >= 0)
    posix_spawn_file_actions_adddup2(&actions, from, standard_file);
}

}  // namespace

// Runs of blanks yield no empty words: " a \tb" gives "a" and "b", and a line of blanks gives
// none.
std::vector<std::string> SplitAtBlanks(std::string_view line) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at < line.size()) {
    if (line[at] == ' ' || line[at] == '\t') {
      ++at;
      continue;
    }
    size_t end = line.find_first_of(" \t", at);
    if (end == std::string_view::npos) end = line.size();
    words.emplace_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

pid_t Spawn(const SpawnRequest& request) {
  SpawnSettings settings;
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int signal : request.default_signals) sigaddset(&defaults, signal);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&settings.attr, &defaults);
  posix_spawnattr_setsigmask(&settings.attr, &none);
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
  if (request.own_process_group) {
    posix_spawnattr_setpgroup(&settings.attr, 0);
    flags |= POSIX_SPAWN_SETPGROUP;
  }
  posix_spawnattr_setflags(&settings.attr, flags);
  // The child carries out the file actions in the order added, before it loads the program, so a
  // relative program path is looked up from the new directory.
  if (!request.working_directory.empty())
    posix_spawn_file_actions_addchdir_np(&settings.actions, request.working_directory.c_str());
  Redirect(settings.actions, request.input, STDIN_FILENO);
  Redirect(settings.actions, request.output, STDOUT_FILENO);
  // Added after the output's redirection, so errors given as descriptor 1 follow the child's new
  // standard output.
  Redirect(settings.actions, request.errors, STDERR_FILENO);

  std::vector<char*> argv;
  std::string name = request.name.empty() ? request.program : request.name;
  // argv needs writable strings, so name and arguments are copied; the copies must stay unchanged
  // until posix_spawn returns, since argv points into them.
  std::vector<std::string> args = request.args;
  argv.push_back(name.data());
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t child = -1;
  const int error = posix_spawn(&child, request.program.c_str(), &settings.actions, &settings.attr,
                                argv.data(), environ);
  // posix_spawn returns its error number instead of setting errno, which callers of Spawn read.
  if (error != 0) {
    errno = error;
    return -1;
  }
  return child;
}

int WaitForChild(pid_t child) {
  int status = 0;
  if (RetryOnInterrupt([&] { return ::waitpid(child, &status, 0); }) < 0) return 0;
  return status;
}

}  // namespace pwk::host

namespace pwk::host {

UniqueFd ChildEndFd(pid_t child) {
#ifdef SYS_pidfd_open
  // The system call itself: not every C library declares its wrapper for C++.
  return UniqueFd(static_cast<int>(::syscall(SYS_pidfd_open, child, 0)));
#else
  (void)child;
  return {};
#endif
}

std::optional<int> ChildEnded(pid_t child) {
  int status = 0;
  const pid_t ended = RetryOnInterrupt([&] { return ::waitpid(child, &status, WNOHANG); });
  if (ended == 0) return std::nullopt;
  return ended < 0 ? 0 : status;
}

void EndProcessGroup(pid_t child, std::chrono::milliseconds grace) {
  constexpr std::chrono::milliseconds kAfterKill{200};
  // A negative id addresses the whole group; when no such group exists, the signal goes to the
  // child alone.
  auto signal_group = [child](int signal) {
    if (::kill(-child, signal) != 0 && errno == ESRCH) ::kill(child, signal);
  };
  // A stopped spooler takes SIGTERM only once it runs again.
  signal_group(SIGTERM);
  signal_group(SIGCONT);
  const UniqueFd end = ChildEndFd(child);
  auto ended_within = [&](std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      // Tests whether a status is there, not its value: a normal end, status 0, counts as ended.
      // Looking before the deadline check gives even a zero limit one look.
      if (ChildEnded(child)) return true;
      // Rounded up, so 0.3 ms left waits 1 ms rather than spinning on zero timeouts.
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      struct pollfd watched = {end.Get(), POLLIN, 0};
      const int wait_ms = end ? static_cast<int>(left.count()) : 5;
      ::poll(&watched, end ? 1 : 0, std::min(wait_ms, static_cast<int>(left.count())));
    }
  };
  if (ended_within(grace)) return;
  signal_group(SIGKILL);
  ended_within(kAfterKill);
}

}  // namespace pwk::host
