// Prints how long the edit screen's save of a 1,000,000-entry collection takes in
// process (the store's save path: lock, re-check, streamed rewrite, flush, rename, flush
// of the directory) against `dd bs=1M conv=fsync` of the same bytes into a new file, and
// the save with the lock and the re-check against the same rewrite without them.
// Runs alternate, so the disk's moods fall on both sides alike; medians are printed.
//
//   edit_save_bench [runs]     (default 25)
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "collections/edit_session.hpp"
#include "host/data_lock.hpp"
#include "store/entry_store.hpp"

extern char** environ;

namespace {

constexpr int kEntries = 1'000'000;

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

double Least(const std::vector<double>& times) {
  return *std::min_element(times.begin(), times.end());
}

// dd as a command of its own, as the reference is defined: started, run, ended.
double TimeDd(const std::string& from, const std::string& to) {
  std::filesystem::remove(to);
  const std::string in = "if=" + from, out = "of=" + to;
  const char* argv[] = {"dd",         in.c_str(),    out.c_str(), "bs=1M",
                        "conv=fsync", "status=none", nullptr};
  const auto start = Clock::now();
  pid_t pid;
  if (posix_spawnp(&pid, "dd", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
    throw std::runtime_error("dd cannot be started");
  int status;
  waitpid(pid, &status, 0);
  const double ms = Since(start);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("dd failed");
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 25;
  std::string root = (std::filesystem::temp_directory_path() / "pwk-bench-XXXXXX").string();
  if (mkdtemp(root.data()) == nullptr) return 1;
  const std::string pwk_dir = root + "/PWK";
  std::filesystem::create_directory(pwk_dir);
  const std::string path = pwk_dir + "/CDDATA.DAT";
  {
    std::string bytes;
    for (int i = 1; i <= kEntries; ++i)
      bytes += "ARTIST " + std::to_string(i % 977) + "\r\nTITLE " + std::to_string(i) + "\r\n";
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<long>(bytes.size()));
  }

  pwk::EntryStore store;
  pwk::EditedFile file = pwk::LoadForEdit(store, path);
  pwk::ChooseEntry(store, file, kEntries - 10);
  std::printf("%s: %d entries, %.1f MB, %d runs each, alternating\n", path.c_str(), file.count,
              std::filesystem::file_size(path) / 1e6, runs);

  std::vector<double> save, bare, dd, check;
  for (int run = 0; run < runs; ++run) {
    store.SetTitle(file.slot, "EDITED " + std::to_string(run));
    auto start = Clock::now();
    if (pwk::SaveEdit(store, file, false) != pwk::EditSave::kSaved) return 1;
    save.push_back(Since(start));

    dd.push_back(TimeDd(path, root + "/copy.dat"));

    // The same rewrite without the lock and the re-check.
    start = Clock::now();
    file.stamp = pwk::WriteSlots(path, store, file.count);
    bare.push_back(Since(start));

    // The lock and the re-check alone, as the save makes them.
    start = Clock::now();
    {
      pwk::host::DataLock lock(pwk::host::DirectoryOf(path));
      if (!(pwk::host::StampOf(path) == file.stamp)) return 1;
    }
    check.push_back(Since(start));
  }
  const double save_ms = Median(save), bare_ms = Median(bare), dd_ms = Median(dd);
  const double check_ms = Median(check);
  std::printf("                                    median    least\n");
  std::printf("edit save (in process, S path):   %8.2f %8.2f ms\n", save_ms, Least(save));
  std::printf("dd bs=1M conv=fsync, same bytes:  %8.2f %8.2f ms\n", dd_ms, Least(dd));
  std::printf("ratio save / dd:                  %8.2f %8.2f (aim: at most 2)\n", save_ms / dd_ms,
              Least(save) / Least(dd));
  std::printf("rewrite without lock, re-check:   %8.2f %8.2f ms\n", bare_ms, Least(bare));
  std::printf("ratio with / without:             %8.3f %8.3f (the flush's spread is larger)\n",
              save_ms / bare_ms, Least(save) / Least(bare));
  std::printf("the lock and re-check alone:      %8.4f ms = %.3f%% of the save (aim: under 2%%)\n",
              check_ms, 100 * check_ms / save_ms);

  std::filesystem::remove_all(root);
  return 0;
}
