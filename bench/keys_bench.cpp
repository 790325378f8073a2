// How soon PWK.EXE answers a lone Esc, in an 80x25 pseudo-terminal: the Compact Disc
// collection menu left on Esc against the same menu left on 0 (which needs no wait), each
// timed from the key written to the main menu's title read back, pairs in alternating
// order within one run of the program.
//
//   keys_bench [path/to/PWK.EXE] [pairs]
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
using pwk::bench::PtySession;

const std::string kMainMenuTitle = " MAIN MENU ";
const std::string kCollectionTitle = "Compact Disc Collection";

// Opens the collection menu, then leaves it on the key: milliseconds from the key to the
// main menu's title.
double LeaveOn(PtySession& child, const std::string& key) {
  child.Send("D");
  child.ReadUntil(kCollectionTitle, 30);
  const auto sent = Clock::now();
  child.Send(key);
  return pwk::bench::MsBetween(sent, child.ReadUntil(kMainMenuTitle, 30).seen);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const std::string program = pwk::bench::ProgramPath(argc, argv);
  const int pairs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
  if (access(program.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "no program at %s\n", program.c_str());
    return 1;
  }
  pwk::bench::Drive drive;
  PtySession child(program, drive.Data().string(), drive.Env());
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
