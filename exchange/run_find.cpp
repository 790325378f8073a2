#include <algorithm>

#include "cp437/cp437_utf8.hpp"
#include "exchange/cp437_text.hpp"
#include "exchange/media_names.hpp"
#include "exchange/subcommands.hpp"
#include "exchange/text_search.hpp"
#include "host/data_lock.hpp"
#include "store/entry_store.hpp"

namespace pwk::exchange {

namespace {

struct Found {
  char media;
  std::string artist;
  std::string title;
};

// Columns "media  artist  title", each as wide as its longest text (one glyph a byte).
std::string AlignedColumns(const std::vector<Found>& found) {
  size_t media_width = 0;
  size_t artist_width = 0;
  for (const Found& entry : found) {
    media_width = std::max(media_width, MediaName(entry.media).size());
    artist_width = std::max(artist_width, entry.artist.size());
  }
  std::string out;
  for (const Found& entry : found) {
    std::string line(MediaName(entry.media));
    line.append(media_width - line.size() + 2, ' ');
    AppendGlyphsAsUtf8(line, entry.artist);
    line.append(artist_width - entry.artist.size() + 2, ' ');
    AppendGlyphsAsUtf8(line, entry.title);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line;
    out += '\n';
  }
  return out;
}

}  // namespace

int RunFind(const FindRequest& request, const CommandContext& context) {
  if (!IsUtf8(request.text)) {
    Complain(context, "find", "the text to find is not UTF-8");
    return kExitBad;
  }
  const std::string needle =
      UpperCase437(UpcaseText(ToCp437(request.text, Conversion::kTyped).bytes));
  return RunOnData("find", context, [&](const DataDirectory& directory) {
    std::vector<Found> found;
    EntryStore store;
    host::DataLock lock(directory.path, host::DataLock::Mode::kShared);
    for (char letter : kMenuOrder) {
      const int count = LoadEntries(MediaFile(directory, letter), store);
      for (int slot = 1; slot <= count; ++slot) {
        const std::string_view artist = store.Artist(slot);
        const std::string_view title = store.Title(slot);
        if (ContainsIgnoringCase(artist, needle) || ContainsIgnoringCase(title, needle))
          found.push_back({letter, std::string(artist), std::string(title)});
      }
    }
    std::string out;
    if (request.format) {
      EntryWriter writer(*request.format);
      writer.Begin(out);
      for (const Found& entry : found)
        writer.Add(out, MediaName(entry.media), entry.artist, entry.title);
      writer.End(out);
    } else {
      out = AlignedColumns(found);
    }
    context.out->Write(out);
    return found.empty() ? kExitShort : kExitDone;
  });
}

}  // namespace pwk::exchange
