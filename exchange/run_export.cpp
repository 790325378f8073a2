#include <algorithm>
#include <memory>
#include <optional>

#include "exchange/html_export.hpp"
#include "exchange/media_names.hpp"
#include "exchange/output_target.hpp"
#include "exchange/subcommands.hpp"
#include "host/data_lock.hpp"

namespace pwk::exchange {

namespace {

struct Loaded {
  char letter;
  std::unique_ptr<EntryStore> store;
  int count;
};

}  // namespace

int RunExport(const ExportRequest& request, const CommandContext& context) {
  return RunOnData("export", context, [&](const DataDirectory& directory) {
    const bool to_file = !IsStandardOutput(request.output);
    // Looked at first: a target refused is refused before anything is read.
    std::optional<OutputTarget> target;
    if (to_file) target.emplace(request.output, context.settings.drives);
    // Every file is read before anything is written, so a file that fails leaves no half
    // an export behind.
    std::vector<Loaded> loaded;
    HtmlOwner owner;
    {
      // One state of the files: no save changes them while they are read.
      host::DataLock lock(directory.path, host::DataLock::Mode::kShared);
      for (char letter : kMenuOrder) {
        if (!request.media.empty() &&
            std::find(request.media.begin(), request.media.end(), letter) == request.media.end())
          continue;
        auto store = std::make_unique<EntryStore>();
        // Mapped, not read in: no page is copied or zeroed for the texts. A save replaces
        // a file by renaming a new one over it, and an entry added goes past the bytes the
        // slots point at, so the mapped state is this one after the lock as well.
        const int count = LoadEntries(MediaFile(directory, letter), *store, StoreUse::kReadOnly);
        loaded.push_back({letter, std::move(store), count});
      }
      if (request.format == Format::kHtml) owner = ReadHtmlOwner(directory);
    }
    if (request.format == Format::kHtml) {
      const SystemClock system_clock;
      const Clock& clock = context.clock != nullptr ? *context.clock : system_clock;
      HtmlCatalogue page{std::move(owner), clock.Today(), {}};
      for (const Loaded& collection : loaded)
        page.collections.push_back({collection.letter, collection.store.get(), collection.count});
      std::string html;
      AppendHtmlCatalogue(html, page);
      if (to_file)
        target->Write(html, *context.out);
      else
        context.out->Write(html);
      return kExitDone;
    }
    // To a file the export is held whole and the file replaced in one step; standard
    // output gets it in pieces as it is made.
    StringOutput whole;
    if (to_file) {
      // Most glyphs are one byte of UTF-8: the texts, a little more, and each line's own.
      size_t text = 0;
      for (const Loaded& collection : loaded)
        for (int slot = 1; slot <= collection.count; ++slot)
          text += collection.store->Artist(slot).size() + collection.store->Title(slot).size();
      whole.text.reserve(text + text / 4 + loaded.size() * 16 + 64);
    }
    EntryWriter writer(request.format, to_file ? whole : *context.out);
    writer.Begin();
    for (const Loaded& collection : loaded) {
      const std::string_view name = MediaName(collection.letter);
      for (int slot = 1; slot <= collection.count; ++slot)
        writer.Add(name, collection.store->Artist(slot), collection.store->Title(slot));
    }
    writer.End();
    if (to_file) target->Write(whole.text, *context.out);
    return kExitDone;
  });
}

}  // namespace pwk::exchange
