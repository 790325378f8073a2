/*
 * Turns typed text into entries and search keys, finds entries by them, and works out a file's new
 * bytes when entries are added or removed. ReadHeld loads both the raw bytes and the parsed
 * entries; the Pick functions and FindSame give indexes into those entries, and WithoutEntries
 * maps the indexes back to stretches of the bytes. These functions return the new bytes without
 * writing them, so saving is left to the caller. The last few functions lay out entries and tables
 * as UTF-8, measured in glyphs.
 */
#include "exchange/collector_entries.hpp"

#include <algorithm>

#include "cp437/cp437_utf8.hpp"
#include "exchange/collection_bytes.hpp"
#include "exchange/cp437_text.hpp"
#include "exchange/media_names.hpp"
#include "exchange/text_search.hpp"
#include "host/host_files.hpp"
#include "store/media.hpp"

namespace pwk::exchange {

namespace {

bool AllBlank(std::string_view text) {
  // True for an empty text as well, which is how EntryText catches one.
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

// Where a line ends, its line end included.
size_t LineEnd(const DataLine& line) {
  return line.start + line.length + (line.has_end ? (line.cr_alone ? 1 : 2) : 0);
}

}  // namespace

std::string MatchKey(std::string_view cp437) {
  return SearchKey(cp437);
}

bool HoldsKey(std::string_view cp437, std::string_view key) {
  return MatchesQuery(cp437, key);
}

bool SameEntry(const Entry& a, const Entry& b) {
  // The sizes are compared first, which spares making keys for most pairs. It also means that
  // texts of different length are never the same entry, even if their keys agree.
  return a.artist.size() == b.artist.size() && a.title.size() == b.title.size() &&
         MatchKey(a.artist) == MatchKey(b.artist) && MatchKey(a.title) == MatchKey(b.title);
}

// The steps depend on their order: the UTF-8 check comes before the conversion, and the cut after
// it, so width counts code page 437 bytes and an accented letter of two UTF-8 bytes takes one
// place.
TypedText EntryText(std::string_view utf8, size_t width, std::string_view what) {
  TypedText text;
  size_t bad_at = 0;
  if (!IsUtf8(utf8, &bad_at)) {
    text.problem =
        "the " + std::string(what) + " is not UTF-8 (byte " + std::to_string(bad_at + 1) + ")";
    return text;
  }
  Converted converted = ToCp437(utf8, Conversion::kTyped);
  text.transliterated = converted.transliterated;
  text.bytes = UpcaseText(converted.bytes);
  if (text.bytes.size() > width) {
    text.bytes.resize(width);
    text.cut = true;
  }
  // Tested after the cut, so a text whose first width characters are all blanks is refused even if
  // something follows them.
  if (AllBlank(text.bytes)) text.problem = "the " + std::string(what) + " is empty";
  return text;
}

std::optional<std::string> QueryOf(std::string_view utf8, std::string_view name,
                                   const CommandContext& context) {
  if (!IsUtf8(utf8)) {
    Complain(context, name, "the text to look for is not UTF-8");
    return std::nullopt;
  }
  if (utf8.empty()) {
    Complain(context, name, "the text to look for is empty");
    return std::nullopt;
  }
  // A text that yields no key isn't a usage error: the search still runs, with a key that finds
  // nothing.
  return QueryKey(utf8).value_or(std::string(kMatchesNothing));
}

// The file is read twice, once for its bytes and once for its entries. The lock must be held
// across both reads, or the entries could describe other content than the bytes.
HeldFile ReadHeld(const DataDirectory& directory, char media) {
  HeldFile file;
  file.media = media;
  file.path = MediaFile(directory, media);
  file.bytes = ReadDataBytes(file.path);
  // A file holding nothing, or one empty line, is made anew by the first save.
  if (!HoldsNothing(file.bytes)) file.entries = LoadEntries(file.path);
  return file;
}

std::string WithoutEntry(const HeldFile& file, size_t index) {
  std::vector<bool> gone(file.entries.size(), false);
  // The index must be below the number of entries; nothing here checks it.
  gone[index] = true;
  return WithoutEntries(file, gone);
}

std::string WithoutEntries(const HeldFile& file, const std::vector<bool>& gone) {
  const std::string_view data = CollectionData(file.bytes);
  const std::vector<DataLine> lines = CollectionLines(data);
  if ((lines.size() + 1) / 2 != file.entries.size()) {
    // Lines the reading rules count otherwise, or the last entry: the entries written
    // anew, as the edit screen's delete writes them.
    std::string out;
    for (size_t i = 0; i < file.entries.size(); ++i) {
      if (gone[i]) continue;
      host::AppendLine(out, file.entries[i].artist);
      host::AppendLine(out, file.entries[i].title);
    }
    return out;
  }
  // Every other byte kept as it was: the kept stretches between the entries cut out.
  std::string out;
  // Where the next stretch to keep begins. With four lines of one letter, each ended by 13 10,
  // removing entry 1 copies bytes 0 to 5, moves this to 12 and leaves nothing more to copy.
  size_t kept_from = 0;
  for (size_t i = 0; i < file.entries.size(); ++i) {
    if (!gone[i]) continue;
    const DataLine& artist = lines[2 * i];
    const size_t last = std::min(2 * i + 1, lines.size() - 1);
    out.append(file.bytes, kept_from, artist.start - kept_from);
    kept_from = LineEnd(lines[last]);
  }
  // Copies from the file's bytes, not from data, so a 26 and what follows it are carried over.
  out.append(file.bytes, kept_from);
  return out;
}

std::string WithEntry(const HeldFile& file, const Entry& entry) {
  return WithEntriesAdded(file.bytes, {entry});
}

std::optional<size_t> FindSame(const HeldFile& file, const Entry& entry) {
  for (size_t i = 0; i < file.entries.size(); ++i)
    if (SameEntry(file.entries[i], entry)) return i;
  return std::nullopt;
}

Picked PickEntries(const std::vector<Entry>& entries, std::string_view key) {
  Picked exact{{}, true};
  Picked holding{{}, false};
  // Compares with the matches already picked, so of several equal entries only the first index is
  // kept and a duplicate can't make the text ambiguous.
  auto add = [&](Picked& picked, size_t i) {
    for (size_t seen : picked.matches)
      if (SameEntry(entries[seen], entries[i])) return;
    picked.matches.push_back(i);
  };
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& entry = entries[i];
    const std::string both = entry.artist + " - " + entry.title;
    const std::string artist = MatchKey(entry.artist);
    const std::string title = MatchKey(entry.title);
    // Once an exact match is found, partial ones are no longer collected, and those from earlier
    // entries are dropped at the end. A text naming the artist BLUE thus picks that entry, even if
    // BLUE SKY stands before it.
    if (artist == key || title == key || MatchKey(both) == key)
      add(exact, i);
    else if (exact.matches.empty() && HoldsKey(both, key))
      add(holding, i);
  }
  return exact.matches.empty() ? holding : exact;
}

std::optional<size_t> PickOne(const HeldFile& file, std::string_view key, std::string_view text,
                              std::string& out) {
  // The key alone decides what matches; text is only quoted in the messages. A single partial
  // match is accepted just like an exact one.
  const Picked picked = PickEntries(file.entries, key);
  std::string quoted = "\"";
  quoted.append(text);
  quoted += '"';
  if (picked.matches.empty()) {
    out += "No entry of " + Spoken(file.media) + " matches " + quoted + ".\n";
    return std::nullopt;
  }
  if (picked.matches.size() == 1) return picked.matches.front();
  out += quoted + " matches " + std::to_string(picked.matches.size()) + " entries of " +
         Spoken(file.media) + "; nothing was changed. Name one as \"ARTIST - TITLE\":\n";
  for (size_t i : picked.matches) out += "  " + EntryUtf8(file.entries[i]) + "\n";
  return std::nullopt;
}

std::string Spoken(char media) {
  return media == kWishListLetter ? "the Wish List" : std::string(MediaPlural(media));
}

std::string EntryUtf8(const Entry& entry) {
  std::string out;
  AppendGlyphsAsUtf8(out, entry.artist);
  out += " - ";
  AppendGlyphsAsUtf8(out, entry.title);
  return out;
}

size_t GlyphWidth(std::string_view utf8) {
  return static_cast<size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
    // Bytes of the form 10xxxxxx continue a character and aren't counted, so the two bytes C3 A9
    // make one glyph.
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

std::vector<size_t> ColumnWidths(const std::vector<std::vector<std::string>>& rows) {
  std::vector<size_t> widths;
  for (const auto& row : rows) {
    // Rows may differ in length: a longer row adds columns, which start at width 0.
    if (widths.size() < row.size()) widths.resize(row.size());
    for (size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], GlyphWidth(row[c]));
  }
  return widths;
}

std::string AlignedRows(const std::vector<std::vector<std::string>>& rows, size_t indent) {
  const std::vector<size_t> widths = ColumnWidths(rows);
  std::string out;
  for (const auto& row : rows) {
    std::string line(indent, ' ');
    for (size_t c = 0; c < row.size(); ++c) {
      line += row[c];
      // Each cell but the last is filled up to its column's width plus two: 3 glyphs in a column
      // of 5 get 4 blanks. The subtraction can't go below zero, as the width is the largest in
      // that column.
      if (c + 1 < row.size()) line.append(widths[c] - GlyphWidth(row[c]) + 2, ' ');
    }
    while (line.size() > indent && line.back() == ' ') line.pop_back();
    out += line;
    out += '\n';
  }
  return out;
}

}  // namespace pwk::exchange
