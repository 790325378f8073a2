// Figures for PWK.EXE in an 80x25 pseudo-terminal: time to the first full screen, bytes
// sent for the first main-menu paint and for a redraw that changes nothing, and the
// program's peak resident memory.
//
//   startup_bench [path/to/PWK.EXE] [runs]
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_drive.hpp"
#include "bench/pty_session.hpp"

namespace {

using pwk::bench::Clock;

struct Run {
  double first_screen_ms = 0;
  size_t notice_bytes = 0;
  size_t menu_bytes = 0;
  size_t redraw_bytes = 0;
  long peak_rss_kb = 0;
  int exit_code = -1;
};

Run OneRun(const std::string& program) {
  pwk::bench::Drive drive;
  Run run;
  const auto start = Clock::now();
  pwk::bench::PtySession child(program, drive.Data().string(), drive.Env());
  // The prompt is the notice's last text, so the screen is complete once it has arrived
  // (curses writes its trailing blank apart, behind an erase to the end of the row).
  const auto notice = child.ReadUntil("<Enter> to continue >", 50);
  run.notice_bytes = notice.bytes;
  run.first_screen_ms = pwk::bench::MsBetween(start, notice.seen);
  child.Send("\r");
  child.ReadUntil("Hit <ENTER> to cont...", 50);
  child.Send("\r");
  run.menu_bytes = child.ReadUntil("= Exit", 100).bytes;
  child.Send("x");  // no menu key: the whole menu is drawn again, unchanged
  run.redraw_bytes = child.ReadUntil("", 200).bytes;
  child.Send("\x1b");
  run.exit_code = child.Wait(&run.peak_rss_kb);
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string program = pwk::bench::ProgramPath(argc, argv);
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
