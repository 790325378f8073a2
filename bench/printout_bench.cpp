// The alphabetical printout's speed: the ordering against the full key scan, and a
// printout of a million entries against sort(1) on the same artists.
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "base/program_stop.hpp"
#include "collections/alphabetical_printout.hpp"
#include "collections/printout_order.hpp"
#include "console/console.hpp"
#include "host/printer.hpp"
#include "store/catalogue.hpp"
#include "store/entry_store.hpp"
#include "store/media.hpp"
#include "tests/support/reference_orders.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// The steady clock is not moved by changes to the system time, so this is elapsed time, waits for
// the disk included.
double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Artists as typed through the screens: upper case, digits, blanks and some punctuation.
std::string RandomArtist(std::mt19937& random) {
  // The letters stand in the set twice: 52 of its 68 characters are letters, so 'A' has 2 chances
  // in 68 and '7' has one.
  static constexpr std::string_view kChars =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789&.'!-";
  std::uniform_int_distribution<int> length(1, 30);
  std::uniform_int_distribution<size_t> pick(0, kChars.size() - 1);
  std::string artist;
  // The length is drawn once, as the loop starts; after that only pick draws, once for each
  // character.
  for (int i = length(random); i > 0; --i) artist.push_back(kChars[pick(random)]);
  return artist;
}

// The key scan as it was first designed: every key triple in turn, every entry against
// it, each artist read from the store.
std::vector<int> ScanAsDesigned(const pwk::EntryStore& store, int count) {
  // A short artist is padded with blanks, so "B" has the key 66, 32, 32. The cast keeps bytes
  // above 127 from turning negative where char is signed.
  auto key_char = [](std::string_view artist, size_t at) {
    return at < artist.size() ? static_cast<unsigned char>(artist[at]) : ' ';
  };
  std::vector<int> order;
  // This makes 43 x 59 x 59 = 149,683 passes over the store. An entry has one key, so it is added
  // at most once, and equal keys stay in slot order because i rises innermost. An artist led by
  // '&' (38) lies below 48, matches no k and is left out.
  for (int k = 48; k <= 90; ++k)
    for (int l = 32; l <= 90; ++l)
      for (int m = 32; m <= 90; ++m)
        for (int i = 1; i <= count; ++i) {
          std::string_view artist = store.Artist(i);
          if (key_char(artist, 0) == k && key_char(artist, 1) == l && key_char(artist, 2) == m)
            order.push_back(i);
        }
  return order;
}

// Times one scan against the mean of many PrintoutOrder calls on the same store; the comparison of
// the orders runs after both timings, so it costs neither.
void BenchOrdering() {
  std::mt19937 random(500);
  pwk::EntryStore store;
  for (int slot = 1; slot <= pwk::host::kDefaultMaxEntries; ++slot)
    store.SetArtist(slot, RandomArtist(random));

  auto start = Clock::now();
  const size_t scanned = ScanAsDesigned(store, pwk::host::kDefaultMaxEntries).size();
  const double scan_seconds = SecondsSince(start);

  constexpr int kRepeats = 20000;
  // The sizes are summed and later printed so that each call's result is used and the optimiser
  // has no ground to drop the loop.
  size_t checksum = 0;
  start = Clock::now();
  for (int i = 0; i < kRepeats; ++i)
    checksum += pwk::PrintoutOrder(store, pwk::host::kDefaultMaxEntries).size();
  // Divided down to one ordering, to compare with the single scan.
  const double fast_seconds = SecondsSince(start) / kRepeats;

  // Checked against the scan followed by the entries it leaves out.
  const bool same = pwk::PrintoutOrder(store, pwk::host::kDefaultMaxEntries) ==
                    pwk::testing::PrintoutScan(store, pwk::host::kDefaultMaxEntries);
  std::printf("ordering of %d entries (%zu of them in the scan's keys, checksum %zu)\n",
              pwk::host::kDefaultMaxEntries, scanned, checksum);
  std::printf("  43 x 59 x 59 x n scan : %12.3f ms\n", scan_seconds * 1e3);
  std::printf("  radix order           : %12.3f us\n", fast_seconds * 1e6);
  std::printf("  speed-up              : %12.0f x  (aim: at least 10000 x)%s\n",
              scan_seconds / fast_seconds, same ? "" : "  ORDERS DIFFER");
}

void BenchMillionEntries() {
  constexpr int kEntries = 1000000;
  std::string root = (std::filesystem::temp_directory_path() / "pwk-bench-XXXXXX").string();
  // mkdtemp writes the real name over the X's in root itself, so every path below must be built
  // after this call.
  if (mkdtemp(root.data()) == nullptr) {
    std::perror("mkdtemp");
    return;
  }
  std::filesystem::create_directory(root + "/PWK");
  const std::string printed = root + "/printer.out";
  const std::string artists = root + "/artists.txt";
  {
    // The streams live in this block so that they are flushed and closed before the printout and
    // sort read the files. Both files get the same artists in the same order, two CRLF lines an
    // entry in one and a bare LF line in the other.
    std::mt19937 random(1000000);
    std::ofstream collection(root + "/PWK/CDDATA.DAT", std::ios::binary);
    std::ofstream artist_lines(artists, std::ios::binary);
    for (int i = 0; i < kEntries; ++i) {
      std::string artist = RandomArtist(random);
      collection << artist << "\r\nTITLE NUMBER " << i << "\r\n";
      artist_lines << artist << '\n';
    }
  }
  {
    std::ofstream config(root + "/PWK/CONFIG.DAT", std::ios::binary);
    config << "OWNER\r\nSTREET\r\nAPT\r\nTOWN\r\nST\r\nZIP\r\n\xEB\r\n";
  }
  pwk::Console console;
  pwk::host::DriveMap drives;
  drives.SetRoot('C', root);
  const pwk::SystemClock clock;
  double printout_seconds = 0;
  {
    // Built before the clock starts and destroyed after it is read, so only the printout is timed.
    pwk::Catalogue cat(console, clock, pwk::host::Settings{.drives = drives, .printer = printed});
    const pwk::MediaType& media = pwk::MediaByLetter('D');
    auto start = Clock::now();
    // A stop ends the printout alone: the time up to it is kept, and the sort and the clean-up
    // still run.
    try {
      pwk::AlphabeticalPrintout(cat, media);
    } catch (const pwk::ProgramStop& stop) {
      std::printf("printout stopped: %s\n", stop.message.c_str());
    }
    printout_seconds = SecondsSince(start);
  }
  size_t lines = 0;
  {
    std::ifstream in(printed, std::ios::binary);
    for (std::string line; std::getline(in, line);) ++lines;
  }

  // Only the first three characters are the key, and -s leaves ties in file order, as the key scan
  // leaves them in slot order.
  const std::string command = "sort -s -k1.1,1.3 " + artists + " > " + root + "/sorted.txt";
  const auto start = Clock::now();
  // The time includes starting the shell. The status is a raw wait status: an exit code of 2 shows
  // as 512.
  int sort_status = std::system(command.c_str());
  const double sort_seconds = SecondsSince(start);
  // The locale is printed because sort's comparisons, and so its speed, depend on it. LC_ALL
  // overrides LANG, and an empty value counts as unset.
  const char* locale = std::getenv("LC_ALL");
  if (locale == nullptr || *locale == '\0') locale = std::getenv("LANG");

  std::printf("printout of a %d-entry collection: %zu lines printed\n", kEntries, lines);
  std::printf("  AlphabeticalPrintout  : %8.3f s  %12.0f lines/s  %12.0f entries/s\n",
              printout_seconds, lines / printout_seconds, kEntries / printout_seconds);
  std::printf("  sort -s -k1.1,1.3     : %8.3f s  %12.0f lines/s  (locale %s, status %d)\n",
              sort_seconds, kEntries / sort_seconds, locale != nullptr ? locale : "unset",
              sort_status);
  std::filesystem::remove_all(root);
}

}  // namespace

int main() {
  BenchOrdering();
  BenchMillionEntries();
  return 0;
}
