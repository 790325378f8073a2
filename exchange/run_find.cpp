/*
 * Answers the find command: the wanted text becomes a search key, the five entry files are loaded
 * under a shared lock, and the place of each match is gathered in menu order and written out. An
 * empty text or one that is not UTF-8 is refused before any data is loaded. The writer runs for an
 * empty result too, so a formatted output is still begun and ended.
 */
#include <algorithm>
#include <array>
#include <vector>

#include "cp437/cp437_utf8.hpp"
#include "exchange/cp437_text.hpp"
#include "exchange/found_entries.hpp"
#include "exchange/media_names.hpp"
#include "exchange/store_search.hpp"
#include "exchange/subcommands.hpp"
#include "exchange/text_search.hpp"
#include "host/data_lock.hpp"
#include "store/entry_store.hpp"

namespace pwk::exchange {

namespace {

// A FoundEntry holds only a place in kMenuOrder and a slot, so stores must be the ones the search
// ran on.
void WriteEntries(const MenuStores& stores, const std::vector<FoundEntry>& found, Format format,
                  Output& output) {
  EntryWriter writer(format, output);
  writer.Begin();
  for (const FoundEntry& entry : found)
    writer.Add(MediaName(kMenuOrder[entry.media]), stores[entry.media].Artist(entry.slot),
               stores[entry.media].Title(entry.slot));
  writer.End();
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
    std::vector<FoundEntry> found;
    MenuStores stores;
    SearchScratch scratch;
    host::DataLock lock(directory.path, host::DataLock::Mode::kShared);
    const std::array<int, 5> counts = LoadMenuStores(directory, stores);
    // A key of nullopt has a character no data file holds: nothing matches.
    for (size_t m = 0; m < kMenuOrder.size() && key; ++m)
      ForEachMatch(stores[m], counts[m], *key, scratch, [&](int slot) {
        found.push_back({m, slot});
      });
    if (request.format)
      WriteEntries(stores, found, *request.format, *context.out);
    else
      WriteAlignedEntries(stores, found, {}, *context.out);
    // The complaint comes after the output, and kExitShort lets a caller tell a search without a
    // match from a bad request, which gives kExitBad.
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
