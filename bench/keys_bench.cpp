// How soon PWK.EXE answers a lone Esc, in an 80x25 pseudo-terminal: the Compact Disc
// collection menu left on Esc against the same menu left on 0 (which needs no wait), each
// timed from the key written to the main menu's title read back, pairs in alternating
// order within one run of the program.
//
//   keys_bench [path/to/PWK.EXE] [pairs]
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A drive C with \PWK, its data files and a finished setup.
struct Drive {
  Drive() {
    std::string pattern = (fs::temp_directory_path() / "pwk-keys-bench-XXXXXX").string();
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

  // Reads until the output holds the text; returns the moment it arrived. Then reads on
  // until the output has been quiet for quiet_ms, so the next key meets an idle program.
  Clock::time_point ReadUntil(const std::string& text, int quiet_ms) {
    std::string out;
    Clock::time_point seen{};
    bool found = false;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
      struct pollfd p {
        master_, POLLIN, 0
      };
      int ready = poll(&p, 1, found ? quiet_ms : 100);
      if (ready == 0) {
        if (found) return seen;
        continue;
      }
      char buffer[65536];
      ssize_t got = read(master_, buffer, sizeof buffer);
      if (got <= 0) break;
      out.append(buffer, got);
      if (!found && out.find(text) != std::string::npos) {
        found = true;
        seen = Clock::now();
      }
    }
    throw std::runtime_error("timed out waiting for \"" + text + "\"");
  }

  int Wait() {
    int status = 0;
    for (;;) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) break;
      struct pollfd p {
        master_, POLLIN, 0
      };
      if (poll(&p, 1, 20) > 0) {
        char buffer[4096];
        if (read(master_, buffer, sizeof buffer) < 0) usleep(1000);
      }
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
};

const std::string kMainMenuTitle = " MAIN MENU ";
const std::string kCollectionTitle = "Compact Disc Collection";

// Opens the collection menu, then leaves it on the key: milliseconds from the key to the
// main menu's title.
double LeaveOn(Child& child, const std::string& key) {
  child.Send("D");
  child.ReadUntil(kCollectionTitle, 30);
  const auto sent = Clock::now();
  child.Send(key);
  const auto seen = child.ReadUntil(kMainMenuTitle, 30);
  return std::chrono::duration<double, std::milli>(seen - sent).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

std::string DefaultProgram() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return (self.parent_path().parent_path() / "dist" / "PWK.EXE").string();
}

}  // namespace

int main(int argc, char** argv) {
  // The child changes its directory before it starts the program.
  const std::string program = fs::absolute(argc > 1 ? argv[1] : DefaultProgram()).string();
  const int pairs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
  if (access(program.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "no program at %s\n", program.c_str());
    return 1;
  }
  Drive drive;
  Child child(program, drive);
  child.ReadUntil("<Enter> to continue >", 50);
  child.Send("\r");
  child.ReadUntil("Hit <ENTER> to cont...", 50);
  child.Send("\r");
  child.ReadUntil(kMainMenuTitle, 50);

  std::printf("PWK.EXE: %s, in an 80x25 pty (TERM=xterm-256color)\n", program.c_str());
  std::printf(
      "The Compact Disc menu left on Esc (program) and on 0 (reference), key to main menu\n");
  std::printf("%5s %12s %12s %12s\n", "pair", "Esc ms", "0 ms", "Esc - 0 ms");
  std::vector<double> esc_times, zero_times, differences;
  for (int pair = 1; pair <= pairs; ++pair) {
    double esc = 0, zero = 0;
    if (pair % 2 == 1) {
      esc = LeaveOn(child, "\x1b");
      zero = LeaveOn(child, "0");
    } else {
      zero = LeaveOn(child, "0");
      esc = LeaveOn(child, "\x1b");
    }
    esc_times.push_back(esc);
    zero_times.push_back(zero);
    differences.push_back(esc - zero);
    std::printf("%5d %12.2f %12.2f %12.2f\n", pair, esc, zero, esc - zero);
  }
  std::printf("%5s %12.2f %12.2f %12.2f\n", "med", Median(esc_times), Median(zero_times),
              Median(differences));
  const double worst = *std::max_element(differences.begin(), differences.end());
  std::printf("Esc later than 0: median %.2f ms, at most %.2f ms (aim: at most 10 ms)\n",
              Median(differences), worst);
  child.Send("\x1b");
  int exit_code = child.Wait();
  std::printf("exit code: %d\n", exit_code);
  return exit_code == 0 ? 0 : 1;
}
