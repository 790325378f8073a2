// Figures for PWK.EXE in an 80x25 pseudo-terminal: time to the first full screen, bytes
// sent for the first main-menu paint and for a redraw that changes nothing, and the
// program's peak resident memory.
//
//   startup_bench [path/to/PWK.EXE] [runs]
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A drive C with \PWK, its six data files and a finished setup.
struct Drive {
  Drive() {
    std::string pattern = (fs::temp_directory_path() / "pwk-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root = pattern;
    fs::create_directory(root / "PWK");
    for (const char* name :
         {"CDDATA.DAT", "CTDATA.DAT", "ALDATA.DAT", "ETDATA.DAT", "WISHFILE.DAT"})
      std::ofstream(root / "PWK" / name, std::ios::binary);
    std::ofstream(root / "PWK" / "CONFIG.DAT", std::ios::binary)
        << "JANE OWNER\r\n12 ELM STREET\r\n4B\r\nSPRINGFIELD\r\nIL\r\n62701\r\n\xeb\r\n";
  }
  ~Drive() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  fs::path root;
};

struct Run {
  double first_screen_ms = 0;
  size_t notice_bytes = 0;
  size_t menu_bytes = 0;
  size_t redraw_bytes = 0;
  long peak_rss_kb = 0;
  int exit_code = -1;
};

class Child {
 public:
  Child(const std::string& program, const Drive& drive) {
    struct winsize size {};
    size.ws_row = 25;
    size.ws_col = 80;
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) throw std::runtime_error("forkpty failed");
    if (pid_ == 0) {
      fs::current_path(drive.root / "PWK");
      clearenv();
      setenv("TERM", "xterm-256color", 1);
      setenv("LANG", "C.UTF-8", 1);
      setenv("PATH", "/usr/bin:/bin", 1);
      setenv("PWK_DRIVE_C", drive.root.c_str(), 1);
      setenv("PWK_PRINTER", (drive.root / "printer.out").c_str(), 1);
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~Child() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }

  void Send(const std::string& keys) {
    if (write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
      throw std::runtime_error("write to the terminal failed");
  }

  // Reads until the output holds the text, then until it has been quiet for quiet_ms.
  // Returns the bytes read; the moment the text arrived goes to *seen.
  std::string ReadUntil(const std::string& text, int quiet_ms, Clock::time_point* seen = nullptr) {
    std::string out;
    bool found = text.empty();
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
      struct pollfd p {
        master_, POLLIN, 0
      };
      int ready = poll(&p, 1, found ? quiet_ms : 100);
      if (ready == 0) {
        if (found) return out;
        continue;
      }
      char buffer[65536];
      ssize_t got = read(master_, buffer, sizeof buffer);
      if (got <= 0) return out;
      out.append(buffer, got);
      if (!found && out.find(text) != std::string::npos) {
        found = true;
        if (seen) *seen = Clock::now();
      }
    }
    throw std::runtime_error("timed out waiting for \"" + text + "\"");
  }

  void Wait(Run* run) {
    int status = 0;
    struct rusage usage {};
    // Drain the terminal so the program's last writes never block it.
    for (;;) {
      pid_t done = wait4(pid_, &status, WNOHANG, &usage);
      if (done == pid_) break;
      struct pollfd p {
        master_, POLLIN, 0
      };
      if (poll(&p, 1, 20) > 0) {
        char buffer[4096];
        if (read(master_, buffer, sizeof buffer) < 0) usleep(1000);
      }
    }
    pid_ = -1;
    run->peak_rss_kb = usage.ru_maxrss;
    run->exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
};

Run OneRun(const std::string& program) {
  Drive drive;
  Run run;
  const auto start = Clock::now();
  Child child(program, drive);
  Clock::time_point painted;
  // The prompt is the notice's last text, so the screen is complete once it has arrived
  // (curses writes its trailing blank apart, behind an erase to the end of the row).
  run.notice_bytes = child.ReadUntil("<Enter> to continue >", 50, &painted).size();
  run.first_screen_ms = std::chrono::duration<double, std::milli>(painted - start).count();
  child.Send("\r");
  child.ReadUntil("Hit <ENTER> to cont...", 50);
  child.Send("\r");
  run.menu_bytes = child.ReadUntil("= Exit", 100).size();
  child.Send("x");  // no menu key: the whole menu is drawn again, unchanged
  run.redraw_bytes = child.ReadUntil("", 200).size();
  child.Send("\x1b");
  child.Wait(&run);
  return run;
}

std::string DefaultProgram() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return (self.parent_path().parent_path() / "dist" / "PWK.EXE").string();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string program = argc > 1 ? argv[1] : DefaultProgram();
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
  if (access(program.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "no program at %s\n", program.c_str());
    return 1;
  }
  std::vector<Run> results;
  for (int i = 0; i < runs; ++i) results.push_back(OneRun(program));

  std::vector<double> times;
  for (const Run& r : results) times.push_back(r.first_screen_ms);
  std::sort(times.begin(), times.end());
  const Run& last = results.back();
  long peak = 0;
  bool all_ended_well = true;
  for (const Run& r : results) {
    peak = std::max(peak, r.peak_rss_kb);
    all_ended_well = all_ended_well && r.exit_code == 0;
  }
  std::printf("PWK.EXE: %s, %d runs in an 80x25 pty (TERM=xterm-256color)\n", program.c_str(),
              runs);
  std::printf("start to full notice screen: min %.1f ms, median %.1f ms, max %.1f ms\n",
              times.front(), times[times.size() / 2], times.back());
  std::printf("bytes for the notice screen:          %zu\n", last.notice_bytes);
  std::printf("bytes for the first main-menu paint:  %zu\n", last.menu_bytes);
  std::printf("bytes for an unchanged redraw (key x): %zu\n", last.redraw_bytes);
  std::printf("peak resident memory: %ld KiB\n", peak);
  std::printf("exit codes: %s\n", all_ended_well ? "all 0" : "NOT ALL 0");
  return all_ended_well ? 0 : 1;
}
