/*
 * Tells whether a text matches something in the four collections or on the wish list. One search
 * over the five stores sorts its matches into two lists, which are then written as separate parts,
 * with a plain sentence in place of a part that is empty.
 */
#include <vector>

#include "exchange/collector.hpp"
#include "exchange/collector_entries.hpp"
#include "exchange/found_entries.hpp"
#include "exchange/media_names.hpp"
#include "exchange/store_search.hpp"
#include "host/data_lock.hpp"
#include "store/media.hpp"

namespace pwk::exchange {

int RunOwn(const OwnRequest& request, const CommandContext& context) {
  const std::optional<std::string> key = QueryOf(request.text, "own", context);
  if (!key) return kExitBad;
  return RunOnData("own", context, [&](const DataDirectory& directory) {
    std::vector<FoundEntry> owned;
    std::vector<FoundEntry> wished;
    MenuStores stores;
    SearchScratch scratch;
    host::DataLock lock(directory.path, host::DataLock::Mode::kShared);
    const std::array<int, 5> counts = LoadMenuStores(directory, stores);
    // A key equal to kMatchesNothing skips the search altogether, leaving both lists empty for the
    // answer below.
    for (size_t m = 0; m < kMenuOrder.size() && *key != kMatchesNothing; ++m) {
      std::vector<FoundEntry>& into = kMenuOrder[m] == kWishListLetter ? wished : owned;
      ForEachMatch(stores[m], counts[m], *key, scratch, [&](int slot) {
        into.push_back({m, slot});
      });
    }
    Output& out = *context.out;
    if (owned.empty() && wished.empty()) {
      out.Write("Nothing matches \"" + request.text +
                "\": not in your collections, not on your wish list.\n");
      return kExitShort;
    }
    if (owned.empty()) {
      out.Write("Not in your collections.\n");
    } else {
      out.Write("You own:\n");
      WriteAlignedEntries(stores, owned, {.indent = 2, .media = true}, out);
    }
    if (wished.empty()) {
      out.Write("Not on your wish list.\n");
    } else {
      out.Write("On your wish list:\n");
      WriteAlignedEntries(stores, wished, {.indent = 2, .media = false}, out);
    }
    // Only owned entries count as success: a text found on the wish list alone prints its matches
    // and still gives kExitShort.
    return owned.empty() ? kExitShort : kExitDone;
  });
}

}  // namespace pwk::exchange
