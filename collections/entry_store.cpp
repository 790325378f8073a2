#include "collections/entry_store.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <stdexcept>

#include "collections/media.hpp"
#include "shell/catalogue.hpp"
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
  slot.SetArtistAt(static_cast<uint32_t>(text_.size()));
  slot.artist_length = static_cast<uint8_t>(std::min(artist.size(), kArtistWidth));
  slot.title_length = static_cast<uint8_t>(std::min(title.size(), kTitleWidth));
  text_.Append(pair.data(), pair.size());
}

void EntryStore::SetArtist(int slot, std::string_view artist) {
  Keep(At(slot), artist, Title(slot));
}

void EntryStore::SetTitle(int slot, std::string_view title) {
  Keep(At(slot), Artist(slot), title);
}

void EntryStore::Clear(std::string_view fill) {
  text_.SetSize(0);
  text_.Append(fill.data(), fill.size());
  text_.Append(fill.data(), fill.size());
  auto length = static_cast<uint8_t>(fill.size());
  slots_.SetSize(MaxEntries);
  for (size_t i = 0; i < slots_.size(); ++i) slots_[i] = Slot{0, 0, length, length};
}

void EntryStore::Compact() {
  size_t needed = 0;
  for (size_t i = 0; i < slots_.size(); ++i)
    needed += slots_[i].artist_length + slots_[i].title_length;
  if (text_.size() == needed) return;  // just cleared: nothing to drop
  PlainArray<char> kept;
  kept.Reserve(needed);
  for (size_t i = 0; i < slots_.size(); ++i) {
    Slot& slot = slots_[i];
    auto at = static_cast<uint32_t>(kept.size());
    kept.Append(text_.data() + slot.ArtistAt(), slot.artist_length + slot.title_length);
    slot.SetArtistAt(at);
  }
  text_.Swap(kept);
}

int EntryStore::Load(const std::string& host_path) {
  host::TextReader reader(host_path);
  // A load that did not clear the store keeps the old slots; without this their text,
  // and every earlier load's, would pile up in the buffer.
  Compact();
  static constexpr uint8_t kWidths[] = {kArtistWidth, kTitleWidth};
  constexpr size_t kRecordRoom = kArtistWidth + kTitleWidth + host::TextReader::kRecordSpill;
  // The kept text is never longer than the file: one allocation, touched only as filled.
  struct stat info;
  if (::stat(host_path.c_str(), &info) == 0 && info.st_size > 0)
    text_.Reserve(text_.size() + static_cast<size_t>(info.st_size) + kRecordRoom);
  constexpr size_t kBatch = 1024;
  uint8_t kept[kBatch * 2];
  size_t count = 0;
  for (;;) {
    // Room runs short only when the file grew since its size was taken.
    if (text_.capacity() - text_.size() < kRecordRoom) text_.Reserve(text_.size() + kRecordRoom);
    slots_.Reserve(count + kBatch);
    char* out = text_.data() + text_.size();
    const size_t read =
        reader.ReadRecords(out, text_.data() + text_.capacity(), kWidths, kept, kBatch);
    auto at = static_cast<uint32_t>(text_.size());
    for (size_t i = 0; i < read; ++i) {
      Slot& slot = slots_.data()[count + i];
      slot.SetArtistAt(at);
      slot.artist_length = kept[2 * i];
      slot.title_length = kept[2 * i + 1];
      at += slot.artist_length + slot.title_length;
    }
    text_.SetSize(static_cast<size_t>(out - text_.data()));
    count += read;
    if (count > slots_.size()) slots_.SetSize(count);
    if (read < kBatch && reader.AtEnd()) break;
  }
  text_.Fit();
  slots_.Fit();
  return static_cast<int>(count);
}

int LoadCollection(Catalogue& cat, StoreClearing clearing) {
  return LoadCollection(cat, cat.CurrentMedia.file, clearing);
}

int LoadCollection(Catalogue& cat, std::string_view dos_path, StoreClearing clearing) {
  EntryStore& store = cat.store;
  if (clearing == StoreClearing::kEmpty) store.Clear({});
  if (clearing == StoreClearing::kTenBlanks) store.Clear(kTenBlanks);
  return store.Load(cat.drives.HostPath(dos_path));
}

void AppendEntry(Catalogue& cat, const Entry& entry) {
  const std::string path = cat.drives.HostPath(cat.CurrentMedia.file);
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

void RewriteCollection(Catalogue& cat, int count, int left_out) {
  const EntryStore& store = cat.store;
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
  host::ReplaceFile(cat.drives.HostPath(cat.CurrentMedia.file), bytes);
}

std::string UpcaseText(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return upper;
}

}  // namespace pwk
