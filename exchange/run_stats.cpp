#include "exchange/collector.hpp"
#include "exchange/media_names.hpp"
#include "exchange/stats.hpp"
#include "host/data_lock.hpp"
#include "store/entry_store.hpp"

namespace pwk::exchange {

int RunStats(const StatsRequest& request, const CommandContext& context) {
  if (request.top < 1) {
    Complain(context, "stats", "--top must be 1 or more");
    return kExitBad;
  }
  return RunOnData("stats", context, [&](const DataDirectory& directory) {
    StatsBuilder builder;
    {
      host::DataLock lock(directory.path, host::DataLock::Mode::kShared);
      EntryStore store;
      for (char letter : kMenuOrder) {
        const int count = LoadEntries(MediaFile(directory, letter), store);
        for (int slot = 1; slot <= count; ++slot)
          builder.Add(letter, store.Artist(slot), store.Title(slot));
      }
    }
    const CollectionStats stats = builder.Finish(static_cast<size_t>(request.top));
    context.out->Write(request.json
                           ? StatsJson(stats)
                           : StatsText(stats, {request.bars, static_cast<size_t>(request.top)}));
    return kExitDone;
  });
}

}  // namespace pwk::exchange
