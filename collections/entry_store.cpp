#include "collections/entry_store.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "collections/media.hpp"
#include "shell/catalogue.hpp"
#include "shell/host_files.hpp"
#include "shell/host_paths.hpp"
#include "shell/replacement_file.hpp"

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

void EntryStore::Insert(int slot, int count, std::string_view artist, std::string_view title) {
  if (slot < 1 || slot > count + 1 || count > Capacity()) throw std::out_of_range("no such slot");
  // The texts are kept before the slots move: they may be views into this store.
  Slot kept;
  Keep(kept, artist, title);
  if (count == Capacity()) slots_.SetSize(static_cast<size_t>(count) + 1);
  std::memmove(slots_.data() + slot, slots_.data() + slot - 1,
               static_cast<size_t>(count - slot + 1) * sizeof(Slot));
  slots_[slot - 1] = kept;
}

int EntryStore::FormatLines(int slot, int last, char*& out_ref, const char* out_end) const {
  if (slot < 1 || last > Capacity()) throw std::out_of_range("no such slot");
  // A large file is mostly this loop: whole fixed-size pieces are copied and the output
  // moved on by the real lengths, where the store's text is known to run on that far.
  constexpr size_t kArtistPiece = 32;
  constexpr size_t kTitlePiece = 48;
  static_assert(kArtistPiece >= kArtistWidth && kTitlePiece >= kTitleWidth);
  constexpr size_t kReadAhead = kArtistWidth + kTitlePiece;
  char* out = out_ref;
  const char* text = text_.data();
  const size_t text_size = text_.size();
  for (; slot <= last && static_cast<size_t>(out_end - out) >= kLinesMax + 64; ++slot) {
    const Slot& s = slots_[slot - 1];
    const char* artist = text + s.ArtistAt();
    const size_t a = s.artist_length;
    const size_t t = s.title_length;
    if (s.ArtistAt() + kReadAhead <= text_size) {
      std::memcpy(out, artist, kArtistPiece);
      out += a;
      std::memcpy(out, "\r\n", 2);
      std::memcpy(out + 2, artist + a, kTitlePiece);
      out += 2 + t;
    } else {
      std::memcpy(out, artist, a);
      out += a;
      std::memcpy(out, "\r\n", 2);
      std::memcpy(out + 2, artist + a, t);
      out += 2 + t;
    }
    std::memcpy(out, "\r\n", 2);
    out += 2;
  }
  out_ref = out;
  return slot;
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

bool AppendEntry(Catalogue& cat, const Entry& entry) {
  return AppendEntries(cat.drives.HostPath(cat.CurrentMedia.file), &entry, 1,
                       static_cast<size_t>(cat.settings.max_entries));
}

bool AppendEntries(const std::string& path, const Entry* entries, size_t count, size_t limit) {
  // What the file ends with decides the bytes, and what it holds whether they fit, so it
  // is read under the same lock as the append: no other program changes it in between.
  host::DataLock lock(host::DirectoryOf(path));
  bool holds_nothing;
  bool title_missing = false;
  size_t held = 0;
  {
    host::TextReader reader(path);
    const bool empty = reader.AtEnd();
    holds_nothing = reader.ReadLine(255).empty() && reader.AtEnd();
    // Lines alternate artist, title; the data may end after an artist line.
    if (!empty && !holds_nothing) {
      held = 1;
      title_missing = reader.AtEnd();
      while (!title_missing) {
        reader.ReadLine(0);
        if (reader.AtEnd()) break;
        reader.ReadLine(0);
        ++held;
        title_missing = reader.AtEnd();
      }
    }
  }
  if (held + count > limit) return false;
  std::string bytes;
  // Without the missing title line the new artist would become that entry's title.
  if (title_missing) host::AppendLine(bytes, {});
  for (size_t i = 0; i < count; ++i) {
    host::AppendLine(bytes, entries[i].artist);
    host::AppendLine(bytes, entries[i].title);
  }
  // A file holding nothing, or one empty line, is made anew; any other gets the lines
  // at its end, in one write, so a failure cannot leave a lone artist line.
  if (holds_nothing)
    host::ReplaceFile(path, bytes);
  else
    host::AppendLines(path, bytes);
  return true;
}

host::FileStamp WriteSlots(const std::string& host_path, const EntryStore& store, int count,
                           const SlotChange& change) {
  host::ReplacementFile file(host_path);
  auto write_slots = [&](int first, int last) {
    for (int slot = first; slot <= last;) {
      const char* room_end;
      char* out = file.Room(EntryStore::kLinesMax + 64, &room_end);
      slot = store.FormatLines(slot, last, out, room_end);
      file.Advance(out);
    }
  };
  auto write_entry = [&] {
    std::string bytes;
    host::AppendLine(bytes, change.artist.substr(0, kArtistWidth));
    host::AppendLine(bytes, change.title.substr(0, kTitleWidth));
    file.Write(bytes);
  };
  using Kind = SlotChange::Kind;
  const int at = change.kind == Kind::kNone ? count + 1 : change.slot;
  write_slots(1, std::min(at - 1, count));
  if (change.kind == Kind::kReplace || change.kind == Kind::kInsert) write_entry();
  write_slots(change.kind == Kind::kInsert ? at : at + 1, count);
  return file.Commit();
}

void RewriteCollection(Catalogue& cat, int count, int left_out) {
  SlotChange change;
  if (left_out != 0) change = {SlotChange::Kind::kLeaveOut, left_out, {}, {}};
  WriteSlots(cat.drives.HostPath(cat.CurrentMedia.file), cat.store, count, change);
}

std::string UpcaseText(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return upper;
}

}  // namespace pwk
