/*
 * Takes one entry out of one media's file. PickOne chooses it from the file as read under the
 * lock, and the file is written back without it; a dry run reads and reports the same but takes a
 * shared lock and writes nothing.
 */
#include "exchange/collector.hpp"
#include "exchange/collector_entries.hpp"
#include "host/data_lock.hpp"
#include "host/leftovers.hpp"

namespace pwk::exchange {

int RunRemove(const RemoveRequest& request, const CommandContext& context) {
  const std::optional<std::string> key = QueryOf(request.text, "remove", context);
  if (!key) return kExitBad;
  return RunOnData("remove", context, [&](const DataDirectory& directory) {
    host::DataLock lock(directory.path, request.dry_run ? host::DataLock::Mode::kShared
                                                        : host::DataLock::Mode::kExclusive);
    if (!request.dry_run) host::RemoveLeftovers(directory.path);
    const HeldFile file = ReadHeld(directory, request.media);
    std::string out;
    const std::optional<size_t> picked = PickOne(file, *key, request.text, out);
    // With no entry picked, out holds what PickOne put there, and the media's file is not written.
    if (!picked) {
      context.out->Write(out);
      return kExitShort;
    }
    out = std::string(request.dry_run ? "Would remove from " : "Removed from ") +
          Spoken(request.media) + ": " + EntryUtf8(file.entries[*picked]) + "\n";
    if (request.dry_run)
      out += kDryRunNote;
    else
      WriteBytes(file.path, WithoutEntry(file, *picked));
    context.out->Write(out);
    return kExitDone;
  });
}

}  // namespace pwk::exchange
