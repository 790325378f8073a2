#pragma once
// A program in an 80x25 pseudo-terminal, for benchmarks that time the real PWK.EXE from a
// key to the screen it draws, and a reference command timed the same way.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

extern char** environ;

namespace pwk::bench {

using Clock = std::chrono::steady_clock;

inline double MsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

class PtySession {
 public:
  // Starts the program in dir with exactly the given environment (NAME=value).
  PtySession(const std::string& program, const std::string& dir,
             const std::vector<std::string>& env) {
    struct winsize size {};
    size.ws_row = 25;
    size.ws_col = 80;
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) throw std::runtime_error("forkpty failed");
    if (pid_ == 0) {
      if (chdir(dir.c_str()) != 0) _exit(126);
      clearenv();
      for (const std::string& setting : env) putenv(const_cast<char*>(setting.c_str()));
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~PtySession() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  pid_t Pid() const { return pid_; }

  void Send(std::string_view keys) {
    if (write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
      throw std::runtime_error("write to the terminal failed");
  }

  // Reads until the output holds the text (any output, for an empty text), then on until the
  // program has written nothing for quiet_ms; returns when the last byte before that pause arrived.
  // curses writes a screen in one burst at the key read, so that is the moment the screen was
  // complete.
  Clock::time_point DrawnAfter(std::string_view text, int quiet_ms = 40) {
    std::string out;
    bool found = false;
    Clock::time_point last = Clock::now();
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < deadline) {
      struct pollfd p {
        master_, POLLIN, 0
      };
      const int ready = poll(&p, 1, found ? quiet_ms : 200);
      if (ready == 0) {
        if (found) return last;
        continue;
      }
      char buffer[65536];
      const ssize_t got = read(master_, buffer, sizeof buffer);
      if (got <= 0) break;
      last = Clock::now();
      if (!found) {
        out.append(buffer, static_cast<size_t>(got));
        found = text.empty() || out.find(text) != std::string::npos;
      }
    }
    throw std::runtime_error("the program did not show \"" + std::string(text) + "\"");
  }

  // The peak resident size so far (VmHWM), in kB.
  long PeakRssKb() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
  }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
};

// Milliseconds for one run of a command (no shell), its output thrown away.
inline double TimeCommand(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const auto start = Clock::now();
  pid_t pid;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0)
    throw std::runtime_error("cannot start " + argv[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  const auto end = Clock::now();
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(argv[0] + " failed");
  return MsBetween(start, end);
}

}  // namespace pwk::bench
