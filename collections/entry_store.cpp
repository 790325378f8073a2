#include "collections/entry_store.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <stdexcept>

#include "collections/media.hpp"
#include "shell/host_files.hpp"
#include "shell/host_paths.hpp"

namespace pwk {

namespace {
constexpr std::string_view kTenBlanks = "          ";
}  // namespace

EntryStore::EntryStore() {
  Clear({});
}

void EntryStore::Keep(Slot& slot, std::string_view artist, std::string_view title) {
  // Both texts are copied first: they may be views into the buffer that grows here.
  std::string pair(artist.substr(0, kArtistWidth));
  pair.append(title.substr(0, kTitleWidth));
  slot.artist_at = static_cast<uint32_t>(text_.size());
  slot.artist_length = static_cast<uint8_t>(std::min(artist.size(), kArtistWidth));
  slot.title_length = static_cast<uint8_t>(std::min(title.size(), kTitleWidth));
  text_.append(pair);
}

void EntryStore::SetArtist(int slot, std::string_view artist) {
  Keep(At(slot), artist, Title(slot));
}

void EntryStore::SetTitle(int slot, std::string_view title) {
  Keep(At(slot), Artist(slot), title);
}

void EntryStore::Clear(std::string_view fill) {
  text_.assign(fill);
  text_.append(fill);
  auto length = static_cast<uint8_t>(fill.size());
  slots_.assign(MaxEntries, Slot{0, length, length});
}

void EntryStore::Compact() {
  size_t needed = 0;
  for (const Slot& slot : slots_) needed += slot.artist_length + slot.title_length;
  if (text_.size() == needed) return;  // just cleared: nothing to drop
  std::string kept;
  kept.reserve(needed);
  for (Slot& slot : slots_) {
    auto at = static_cast<uint32_t>(kept.size());
    kept.append(text_, slot.artist_at, slot.artist_length + slot.title_length);
    slot.artist_at = at;
  }
  text_.assign(kept);  // keeps the buffer's room for the load that follows
}

int EntryStore::Load(const std::string& host_path) {
  host::TextReader reader(host_path);
  // A load that did not clear the store keeps the old slots; without this their text,
  // and every earlier load's, would pile up in the buffer.
  Compact();
  // The kept text is never longer than the file: one allocation, touched only as filled.
  struct stat info;
  if (::stat(host_path.c_str(), &info) == 0 && info.st_size > 0)
    text_.reserve(text_.size() + static_cast<size_t>(info.st_size));
  int count = 0;
  // The end of the data is tested before an artist line only: a file that ends after
  // an artist line gives a last entry with an empty title.
  while (!reader.AtEnd()) {
    if (count == Capacity()) slots_.emplace_back();
    Slot& slot = slots_[count++];
    slot.artist_at = static_cast<uint32_t>(text_.size());
    slot.artist_length = static_cast<uint8_t>(reader.ReadLineInto(text_, kArtistWidth));
    slot.title_length = static_cast<uint8_t>(reader.ReadLineInto(text_, kTitleWidth));
  }
  return count;
}

EntryStore& TheEntryStore() {
  static EntryStore store;
  return store;
}

int LoadCollection(StoreClearing clearing) {
  return LoadCollection(CurrentMedia.file, clearing);
}

int LoadCollection(std::string_view dos_path, StoreClearing clearing) {
  EntryStore& store = TheEntryStore();
  if (clearing == StoreClearing::kEmpty) store.Clear({});
  if (clearing == StoreClearing::kTenBlanks) store.Clear(kTenBlanks);
  return store.Load(host::HostPath(dos_path));
}

void AppendEntry(const Entry& entry) {
  const std::string path = host::HostPath(CurrentMedia.file);
  bool holds_nothing;
  bool title_missing;
  {
    host::TextReader reader(path);
    holds_nothing = reader.ReadLine(255).empty() && reader.AtEnd();
    // Lines alternate artist, title; the data may end after an artist line.
    title_missing = reader.AtEnd();
    while (!title_missing) {
      reader.ReadLine(0);
      if (reader.AtEnd()) break;
      reader.ReadLine(0);
      title_missing = reader.AtEnd();
    }
  }
  std::string bytes;
  // Without the missing title line the new artist would become that entry's title.
  if (title_missing && !holds_nothing) host::AppendLine(bytes, {});
  host::AppendLine(bytes, entry.artist);
  host::AppendLine(bytes, entry.title);
  // A file holding nothing, or one empty line, is made anew; any other gets the lines
  // at its end, in one write, so a failure cannot leave a lone artist line.
  if (holds_nothing)
    host::ReplaceFile(path, bytes);
  else
    host::AppendLines(path, bytes);
}

void RewriteCollection(int count, int left_out) {
  const EntryStore& store = TheEntryStore();
  size_t size = 0;
  for (int slot = 1; slot <= count; ++slot)
    size += store.Artist(slot).size() + store.Title(slot).size() + 4;
  std::string bytes;
  bytes.reserve(size);
  for (int slot = 1; slot <= count; ++slot) {
    if (slot == left_out) continue;
    host::AppendLine(bytes, store.Artist(slot));
    host::AppendLine(bytes, store.Title(slot));
  }
  host::ReplaceFile(host::HostPath(CurrentMedia.file), bytes);
}

std::string UpcaseText(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return upper;
}

}  // namespace pwk
