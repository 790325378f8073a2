/*
 * Counts what the five stores hold and writes the figures as text or JSON. The stores are declared
 * outside the locked block because the builder keeps views into them; Finish copies the figures
 * out, so the lock is let go before the output is written.
 */
#include <array>

#include "exchange/collector.hpp"
#include "exchange/found_entries.hpp"
#include "exchange/media_names.hpp"
#include "exchange/stats.hpp"
#include "host/data_lock.hpp"
#include "store/entry_store.hpp"

namespace pwk::exchange {

int RunStats(const StatsRequest& request, const CommandContext& context) {
  // Refused here because a negative number cast to size_t would become a huge limit.
  if (request.top < 1) {
    Complain(context, "stats", "--top must be 1 or more");
    return kExitBad;
  }
  return RunOnData("stats", context, [&](const DataDirectory& directory) {
    // The builder views the texts where the files hold them, under the lock.
    MenuStores stores;
    CollectionStats stats;
    {
      host::DataLock lock(directory.path, host::DataLock::Mode::kShared);
      const std::array<int, 5> counts = LoadMenuStores(directory, stores);
      // The sum is an upper bound for distinct artists and distinct entries alike, so one number
      // serves both.
      size_t entries = 0;
      for (int count : counts) entries += static_cast<size_t>(count);
      StatsBuilder builder;
      builder.Reserve(entries);
      for (size_t m = 0; m < kMenuOrder.size(); ++m)
        for (int slot = 1; slot <= counts[m]; ++slot)
          builder.Add(kMenuOrder[m], stores[m].Artist(slot), stores[m].Title(slot));
      stats = builder.Finish(static_cast<size_t>(request.top));
    }
    context.out->Write(request.json
                           ? StatsJson(stats)
                           : StatsText(stats, {request.bars, static_cast<size_t>(request.top)}));
    return kExitDone;
  });
}

}  // namespace pwk::exchange
