// Figures for the collections: the view's whole order against the full 59 x 59 x n scan, and
// loading a 1,000,000-entry file against `wc -l` on the same file.
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "collections/view_order.hpp"
#include "console/console.hpp"
#include "store/catalogue.hpp"
#include "store/entry_store.hpp"
#include "store/media.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// Best of several runs of f, in seconds per call of f.
template <typename F>
double Best(int runs, int calls, F f) {
  double best = 1e30;
  for (int r = 0; r < runs; ++r) {
    auto start = Clock::now();
    for (int i = 0; i < calls; ++i) f();
    best = std::min(best, Seconds(Clock::now() - start) / calls);
  }
  return best;
}

long PeakRssKb() {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The scan as the view was first designed: every key pair, every entry.
long FullScan(const pwk::EntryStore& store, int count) {
  long sum = 0;
  for (int c1 = 32; c1 <= 90; ++c1)
    for (int c2 = 32; c2 <= 90; ++c2)
      for (int i = 1; i <= count; ++i) {
        std::string_view artist = store.Artist(i);
        int first = artist.size() > 0 ? static_cast<uint8_t>(artist[0]) : ' ';
        int second = artist.size() > 1 ? static_cast<uint8_t>(artist[1]) : ' ';
        if (first == c1 && second == c2) sum += i;
      }
  return sum;
}

std::string RandomArtist(std::mt19937& random) {
  static const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ      0123456789&(.-";
  std::string artist;
  for (int n = 3 + static_cast<int>(random() % 20); n > 0; --n)
    artist.push_back(letters[random() % letters.size()]);
  return artist;
}

void WriteEntries(const std::string& path, int count, std::mt19937& random) {
  FILE* file = std::fopen(path.c_str(), "wb");
  std::string chunk;
  for (int i = 0; i < count; ++i) {
    chunk += RandomArtist(random) + "\r\nTITLE NUMBER " + std::to_string(i) + "\r\n";
    if (chunk.size() > (1 << 20)) {
      std::fwrite(chunk.data(), 1, chunk.size(), file);
      chunk.clear();
    }
  }
  std::fwrite(chunk.data(), 1, chunk.size(), file);
  // Written back before the timing starts, so no writeback runs beside it.
  std::fflush(file);
  fsync(fileno(file));
  std::fclose(file);
}

}  // namespace

int main() {
  pwk::Console console;
  std::string root = (std::filesystem::temp_directory_path() / "pwk-bench-XXXXXX").string();
  if (mkdtemp(root.data()) == nullptr) return 1;
  std::filesystem::create_directory(root + "/PWK");
  pwk::host::DriveMap drives;
  drives.SetRoot('C', root);
  const pwk::SystemClock clock;
  pwk::Catalogue cat(console, clock, pwk::host::Settings{.drives = drives});
  const pwk::MediaType& media = pwk::MediaByLetter('D');
  const std::string path = root + "/PWK/CDDATA.DAT";
  std::mt19937 random(1);

  // Loading first, so the peak resident size belongs to it.
  const int kBig = 1000000;
  WriteEntries(path, kBig, random);
  const auto file_size = std::filesystem::file_size(path);
  const std::string wc = "wc -l '" + path + "' > /dev/null";
  const long rss_before = PeakRssKb();
  int count = 0;
  const double load =
      Best(10, 1, [&] { count = pwk::LoadCollection(cat, media, pwk::StoreClearing::kEmpty); });
  const double lines = Best(10, 1, [&] {
    if (std::system(wc.c_str()) != 0) std::abort();
  });
  // The same command on an empty file: what starting the shell and wc costs alone.
  const double start_only = Best(10, 1, [&] {
    if (std::system("wc -l /dev/null > /dev/null") != 0) std::abort();
  });
  const long rss_after = PeakRssKb();
  std::printf("load: %d entries, file %.1f MB\n", count, file_size / 1e6);
  std::printf("  LoadCollection %8.1f ms   wc -l %8.1f ms   ratio %.2f (aim: at most 3)\n",
              load * 1e3, lines * 1e3, load / lines);
  std::printf("  (wc -l includes %.1f ms for starting sh and wc, as on an empty file)\n",
              start_only * 1e3);
  std::printf("  store holds %.1f MB (%.2f x the file); peak RSS %.1f MB, %.1f MB before loading\n",
              cat.store.BytesHeld() / 1e6, static_cast<double>(cat.store.BytesHeld()) / file_size,
              rss_after / 1e3, rss_before / 1e3);

  // Ordering 500 entries.
  WriteEntries(path, pwk::host::kDefaultMaxEntries, random);
  count = pwk::LoadCollection(cat, media, pwk::StoreClearing::kEmpty);
  const pwk::EntryStore& store = cat.store;
  long sink = 0;
  // Made: the order found, as the counting sort over the keys present made it before;
  // handed out: every entry and notice taken from it as well, as the screen does.
  const double made = Best(5, 20000, [&] {
    pwk::ViewOrder order(store);
    order.Start(count);
    sink += order.Next();
  });
  const double handed_out = Best(5, 20000, [&] {
    pwk::ViewOrder order(store);
    order.Start(count);
    for (int step; (step = order.Next()) != pwk::ViewOrder::kListed;) sink += step;
  });
  const double full = Best(3, 20, [&] { sink += FullScan(store, count); });
  std::printf("order: %d entries\n", count);
  std::printf("  view order made %8.2f us   full scan %8.1f us   %.0f times faster (aim: 1000)\n",
              made * 1e6, full * 1e6, full / made);
  std::printf("  made and handed out %8.2f us   %.0f times faster\n", handed_out * 1e6,
              full / handed_out);
  std::printf("  (checksum %ld)\n", sink);

  std::filesystem::remove_all(root);
  return 0;
}
