#include <string.h>

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

#include "cp437/cp437_utf8.hpp"
#include "exchange/cp437_text.hpp"
#include "exchange/media_names.hpp"
#include "exchange/subcommands.hpp"
#include "exchange/text_search.hpp"
#include "host/data_lock.hpp"
#include "store/entry_store.hpp"

namespace pwk::exchange {

namespace {

// A match: the media's place in kMenuOrder and the slot in that media's store.
struct Found {
  size_t media;
  int slot;
};

constexpr size_t kWriteAt = size_t{1} << 16;  // output goes out in pieces of this size

// Columns "media  artist  title", each as wide as its longest text (one glyph a byte).
void WriteAlignedColumns(const std::array<EntryStore, 5>& stores, const std::vector<Found>& found,
                         Output& output) {
  size_t media_width = 0;
  size_t artist_width = 0;
  for (const Found& entry : found) {
    media_width = std::max(media_width, MediaName(kMenuOrder[entry.media]).size());
    artist_width = std::max(artist_width, stores[entry.media].Artist(entry.slot).size());
  }
  std::string out;
  for (const Found& entry : found) {
    const std::string_view artist = stores[entry.media].Artist(entry.slot);
    const size_t start = out.size();
    out += MediaName(kMenuOrder[entry.media]);
    out.append(media_width - (out.size() - start) + 2, ' ');
    AppendGlyphsAsUtf8(out, artist);
    out.append(artist_width - artist.size() + 2, ' ');
    AppendGlyphsAsUtf8(out, stores[entry.media].Title(entry.slot));
    while (out.size() > start && out.back() == ' ') out.pop_back();
    out += '\n';
    if (out.size() >= kWriteAt) {
      output.Write(out);
      out.clear();
    }
  }
  output.Write(out);
}

void WriteEntries(const std::array<EntryStore, 5>& stores, const std::vector<Found>& found,
                  Format format, Output& output) {
  EntryWriter writer(format, output);
  writer.Begin();
  for (const Found& entry : found)
    writer.Add(MediaName(kMenuOrder[entry.media]), stores[entry.media].Artist(entry.slot),
               stores[entry.media].Title(entry.slot));
  writer.End();
}

// The slots of the store whose artist or title holds the key. Every text's key goes into
// one buffer, each followed by a byte no key holds, and the buffer is searched whole:
// memmem skips to candidates far faster than a comparison at every start.
void FindInStore(const EntryStore& store, int count, std::string_view key, std::string& folded,
                 std::vector<size_t>& ends, const std::function<void(int)>& found) {
  constexpr char kBetween = '\n';  // a control byte: QueryKey never holds one
  // One entry's key takes at most this much: every byte doubled, and two separators.
  constexpr size_t kEntryMax = 2 * (kArtistWidth + kTitleWidth) + 2;
  ends.clear();
  ends.reserve(static_cast<size_t>(count));
  // Room for most files' keys at once (a key is as long as its text but for æ and ß); it
  // grows when a file needs more.
  size_t used = 0;
  folded.resize(std::max<size_t>(folded.size(), static_cast<size_t>(count) * 48 + kEntryMax));
  for (int slot = 1; slot <= count; ++slot) {
    if (folded.size() - used < kEntryMax) folded.resize(folded.size() * 2);
    char* to = folded.data() + used;
    to = WriteSearchKey(to, store.Artist(slot));
    *to++ = kBetween;
    to = WriteSearchKey(to, store.Title(slot));
    *to++ = kBetween;
    used = static_cast<size_t>(to - folded.data());
    ends.push_back(used);
  }
  const char* const begin = folded.data();
  const char* at = begin;
  const char* const end = begin + used;
  size_t entry = 0;
  while (at < end) {
    const void* hit = memmem(at, static_cast<size_t>(end - at), key.data(), key.size());
    if (hit == nullptr) break;
    const auto offset = static_cast<size_t>(static_cast<const char*>(hit) - begin);
    entry = static_cast<size_t>(
        std::upper_bound(ends.begin() + static_cast<long>(entry), ends.end(), offset) -
        ends.begin());
    found(static_cast<int>(entry) + 1);
    at = begin + ends[entry];
    ++entry;
  }
}

}  // namespace

int RunFind(const FindRequest& request, const CommandContext& context) {
  if (request.text.empty()) {
    Complain(context, "find", "no text to find: give the words of an artist or a title");
    return kExitBad;
  }
  if (!IsUtf8(request.text)) {
    Complain(context, "find", "the text to find is not UTF-8");
    return kExitBad;
  }
  const std::optional<std::string> key = QueryKey(request.text);
  return RunOnData("find", context, [&](const DataDirectory& directory) {
    std::vector<Found> found;
    std::array<EntryStore, 5> stores;
    std::string folded;
    std::vector<size_t> ends;
    host::DataLock lock(directory.path, host::DataLock::Mode::kShared);
    for (size_t m = 0; m < kMenuOrder.size(); ++m) {
      // Mapped, not read in: the matches point into the files' bytes, nothing is copied.
      const int count =
          LoadEntries(MediaFile(directory, kMenuOrder[m]), stores[m], StoreUse::kReadOnly);
      if (!key) continue;  // a character no data file holds: nothing matches
      FindInStore(stores[m], count, *key, folded, ends, [&](int slot) {
        found.push_back({m, slot});
      });
    }
    if (request.format)
      WriteEntries(stores, found, *request.format, *context.out);
    else
      WriteAlignedColumns(stores, found, *context.out);
    if (found.empty()) {
      Complain(context, "find",
               key ? "no entry holds \"" + request.text + "\""
                   : "no entry holds \"" + request.text +
                         "\": it has a character that code page 437 cannot hold");
      return kExitShort;
    }
    return kExitDone;
  });
}

}  // namespace pwk::exchange
