#include <vector>

#include "cp437/cp437_utf8.hpp"
#include "exchange/collector.hpp"
#include "exchange/collector_entries.hpp"
#include "exchange/media_names.hpp"
#include "exchange/store_search.hpp"
#include "host/data_lock.hpp"
#include "store/media.hpp"

namespace pwk::exchange {

int RunOwn(const OwnRequest& request, const CommandContext& context) {
  const std::optional<std::string> key = QueryOf(request.text, "own", context);
  if (!key) return kExitBad;
  return RunOnData("own", context, [&](const DataDirectory& directory) {
    std::vector<std::vector<std::string>> owned;
    std::vector<std::vector<std::string>> wished;
    EntryStore store;
    std::string folded;
    std::vector<size_t> ends;
    host::DataLock lock(directory.path, host::DataLock::Mode::kShared);
    for (char letter : kMenuOrder) {
      // Mapped, not read in, and searched in one pass over the folded texts.
      const int count = LoadEntries(MediaFile(directory, letter), store, StoreUse::kReadOnly);
      ForEachMatch(store, count, *key, folded, ends, [&](int slot) {
        std::vector<std::string> row;
        if (letter != kWishListLetter) row.emplace_back(MediaName(letter));
        row.push_back(GlyphsAsUtf8(store.Artist(slot)));
        row.push_back(GlyphsAsUtf8(store.Title(slot)));
        (letter == kWishListLetter ? wished : owned).push_back(std::move(row));
      });
    }
    std::string out;
    if (owned.empty() && wished.empty()) {
      out = "Nothing matches \"" + request.text +
            "\": not in your collections, not on your wish list.\n";
    } else {
      out = owned.empty() ? "Not in your collections.\n" : "You own:\n" + AlignedRows(owned, 2);
      out += wished.empty() ? "Not on your wish list.\n"
                            : "On your wish list:\n" + AlignedRows(wished, 2);
    }
    context.out->Write(out);
    return owned.empty() ? kExitShort : kExitDone;
  });
}

}  // namespace pwk::exchange
