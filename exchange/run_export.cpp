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

constexpr size_t kFlushBytes = 1 << 20;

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
    if (to_file) target.emplace(request.output, context.drives);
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
        const int count = LoadEntries(MediaFile(directory, letter), *store);
        loaded.push_back({letter, std::move(store), count});
      }
      if (request.format == Format::kHtml) owner = ReadHtmlOwner(directory);
    }
    if (request.format == Format::kHtml) {
      const host::SystemClock system_clock;
      const host::Clock& clock = context.clock != nullptr ? *context.clock : system_clock;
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
    std::string out;
    if (to_file) {
      // Most glyphs are one byte of UTF-8: the texts, a little more, and each line's own.
      size_t text = 0;
      for (const Loaded& collection : loaded)
        for (int slot = 1; slot <= collection.count; ++slot)
          text += collection.store->Artist(slot).size() + collection.store->Title(slot).size();
      out.reserve(text + text / 4 + loaded.size() * 16 + 64);
    } else {
      out.reserve(kFlushBytes + 4096);
    }
    EntryWriter writer(request.format);
    writer.Begin(out);
    for (const Loaded& collection : loaded) {
      const std::string_view name = MediaName(collection.letter);
      for (int slot = 1; slot <= collection.count; ++slot) {
        writer.Add(out, name, collection.store->Artist(slot), collection.store->Title(slot));
        if (!to_file && out.size() >= kFlushBytes) {
          context.out->Write(out);
          out.clear();
        }
      }
    }
    writer.End(out);
    if (to_file)
      target->Write(out, *context.out);
    else
      context.out->Write(out);
    return kExitDone;
  });
}

}  // namespace pwk::exchange
