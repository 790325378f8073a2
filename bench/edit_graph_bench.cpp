// Prints how long an edit of one entry in a 1,000,000-entry collection takes (load, find
// the title, atomic rewrite) against cp of the same file, and how long the graph's count
// of four such files takes against wc -l on them.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "collections/edit_screen.hpp"
#include "console/console.hpp"
#include "graph/collection_graph.hpp"
#include "store/catalogue.hpp"
#include "store/media.hpp"

namespace {

constexpr int kEntries = 1'000'000;
// Keep this odd: MedianMs takes element kRuns / 2 of the sorted times, which is the middle one
// (index 2 of 5) only for an odd count.
constexpr int kRuns = 5;

// Plays the user from a queue. Each timed run first queues the keys it needs, then calls the
// screen, which takes them from the front through WaitKey.
class Keys : public pwk::KeySource {
 public:
  pwk::KeyEvent WaitKey() override {
    // Throws rather than waits, so a script too short for its screen ends the benchmark instead of
    // hanging it.
    if (keys.empty()) throw std::runtime_error("out of keys");
    pwk::KeyEvent key = keys.front();
    keys.pop_front();
    return key;
  }
  void Type(std::string_view text) {
    // Through unsigned char, so that a byte above 127 does not arrive as a negative number where
    // char is signed.
    for (char c : text) keys.push_back(pwk::CharKey(static_cast<unsigned char>(c)));
  }
  std::deque<pwk::KeyEvent> keys;
};

// Writes two CR LF lines an entry, artist then title. Artists repeat after 977 entries, while each
// title carries its own number and so occurs once: a search for a full title has a single match in
// the file as written.
void WriteCollection(const std::string& path, int entries) {
  std::string bytes;
  bytes.reserve(static_cast<size_t>(entries) * 40);
  for (int i = 1; i <= entries; ++i) {
    bytes += "ARTIST NUMBER " + std::to_string(i % 977) + "\r\n";
    bytes += "A TITLE OF MEDIUM LENGTH " + std::to_string(i) + "\r\n";
  }
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<long>(bytes.size()));
}

// The median of kRuns timings, in milliseconds.
double MedianMs(const std::function<void()>& run) {
  std::vector<double> times;
  for (int i = 0; i < kRuns; ++i) {
    auto start = std::chrono::steady_clock::now();
    run();
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
  }
  // The median keeps one slow run, such as the first with a cold cache, from shifting the figure
  // as it would a mean.
  std::sort(times.begin(), times.end());
  return times[kRuns / 2];
}

void Shell(const std::string& command) {
  // A failed command throws, so its short running time is not reported as a reference.
  if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

}  // namespace

int main() {
  std::string root = (std::filesystem::temp_directory_path() / "pwk-bench-XXXXXX").string();
  // mkdtemp replaces the X's within root itself, so the paths below must be built after this call.
  if (mkdtemp(root.data()) == nullptr) return 1;
  const std::string pwk_dir = root + "/PWK";
  std::filesystem::create_directory(pwk_dir);
  const char* names[] = {"CDDATA.DAT", "CTDATA.DAT", "ALDATA.DAT", "ETDATA.DAT"};
  for (const char* name : names) WriteCollection(pwk_dir + "/" + name, kEntries);
  const std::string cd = pwk_dir + "/CDDATA.DAT";
  std::printf("data directory %s, %d entries a file, %.1f MB each, median of %d runs\n",
              pwk_dir.c_str(), kEntries, std::filesystem::file_size(cd) / 1e6, kRuns);

  // Declared before the console, which is given its address, so that the queue is destroyed after
  // it.
  Keys keys;
  pwk::Console console(&keys);
  pwk::host::DriveMap drives;
  drives.SetRoot('C', root);
  const pwk::SystemClock clock;
  pwk::Catalogue cat(console, clock, pwk::host::Settings{.drives = drives});
  const pwk::MediaType& media = pwk::MediaByLetter('D');

  // The title searched for is near the end of the file, so the search walks it all.
  const double edit_ms = MedianMs([&] {
    // Number 999990 stands ten entries before the last of 1,000,000.
    keys.Type("a title of medium length 999990\r");
    keys.Type("Anew artist\rS\x1b");
    pwk::EditScreen(cat, media);
  });
  const double find_ms = MedianMs([&] {
    // The same search followed at once by Escape, without the keys of the edit. The difference
    // between edit_ms and find_ms is therefore roughly the cost of changing and saving the entry.
    keys.Type("a title of medium length 999990\r\x1b");
    pwk::EditScreen(cat, media);
  });
  // The quotes keep a temporary directory with spaces in its name one argument for the shell.
  const std::string copy = "cp '" + cd + "' '" + root + "/copy.dat'";
  const double cp_ms = MedianMs([&] { Shell(copy); });
  // The save is flushed to disk before it replaces the file; cp's copy is not.
  const double cp_sync_ms = MedianMs([&] { Shell(copy + " && sync '" + root + "/copy.dat'"); });
  std::printf("edit and save one entry: %8.1f ms\n", edit_ms);
  std::printf("  of it load and find:   %8.1f ms\n", find_ms);
  std::printf("cp of the same file:     %8.1f ms\n", cp_ms);
  std::printf("cp, then sync of it:     %8.1f ms\n", cp_sync_ms);
  std::printf("ratio edit / cp:         %8.2f (goal: at most 3)\n", edit_ms / cp_ms);
  std::printf("ratio edit / cp + sync:  %8.2f\n", edit_ms / cp_sync_ms);

  const double graph_ms = MedianMs([&] {
    // One Return for the graph to read, queued anew in each run because WaitKey removes what it
    // hands out.
    keys.keys.push_back(pwk::CharKey('\r'));
    pwk::CollectionGraph(cat);
  });
  std::string wc = "wc -l";
  // Each name brings its own leading space, so the four paths stay separate arguments of a single
  // wc.
  for (const char* name : names) wc += std::string(" '") + pwk_dir + "/" + name + "'";
  const double wc_ms = MedianMs([&] { Shell(wc + " > /dev/null"); });
  std::printf("graph of four files:     %8.1f ms\n", graph_ms);
  std::printf("wc -l of the four files: %8.1f ms\n", wc_ms);
  std::printf("ratio graph / wc -l:     %8.2f\n", graph_ms / wc_ms);

  std::filesystem::remove_all(root);
  return 0;
}
