/*
 * Loads the stores of all five media, then prints entries picked from them as aligned text. The
 * place in kMenuOrder ties the two together: LoadMenuStores fills the stores by it and
 * WriteAlignedEntries looks texts up by it. Writing takes two passes over the found entries, since
 * no line can be padded before the widest text is known.
 */
#include "exchange/found_entries.hpp"

#include <algorithm>
#include <string>

#include "cp437/cp437_utf8.hpp"
#include "exchange/media_names.hpp"

namespace pwk::exchange {

namespace {

constexpr size_t kWriteAt = size_t{1} << 16;  // output goes out in pieces of this size

}  // namespace

std::array<int, 5> LoadMenuStores(const DataDirectory& directory, MenuStores& stores) {
  std::array<int, 5> counts{};
  for (size_t m = 0; m < kMenuOrder.size(); ++m)
    counts[m] = LoadEntries(MediaFile(directory, kMenuOrder[m]), stores[m], StoreUse::kReadOnly);
  return counts;
}

void WriteAlignedEntries(const MenuStores& stores, const std::vector<FoundEntry>& found,
                         Columns columns, Output& output) {
  size_t media_width = 0;
  size_t artist_width = 0;
  for (const FoundEntry& entry : found) {
    if (columns.media)
      media_width = std::max(media_width, MediaName(kMenuOrder[entry.media]).size());
    artist_width = std::max(artist_width, stores[entry.media].Artist(entry.slot).size());
  }
  std::string out;
  for (const FoundEntry& entry : found) {
    const std::string_view artist = stores[entry.media].Artist(entry.slot);
    // Taken past the indent, so the trimming below cannot eat into it.
    const size_t start = out.size() + columns.indent;
    out.append(columns.indent, ' ');
    if (columns.media) {
      out += MediaName(kMenuOrder[entry.media]);
      out.append(media_width - (out.size() - start) + 2, ' ');
    }
    AppendGlyphsAsUtf8(out, artist);
    // Padding counts the code page 437 bytes, one a glyph; the UTF-8 just appended may be longer.
    out.append(artist_width - artist.size() + 2, ' ');
    AppendGlyphsAsUtf8(out, stores[entry.media].Title(entry.slot));
    while (out.size() > start && out.back() == ' ') out.pop_back();
    out += '\n';
    if (out.size() >= kWriteAt) {
      output.Write(out);
      out.clear();
    }
  }
  output.Write(out);
}

}  // namespace pwk::exchange
