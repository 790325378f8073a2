/*
 * Moves one entry between two media files. The request is checked first, then both files are read
 * under the lock, PickOne settles which entry is meant, and the new bytes of the files are
 * gathered in one list and written together. A dry run takes the same path on a shared lock and
 * stops short of the write.
 */
#include "exchange/collector.hpp"
#include "exchange/collector_entries.hpp"
#include "host/data_lock.hpp"
#include "host/leftovers.hpp"

namespace pwk::exchange {

int RunMove(const MoveRequest& request, const CommandContext& context) {
  if (request.from == request.to) {
    Complain(context, "move", "--to and --from name the same media: " + Spoken(request.to));
    return kExitBad;
  }
  const std::optional<std::string> key = QueryOf(request.text, "move", context);
  if (!key) return kExitBad;
  return RunOnData("move", context, [&](const DataDirectory& directory) {
    // Added and taken out in one change, read and written in one turn on the lock.
    host::DataLock lock(directory.path, request.dry_run ? host::DataLock::Mode::kShared
                                                        : host::DataLock::Mode::kExclusive);
    if (!request.dry_run) host::RemoveLeftovers(directory.path);
    const HeldFile from = ReadHeld(directory, request.from);
    const HeldFile to = ReadHeld(directory, request.to);
    std::string out;
    const std::optional<size_t> picked = PickOne(from, *key, request.text, out);
    if (!picked) {
      context.out->Write(out);
      return kExitShort;
    }
    const Entry& entry = from.entries[*picked];
    const std::string would = request.dry_run ? "Would move" : "Moved";
    std::vector<FileBytes> changes;
    // An entry already in the target is tested for ahead of the limit: such a move adds nothing,
    // so a full target does not stop it, and only the source changes.
    if (FindSame(to, entry)) {
      out = "Already in " + Spoken(request.to) + ": " + EntryUtf8(entry) + "; " +
            (request.dry_run ? "would take it off " : "taken off ") + Spoken(request.from) + ".\n";
    } else if (to.entries.size() >= static_cast<size_t>(context.settings.max_entries)) {
      out = Spoken(request.to) + " is full (" + std::to_string(context.settings.max_entries) +
            " entries): nothing moved.\n";
      context.out->Write(out);
      return kExitShort;
    } else {
      changes.push_back({to.path, WithEntry(to, entry)});
      out = would + " from " + Spoken(request.from) + " to " + Spoken(request.to) + ": " +
            EntryUtf8(entry) + "\n";
    }
    // Reached with one change listed when the entry was added, or none when the target held it
    // already. A full target has returned above, so the entry is not taken out without a place to
    // go.
    changes.push_back({from.path, WithoutEntry(from, *picked)});
    if (request.dry_run)
      out += kDryRunNote;
    else
      WriteBytesTogether(changes);
    context.out->Write(out);
    return kExitDone;
  });
}

}  // namespace pwk::exchange
