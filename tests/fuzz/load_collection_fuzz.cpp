// LoadCollection on arbitrary bytes: no crash, no access out of bounds, fields within
// their widths, entries as a plain byte-by-byte reading gives them, read in or mapped; the
// count without loading agrees; the view's order is the plain scan's; a rewrite loads back
// the same entries, and an append adds exactly one (none to a full collection).
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/clock.hpp"
#include "collections/view_order.hpp"
#include "console/console.hpp"
#include "host/host_paths.hpp"
#include "host/text_records.hpp"
#include "store/catalogue.hpp"
#include "store/entry_store.hpp"
#include "store/media.hpp"
#include "tests/support/reference_orders.hpp"

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

std::string gFile;
// The catalogue every run loads into, built once.
pwk::Catalogue* gCatalogue = nullptr;
// The collection the runs load: the compact discs' file.
const pwk::MediaType& gMedia = pwk::MediaByLetter('D');

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "check failed: %s\n", what);
  abort();
}

Entries Load(pwk::StoreUse use = pwk::StoreUse::kWriteBack) {
  const int count =
      pwk::LoadCollection(*gCatalogue, gMedia, pwk::StoreClearing::kEmpty, nullptr, use);
  const pwk::EntryStore& store = gCatalogue->store;
  Check(count >= 0 && count <= store.Capacity(), "count within the store");
  Entries entries;
  for (int slot = 1; slot <= count; ++slot) {
    std::string_view artist = store.Artist(slot);
    std::string_view title = store.Title(slot);
    Check(artist.size() <= pwk::kArtistWidth, "artist at most 30");
    Check(title.size() <= pwk::kTitleWidth, "title at most 45");
    Check(artist.find_first_of("\r\x1a") == std::string_view::npos, "no 13 or 26 in an artist");
    Check(title.find_first_of("\r\x1a") == std::string_view::npos, "no 13 or 26 in a title");
    entries.emplace_back(artist, title);
  }
  return entries;
}

// The reading rules, one byte at a time: the data ends at the first 26; a line ends at 13,
// a 10 right after it is skipped; a line keeps its first max characters; the end of the
// data is tested only before an artist line.
Entries ReadByTheRules(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find('\x1a'));
  size_t at = 0;
  auto line = [&](size_t max) {
    std::string kept;
    for (; at < bytes.size() && bytes[at] != '\r'; ++at)
      if (kept.size() < max) kept += bytes[at];
    if (at < bytes.size()) {
      ++at;
      if (at < bytes.size() && bytes[at] == '\n') ++at;
    }
    return kept;
  };
  Entries entries;
  while (at < bytes.size()) {
    std::string artist = line(pwk::kArtistWidth);
    std::string title = line(pwk::kTitleWidth);
    entries.emplace_back(std::move(artist), std::move(title));
  }
  return entries;
}

void WriteFile(const uint8_t* data, size_t size) {
  FILE* file = std::fopen(gFile.c_str(), "wb");
  Check(file != nullptr, "fixture written");
  if (size > 0) Check(std::fwrite(data, 1, size, file) == size, "fixture written");
  std::fclose(file);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static pwk::Console console;
  static const pwk::SystemClock clock;
  // tmpfs when there is one: the rewrite syncs to disk on every run.
  std::string root =
      access("/dev/shm", W_OK) == 0 ? "/dev/shm/pwk-fuzz-XXXXXX" : "/tmp/pwk-fuzz-XXXXXX";
  Check(mkdtemp(root.data()) != nullptr, "temporary drive");
  Check(mkdir((root + "/PWK").c_str(), 0755) == 0, "temporary drive");
  pwk::host::DriveMap drives;
  drives.SetRoot('C', root);
  static pwk::Catalogue catalogue(console, clock, pwk::host::Settings{.drives = drives});
  gCatalogue = &catalogue;
  gFile = root + "/PWK/CDDATA.DAT";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Each way of searching the bytes, by the input's length.
  pwk::host::UseBlockSearch(static_cast<pwk::host::BlockSearch>(size % 4));
  WriteFile(data, size);
  const Entries loaded = Load();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Check(loaded == ReadByTheRules(bytes), "the load follows the reading rules");
  Check(Load(pwk::StoreUse::kReadOnly) == loaded, "a mapped file loads the same entries");
  Check(pwk::CountCollection(*gCatalogue, gMedia.file) == static_cast<long>(loaded.size()),
        "the count without loading is the load's");
  {
    pwk::ViewOrder order(gCatalogue->store);
    const int count = pwk::LoadCollection(*gCatalogue, gMedia, pwk::StoreClearing::kEmpty, &order,
                                          pwk::StoreUse::kReadOnly);
    order.Start(count);
    std::vector<int> listed;
    for (int step; (step = order.Next()) != pwk::ViewOrder::kListed;)
      listed.push_back(step == pwk::ViewOrder::kGroupDone ? pwk::testing::kGroupMark : step);
    Check(listed == pwk::testing::ViewScan(gCatalogue->store, count),
          "the view lists as the plain scan does");
  }

  pwk::LoadCollection(*gCatalogue, gMedia, pwk::StoreClearing::kTenBlanks);
  pwk::RewriteCollection(*gCatalogue, gMedia, static_cast<int>(loaded.size()));
  Check(Load() == loaded, "a rewrite loads back the same entries");

  // A 26 further back than the last 128 bytes keeps an appended entry out of reach.
  if (bytes.find('\x1a') == std::string_view::npos) {
    WriteFile(data, size);
    const bool appended = pwk::AppendEntry(*gCatalogue, gMedia, {"NEW", "ONE"});
    // A full collection refuses the entry and stays as it was.
    Check(appended == (loaded.size() < static_cast<size_t>(gCatalogue->settings.max_entries)),
          "an append is refused exactly when the collection is full");
    Entries expected = loaded;
    if (appended) {
      if (bytes == "\r" || bytes == "\r\n") expected.clear();  // one empty line is made anew
      expected.emplace_back("NEW", "ONE");
    }
    Check(Load() == expected, "an append adds exactly the new entry, a refusal nothing");
  }
  return 0;
}
