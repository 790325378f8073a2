/*
 * Adds one entry to a collection and, unless told to keep it, takes the same entry off the wish
 * list. The texts are converted and checked first; then, under one exclusive lock, all five files
 * are read, the outcome is decided and the changed files are written in a single call. The message
 * is built along the way and goes out last, after the write.
 */
#include <array>

#include "exchange/collector.hpp"
#include "exchange/collector_entries.hpp"
#include "exchange/media_names.hpp"
#include "host/data_lock.hpp"
#include "host/leftovers.hpp"
#include "store/media.hpp"

namespace pwk::exchange {

namespace {

std::string Notes(const TypedText& artist, const TypedText& title) {
  std::string out;
  if (artist.cut) out += "The artist was cut to 30 characters.\n";
  if (title.cut) out += "The title was cut to 45 characters.\n";
  if (artist.transliterated || title.transliterated)
    out += "Characters that code page 437 lacks were transliterated.\n";
  return out;
}

}  // namespace

int RunAdd(const AddRequest& request, const CommandContext& context) {
  const TypedText artist = EntryText(request.artist, kArtistWidth, "artist");
  const TypedText title = EntryText(request.title, kTitleWidth, "title");
  // Both texts are checked before the data is touched; when both have a problem, only the artist's
  // is reported.
  for (const TypedText* text : {&artist, &title}) {
    if (text->problem.empty()) continue;
    Complain(context, "add", text->problem);
    return kExitBad;
  }
  const Entry entry{artist.bytes, title.bytes};
  return RunOnData("add", context, [&](const DataDirectory& directory) {
    // Read and written in one turn on the lock: no save of a window comes in between.
    host::DataLock lock(directory.path, host::DataLock::Mode::kExclusive);
    host::RemoveLeftovers(directory.path);
    std::array<HeldFile, 5> files;
    // Filled in kMenuOrder, so that MenuIndex gives the right place in the array below.
    for (size_t m = 0; m < kMenuOrder.size(); ++m) files[m] = ReadHeld(directory, kMenuOrder[m]);
    const HeldFile& target = files[MenuIndex(request.media)];
    const HeldFile& wish = files[MenuIndex(kWishListLetter)];
    const std::string plural(MediaPlural(request.media));
    std::string out;
    int status = kExitDone;
    // Looked for before the room is checked, so an entry that a full collection already holds is
    // reported as held, not as refused for lack of room.
    if (FindSame(target, entry)) {
      out = "Already in " + plural + ": " + EntryUtf8(entry) + "; nothing added.\n";
      // With a limit of 500, a collection of 499 takes one more and one of 500 takes none.
      status = kExitShort;
    } else if (target.entries.size() >= static_cast<size_t>(context.settings.max_entries)) {
      out = plural + " is full (" + std::to_string(context.settings.max_entries) +
            " entries): nothing added.\n";
      status = kExitShort;
    } else {
      std::vector<FileBytes> changes = {{target.path, WithEntry(target, entry)}};
      out = "Added to " + plural + ": " + EntryUtf8(entry) + "\n";
      // When the wish list is itself the target, wish and target are the same file, and there is
      // nothing to take off.
      if (request.media != kWishListLetter) {
        if (const std::optional<size_t> wished = FindSame(wish, entry)) {
          if (request.keep_wish) {
            out += "It stays on the Wish List (--keep-wish).\n";
          } else {
            changes.push_back({wish.path, WithoutEntry(wish, *wished)});
            out += "Taken off the Wish List.\n";
          }
        }
      }
      // Says where else the entry is held; it does not stop the add. The wish list is passed over
      // because it has its own message above.
      std::string elsewhere;
      for (const HeldFile& file : files) {
        if (file.media == request.media || file.media == kWishListLetter) continue;
        if (!FindSame(file, entry)) continue;
        elsewhere += elsewhere.empty() ? "" : ", ";
        elsewhere += MediaPlural(file.media);
      }
      if (!elsewhere.empty()) out += "Also in " + elsewhere + ".\n";
      WriteBytesTogether(changes);
    }
    // Cuts and transliterations are told even when nothing was added, since the shortened or
    // changed text is what was compared.
    out += Notes(artist, title);
    context.out->Write(out);
    return status;
  });
}

}  // namespace pwk::exchange
