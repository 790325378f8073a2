// The real PWK.EXE in an 80x25 pseudo-terminal, on four collections of 1,000,000 entries
// (about 24 MB a file, in the page cache): V to the view's first page against `wc -l` on
// the file, the first V of a fresh program (a new one for each run) and the later ones of
// one program apart, G to the graph against `wc -l` on the four files, each pair timed side
// by side in turns, and the program's peak resident size while viewing against the file's
// size.
//
//   view_graph_bench [path/to/PWK.EXE] [runs]
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/pty_session.hpp"

namespace {

namespace fs = std::filesystem;
using pwk::bench::Clock;
using pwk::bench::MsBetween;

constexpr int kEntries = 1'000'000;
const char* const kCollections[] = {"CDDATA.DAT", "CTDATA.DAT", "ALDATA.DAT", "ETDATA.DAT"};

// Artists as typed through the screens, a few led by a character the key scan leaves
// out (an accented capital, a lower-case letter written by other means); short titles.
void WriteCollection(const fs::path& path, unsigned seed) {
  static constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ ";
  std::mt19937 random(seed);
  std::string bytes;
  bytes.reserve(25'000'000);
  for (int i = 0; i < kEntries; ++i) {
    const int length = 3 + static_cast<int>(random() % 11);
    if (random() % 100 == 0) bytes += random() % 2 ? '\x90' : 'e';
    for (int k = 0; k < length; ++k) bytes += kLetters[random() % kLetters.size()];
    bytes += "\r\nTITLE ";
    bytes += std::to_string(i);
    bytes += "\r\n";
  }
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
    throw std::runtime_error("cannot write " + path.string());
  // On disk before the timing starts, so no writeback runs beside it.
  std::fflush(file);
  fsync(fileno(file));
  std::fclose(file);
}

struct Figures {
  std::vector<double> program;
  std::vector<double> reference;
  void Print(const char* what, const char* reference_name, const char* aim) const {
    std::vector<double> ratios;
    for (size_t i = 0; i < program.size(); ++i) ratios.push_back(program[i] / reference[i]);
    auto median = [](std::vector<double> v) {
      std::sort(v.begin(), v.end());
      return v[v.size() / 2];
    };
    std::printf("%-34s %8.2f ms   %-22s %8.2f ms   ratio %5.2f (aim: %s)\n", what, median(program),
                reference_name, median(reference), median(ratios), aim);
    std::printf("  first run %.2f ms (ratio %.2f); each run, program/reference:", program[0],
                ratios[0]);
    for (size_t i = 0; i < program.size(); ++i) std::printf(" %.1f/%.1f", program[i], reference[i]);
    std::printf("\n");
  }
};

// From the start of a program to its collection menu.
void ToCollectionMenu(pwk::bench::PtySession& pwk) {
  pwk.DrawnAfter("to continue >");
  pwk.Send("\r");
  pwk.DrawnAfter("to cont...");
  pwk.Send("\r");
  pwk.DrawnAfter("MAIN MENU");
  pwk.Send("D");
  pwk.DrawnAfter("earch for a Specific");
}

}  // namespace

int main(int argc, char** argv) {
  const std::string program = pwk::bench::ProgramPath(argc, argv);
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 11;
  if (access(program.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "no program at %s\n", program.c_str());
    return 1;
  }
  std::string pattern = (fs::temp_directory_path() / "pwk-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  const fs::path root = pattern;
  const fs::path data = root / "PWK";
  fs::create_directory(data);
  for (int i = 0; i < 4; ++i) WriteCollection(data / kCollections[i], 1 + i);
  std::FILE* wish = std::fopen((data / "WISHFILE.DAT").c_str(), "wb");
  std::fclose(wish);
  std::FILE* config = std::fopen((data / "CONFIG.DAT").c_str(), "wb");
  std::fputs("JANE OWNER\r\n12 ELM STREET\r\n4B\r\nSPRINGFIELD\r\nIL\r\n62701\r\n\xeb\r\n", config);
  std::fclose(config);
  const std::string viewed = (data / kCollections[0]).string();
  const auto file_size = fs::file_size(viewed);
  std::vector<std::string> wc_one = {"wc", "-l", viewed};
  std::vector<std::string> wc_four = {"wc", "-l"};
  for (const char* name : kCollections) wc_four.push_back((data / name).string());
  pwk::bench::TimeCommand(wc_four);  // the files into the page cache

  const std::vector<std::string> env = {"TERM=xterm-256color", "LANG=C.UTF-8", "PATH=/usr/bin:/bin",
                                        "PWK_DRIVE_C=" + root.string(),
                                        "PWK_PRINTER=" + (root / "printer.out").string()};

  Figures first_view;
  Figures view;
  Figures graph;
  long peak_kb = 0;
  long start_kb = 0;
  // The first V of a program pays what later ones find ready: a new program each run.
  for (int run = 0; run < runs; ++run) {
    pwk::bench::PtySession pwk(program, data.string(), env);
    ToCollectionMenu(pwk);
    const auto pressed = Clock::now();
    pwk.Send("V");
    first_view.program.push_back(MsBetween(pressed, pwk.DrawnAfter("ontinue")));
    peak_kb = std::max(peak_kb, pwk.PeakRssKb());
    first_view.reference.push_back(pwk::bench::TimeCommand(wc_one));
  }
  {
    pwk::bench::PtySession pwk(program, data.string(), env);
    ToCollectionMenu(pwk);
    start_kb = pwk.PeakRssKb();
    for (int run = 0; run < runs; ++run) {
      const auto pressed = Clock::now();
      pwk.Send("V");
      view.program.push_back(MsBetween(pressed, pwk.DrawnAfter("ontinue")));
      peak_kb = std::max(peak_kb, pwk.PeakRssKb());
      pwk.Send("C");  // the second page: the order goes on past the first
      pwk.DrawnAfter("");
      peak_kb = std::max(peak_kb, pwk.PeakRssKb());
      pwk.Send("\x1b");
      pwk.DrawnAfter("to Exit...");
      pwk.Send("\x1b");
      pwk.DrawnAfter("earch for a Specific");
      view.reference.push_back(pwk::bench::TimeCommand(wc_one));
    }
    pwk.Send("\x1b");
    pwk.DrawnAfter("MAIN MENU");
    for (int run = 0; run < runs; ++run) {
      const auto pressed = Clock::now();
      pwk.Send("G");
      graph.program.push_back(MsBetween(pressed, pwk.DrawnAfter("Total CDs,Cassettes")));
      pwk.Send("\r");
      pwk.DrawnAfter("MAIN MENU");
      graph.reference.push_back(pwk::bench::TimeCommand(wc_four));
    }
  }
  std::printf("PWK.EXE %s in an 80x25 pty, %d runs; %d entries a file, %.1f MB each\n",
              program.c_str(), runs, kEntries, file_size / 1e6);
  first_view.Print("view: first V of a fresh program", "wc -l on the file", "at most 3");
  view.Print("view: V again in one program", "wc -l on the file", "at most 3");
  graph.Print("graph: G to the graph drawn", "wc -l on the four files", "at most 2");
  std::printf("%-34s %8.1f MB   %-22s %8.1f MB   ratio %5.2f (aim: at most 1.5)\n",
              "peak RSS while viewing", peak_kb / 1e3, "file size", file_size / 1e6,
              peak_kb * 1e3 / file_size);
  std::printf("  (of it %.1f MB before the first view: the program and its libraries)\n",
              start_kb / 1e3);
  std::error_code ignored;
  fs::remove_all(root, ignored);
  return 0;
}
