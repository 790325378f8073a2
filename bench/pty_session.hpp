#pragma once
// A program in an 80x25 pseudo-terminal, for benchmarks that time the real PWK.EXE from a
// key to the screen it draws, and a reference command timed the same way.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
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
    return Read(text, quiet_ms, true).last;
  }

  struct Output {
    size_t bytes = 0;          // all read, up to the pause
    Clock::time_point seen{};  // when the text arrived
    Clock::time_point last{};  // when the last byte before the pause arrived
  };
  // As DrawnAfter, but an empty text asks for no output at all (a redraw may send nothing), and
  // says how much was read and when the text arrived.
  Output ReadUntil(std::string_view text, int quiet_ms) { return Read(text, quiet_ms, false); }

  // Waits for the program to end, reading on so its last writes never block; returns its exit
  // code (128 + the signal, when one ended it) and puts its peak resident size in *peak_rss_kb.
  int Wait(long* peak_rss_kb = nullptr) {
    int status = 0;
    struct rusage usage {};
    while (wait4(pid_, &status, WNOHANG, &usage) != pid_) {
      struct pollfd p {
        master_, POLLIN, 0
      };
      if (poll(&p, 1, 20) > 0) {
        char buffer[4096];
        if (read(master_, buffer, sizeof buffer) < 0) usleep(1000);
      }
    }
    pid_ = -1;
    if (peak_rss_kb != nullptr) *peak_rss_kb = usage.ru_maxrss;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  // The peak resident size so far (VmHWM), in kB.
  long PeakRssKb() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
  }

 private:
  Output Read(std::string_view text, int quiet_ms, bool need_output) {
    std::string out;
    Output result;
    result.last = Clock::now();
    bool found = text.empty() && !need_output;
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < deadline) {
      struct pollfd p {
        master_, POLLIN, 0
      };
      const int ready = poll(&p, 1, found ? quiet_ms : 200);
      if (ready == 0) {
        if (found) return result;
        continue;
      }
      char buffer[65536];
      const ssize_t got = read(master_, buffer, sizeof buffer);
      if (got <= 0) {
        if (found) return result;
        break;
      }
      result.last = Clock::now();
      result.bytes += static_cast<size_t>(got);
      if (!found) {
        out.append(buffer, static_cast<size_t>(got));
        found = text.empty() || out.find(text) != std::string::npos;
        if (found) result.seen = result.last;
      }
    }
    throw std::runtime_error("the program did not show \"" + std::string(text) + "\"");
  }

  pid_t pid_ = -1;
  int master_ = -1;
};

// The program named on the command line, else the PWK.EXE built beside the benchmarks; made
// absolute, since the program starts in another directory.
inline std::string ProgramPath(int argc, char** argv) {
  namespace fs = std::filesystem;
  if (argc > 1) return fs::absolute(argv[1]).string();
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return (self.parent_path().parent_path() / "dist" / "PWK.EXE").string();
}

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
