#include "store/entry_store.hpp"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "host/file_mapping.hpp"
#include "host/host_files.hpp"
#include "host/host_paths.hpp"
#include "host/replacement_file.hpp"
#include "host/text_records.hpp"
#include "store/catalogue.hpp"
#include "store/media.hpp"
#include "store/plain_array.hpp"

namespace pwk {

namespace {
constexpr std::string_view kTenBlanks = "          ";
}  // namespace

struct EntryStore::Blocks {
  PlainArray<Slot> slots;
  PlainArray<char> text;
  // The bytes of the file loaded last, when they were read in rather than mapped.
  PlainArray<char> file;
  host::FileMapping mapped;
};

EntryStore::EntryStore() : blocks_(std::make_unique<Blocks>()) {
  Clear({});
}

EntryStore::~EntryStore() = default;

void EntryStore::Refresh() {
  slots_ = blocks_->slots.data();
  capacity_ = static_cast<int>(blocks_->slots.size());
  text_ = blocks_->text.data();
}

EntryStore::Slot& EntryStore::MutableAt(int slot) {
  if (slot < 1 || slot > capacity_) throw std::out_of_range("no such slot");
  return blocks_->slots[static_cast<size_t>(slot) - 1];
}

void EntryStore::Swap(EntryStore& other) {
  std::swap(blocks_, other.blocks_);
  std::swap(slots_, other.slots_);
  std::swap(capacity_, other.capacity_);
  std::swap(text_, other.text_);
  std::swap(loaded_, other.loaded_);
  std::swap(loaded_size_, other.loaded_size_);
}

size_t EntryStore::BytesHeld() const {
  const Blocks& b = *blocks_;
  return b.slots.capacity() * sizeof(Slot) + b.text.capacity() + b.file.capacity() +
         b.mapped.size();
}

void EntryStore::Keep(Slot& slot, std::string_view artist, std::string_view title) {
  // Both texts are copied first: they may be views into the block that grows here.
  std::string pair(artist.substr(0, kArtistWidth));
  pair.append(title.substr(0, kTitleWidth));
  PlainArray<char>& text = blocks_->text;
  slot.SetArtistAt(static_cast<uint32_t>(text.size()));
  slot.artist_length_and_gap = static_cast<uint8_t>(std::min(artist.size(), kArtistWidth));
  slot.title_length = static_cast<uint8_t>(std::min(title.size(), kTitleWidth));
  text.Append(pair.data(), pair.size());
  text_ = text.data();
}

void EntryStore::SetArtist(int slot, std::string_view artist) {
  Keep(MutableAt(slot), artist, Title(slot));
}

void EntryStore::SetTitle(int slot, std::string_view title) {
  Keep(MutableAt(slot), Artist(slot), title);
}

void EntryStore::Insert(int slot, int count, std::string_view artist, std::string_view title) {
  if (slot < 1 || slot > count + 1 || count > Capacity()) throw std::out_of_range("no such slot");
  // The texts are kept before the slots move: they may be views into this store.
  Slot kept;
  Keep(kept, artist, title);
  PlainArray<Slot>& slots = blocks_->slots;
  if (count == Capacity()) slots.SetSize(static_cast<size_t>(count) + 1);
  std::memmove(slots.data() + slot, slots.data() + slot - 1,
               static_cast<size_t>(count - slot + 1) * sizeof(Slot));
  slots[static_cast<size_t>(slot) - 1] = kept;
  Refresh();
}

int EntryStore::FormatLines(int slot, int last, char*& out_ref, const char* out_end) const {
  if (slot < 1 || last > Capacity()) throw std::out_of_range("no such slot");
  // A large file is mostly this loop: whole fixed-size pieces are copied and the output
  // moved on by the real lengths, where the text is known to run on that far.
  constexpr size_t kArtistPiece = 32;
  constexpr size_t kTitlePiece = 48;
  static_assert(kArtistPiece >= kArtistWidth && kTitlePiece >= kTitleWidth);
  constexpr size_t kReadAhead = kArtistWidth + 2 + kTitlePiece;  // a line end between
  char* out = out_ref;
  const size_t text_size = blocks_->text.size();
  for (; slot <= last && static_cast<size_t>(out_end - out) >= kLinesMax + 64; ++slot) {
    const Slot& s = slots_[slot - 1];
    const size_t held = s.Gap() == 0 ? text_size : loaded_size_;
    const char* artist = TextOf(s);
    const size_t a = s.ArtistLength();
    const char* title = artist + a + s.Gap();
    const size_t t = s.title_length;
    if (s.ArtistAt() + kReadAhead <= held) {
      std::memcpy(out, artist, kArtistPiece);
      out += a;
      std::memcpy(out, "\r\n", 2);
      std::memcpy(out + 2, title, kTitlePiece);
      out += 2 + t;
    } else {
      std::memcpy(out, artist, a);
      out += a;
      std::memcpy(out, "\r\n", 2);
      std::memcpy(out + 2, title, t);
      out += 2 + t;
    }
    std::memcpy(out, "\r\n", 2);
    out += 2;
  }
  out_ref = out;
  return slot;
}

void EntryStore::Clear(std::string_view fill) {
  Blocks& b = *blocks_;
  b.text.SetSize(0);
  b.text.Append(fill.data(), fill.size());
  b.text.Append(fill.data(), fill.size());
  b.file.SetSize(0);
  b.mapped.Reset();
  loaded_ = nullptr;
  loaded_size_ = 0;
  auto length = static_cast<uint8_t>(fill.size());
  b.slots.SetSize(host::kDefaultMaxEntries);
  for (size_t i = 0; i < b.slots.size(); ++i) b.slots[i] = Slot{0, 0, length, length};
  Refresh();
}

void EntryStore::Compact() {
  Blocks& b = *blocks_;
  size_t needed = 0;
  bool in_file = false;
  for (size_t i = 0; i < b.slots.size(); ++i) {
    needed += b.slots[i].ArtistLength() + b.slots[i].title_length;
    in_file = in_file || b.slots[i].Gap() != 0;
  }
  if (in_file || b.text.size() != needed) {
    PlainArray<char> kept;
    kept.Reserve(needed);
    for (size_t i = 0; i < b.slots.size(); ++i) {
      Slot& slot = b.slots[i];
      const char* text = TextOf(slot);
      auto at = static_cast<uint32_t>(kept.size());
      kept.Append(text, slot.ArtistLength());
      kept.Append(text + slot.ArtistLength() + slot.Gap(), slot.title_length);
      slot.SetArtistAt(at);
      slot.artist_length_and_gap = static_cast<uint8_t>(slot.ArtistLength());
    }
    b.text.Swap(kept);
  }
  b.file.SetSize(0);
  b.mapped.Reset();
  loaded_ = nullptr;
  loaded_size_ = 0;
  Refresh();
}

namespace {

// The scan's results are taken a window at a time, and the file's bytes go through it
// in pieces that stay in the cache from the scan to the slots.
constexpr size_t kWindow = 1024;
constexpr size_t kPiece = 1 << 18;
// The scan's offsets are 31 bits.
constexpr size_t kLargestFile = host::RecordScanner::kLargestData;

}  // namespace

void EntryStore::TakeFound(const char* bytes, size_t end, bool at_end, host::RecordScanner& scanner,
                           size_t& count, LoadWatcher* watcher) {
  PlainArray<Slot>& all = blocks_->slots;
  uint16_t leads[kWindow];
  size_t found;
  do {
    all.Reserve(count + kWindow);
    // A large file's slots are fresh pages: they are made ready a good stretch at a time.
    all.Populate(count + kWindow);
    Slot* const slots = all.data() + count;
    size_t i = 0;
    found = scanner.Scan(bytes, end, at_end, kWindow, [&](const host::RecordSpan& span) {
      Take(bytes, span, slots[i], leads[i]);
      ++i;
    });
    if (count + found > all.size()) all.SetSize(count + found);
    Refresh();
    if (watcher != nullptr && found > 0)
      watcher->Loaded(static_cast<int>(count + 1), static_cast<int>(count + found), leads);
    count += found;
  } while (found == kWindow);
}

int EntryStore::Load(const std::string& host_path, LoadWatcher* watcher, StoreUse use) {
  host::FileIn file(host_path);
  Compact();
  // However the load ends, the readers' pointers follow the blocks it may have moved.
  struct Refreshing {
    EntryStore& store;
    ~Refreshing() { store.Refresh(); }
  } refreshing{*this};
  Blocks& b = *blocks_;
  host::RecordScanner scanner;
  size_t count = 0;
  const size_t size = file.SizeHint();
  if (size > kLargestFile) file.Refuse(EFBIG);
  const bool few = use == StoreUse::kReadFew;
  if (use != StoreUse::kWriteBack &&
      b.mapped.Map(file.Descriptor(), size,
                   few ? host::FileMapping::Pages::kAsRead : host::FileMapping::Pages::kWhole)) {
    for (size_t end = 0; end < size && scanner.DataEnd() == host::RecordScanner::kNoEnd;) {
      end = std::min(size, end + kPiece);
      TakeFound(b.mapped.data(), end, end == size, scanner, count, watcher);
      // The piece before stays: the line that the next one finishes may start in it.
      if (few) b.mapped.Release(end - std::min(end, kPiece));
    }
    loaded_ = b.mapped.data();
    loaded_size_ = b.mapped.size();
  } else {
    // Read in once at the size the file had when opened; the block grows only when the
    // file has grown since. Two bytes stay free past the data, where an empty title at
    // its end points, and there is room for the read that finds the end of the file.
    constexpr size_t kSpare = 64;
    b.file.SetSize(0);
    b.file.Reserve(size + kSpare);
    for (bool at_end = false; !at_end && scanner.DataEnd() == host::RecordScanner::kNoEnd;) {
      if (b.file.capacity() - b.file.size() < kSpare) b.file.Reserve(b.file.size() + kPiece);
      const size_t room = std::min(kPiece, b.file.capacity() - b.file.size() - 2);
      const size_t got = file.Read(b.file.data() + b.file.size(), room);
      at_end = got == 0;
      b.file.SetSize(b.file.size() + got);
      if (b.file.size() > kLargestFile) file.Refuse(EFBIG);
      TakeFound(b.file.data(), b.file.size(), at_end, scanner, count, watcher);
    }
    b.file.Fit();
    loaded_ = b.file.data();
    loaded_size_ = b.file.size();
  }
  b.slots.Fit();
  return static_cast<int>(count);
}

namespace {

// The artist's first character times 256 plus its second, a blank for each past its end.
inline uint16_t LeadOf(const char* text, const host::RecordSpan& span) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text);
  const uint32_t artist = span.artist_end - span.artist_at;
  return static_cast<uint16_t>((artist > 0 ? bytes[span.artist_at] : ' ') << 8 |
                               (artist > 1 ? bytes[span.artist_at + 1] : ' '));
}

}  // namespace

inline void EntryStore::Take(const char* text, const host::RecordSpan& span, Slot& slot,
                             uint16_t& lead) {
  const uint32_t artist = span.artist_end - span.artist_at;
  const uint32_t title = std::min<uint32_t>(span.title_end - span.title_at, kTitleWidth);
  lead = LeadOf(text, span);
  if (artist > kArtistWidth) {
    // The title is not right after the cut artist: both go to the text block.
    Keep(slot, std::string_view(text + span.artist_at, kArtistWidth),
         std::string_view(text + span.title_at, title));
    return;
  }
  // Where the data ends after the artist there is no line end; the title is empty then.
  const uint32_t gap = std::max<uint32_t>(span.title_at - span.artist_end, 1);
  const uint32_t lengths = (artist | gap << 6) | title << 8;
  if constexpr (std::endian::native == std::endian::little) {
    // The six bytes in one register: built field by field on the stack, they would be
    // read back wider than they were written, which stalls the store.
    const uint64_t made = span.artist_at | uint64_t{lengths} << 32;
    std::memcpy(static_cast<void*>(&slot), &made, sizeof slot);
  } else {
    slot.SetArtistAt(span.artist_at);
    slot.artist_length_and_gap = static_cast<uint8_t>(lengths);
    slot.title_length = static_cast<uint8_t>(lengths >> 8);
  }
}

std::string_view SkimWindow::Artist(int i) const {
  const host::RecordSpan& span = spans_[i];
  return std::string_view(bytes_ + span.artist_at,
                          std::min<size_t>(span.artist_end - span.artist_at, kArtistWidth));
}

std::string_view SkimWindow::Title(int i) const {
  const host::RecordSpan& span = spans_[i];
  return std::string_view(bytes_ + span.title_at,
                          std::min<size_t>(span.title_end - span.title_at, kTitleWidth));
}

int SkimEntries(const std::string& host_path, SkimWatcher& watcher) {
  host::FileIn file(host_path);
  const size_t size = file.SizeHint();
  if (size > kLargestFile) file.Refuse(EFBIG);
  host::RecordScanner scanner;
  size_t count = 0;
  uint16_t leads[kWindow];
  host::RecordSpan spans[kWindow];
  auto skim = [&](const char* bytes, size_t end, bool at_end) {
    size_t found;
    do {
      size_t i = 0;
      found = scanner.Scan(bytes, end, at_end, kWindow, [&](const host::RecordSpan& span) {
        leads[i] = LeadOf(bytes, span);
        spans[i++] = span;
      });
      if (found > 0)
        watcher.Skimmed(
            SkimWindow(static_cast<int>(count + 1), static_cast<int>(found), leads, bytes, spans));
      count += found;
    } while (found == kWindow);
  };
  host::FileMapping mapped;
  if (mapped.Map(file.Descriptor(), size, host::FileMapping::Pages::kAsRead)) {
    for (size_t end = 0; end < size && scanner.DataEnd() == host::RecordScanner::kNoEnd;) {
      end = std::min(size, end + kPiece);
      skim(mapped.data(), end, end == size);
      mapped.Release(end - std::min(end, kPiece));
    }
    return static_cast<int>(count);
  }
  // What cannot be mapped (an empty file, one that is no regular file) is read in.
  PlainArray<char> bytes;
  bytes.Reserve(size + kPiece);
  for (bool at_end = false; !at_end && scanner.DataEnd() == host::RecordScanner::kNoEnd;) {
    if (bytes.capacity() - bytes.size() < kPiece) bytes.Reserve(bytes.size() + 2 * kPiece);
    const size_t got = file.Read(bytes.data() + bytes.size(), kPiece);
    at_end = got == 0;
    bytes.SetSize(bytes.size() + got);
    if (bytes.size() > kLargestFile) file.Refuse(EFBIG);
    skim(bytes.data(), bytes.size(), at_end);
  }
  return static_cast<int>(count);
}

int SkimCollection(Catalogue& cat, const MediaType& media, SkimWatcher& watcher) {
  return SkimEntries(cat.drives.HostPath(media.file), watcher);
}

int LoadCollection(Catalogue& cat, const MediaType& media, StoreClearing clearing,
                   LoadWatcher* watcher, StoreUse use) {
  return LoadCollection(cat, media.file, clearing, watcher, use);
}

int LoadCollection(Catalogue& cat, std::string_view dos_path, StoreClearing clearing,
                   LoadWatcher* watcher, StoreUse use) {
  return LoadEntries(cat.store, cat.drives.HostPath(dos_path), clearing, watcher, use);
}

int LoadEntries(EntryStore& store, const std::string& host_path, StoreClearing clearing,
                LoadWatcher* watcher, StoreUse use) {
  if (clearing == StoreClearing::kEmpty) store.Clear({});
  if (clearing == StoreClearing::kTenBlanks) store.Clear(kTenBlanks);
  return store.Load(host_path, watcher, use);
}

long CountCollection(const Catalogue& cat, std::string_view dos_path) {
  return static_cast<long>(host::CountEntries(cat.drives.HostPath(dos_path)));
}

bool AppendEntry(Catalogue& cat, const MediaType& media, const Entry& entry) {
  return AppendEntries(cat.drives.HostPath(media.file), &entry, 1,
                       static_cast<size_t>(cat.settings.max_entries));
}

bool AppendEntries(const std::string& path, const Entry* entries, size_t count, size_t limit) {
  return host::AppendLines(path, [&](host::TextReader& reader) {
    host::Appending plan;
    const bool empty = reader.AtEnd();
    // A file holding nothing, or one empty line, is made anew; any other gets the lines
    // at its end, in one write, so a failure cannot leave a lone artist line.
    plan.anew = reader.ReadLine(255).empty() && reader.AtEnd();
    bool title_missing = false;
    size_t held = 0;
    // Lines alternate artist, title; the data may end after an artist line.
    if (!empty && !plan.anew) {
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
    plan.go = held + count <= limit;
    // Without the missing title line the new artist would become that entry's title.
    if (title_missing) host::AppendLine(plan.bytes, {});
    for (size_t i = 0; i < count; ++i) {
      host::AppendLine(plan.bytes, entries[i].artist);
      host::AppendLine(plan.bytes, entries[i].title);
    }
    return plan;
  });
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

void RewriteCollection(Catalogue& cat, const MediaType& media, int count, int left_out) {
  SlotChange change;
  if (left_out != 0) change = {SlotChange::Kind::kLeaveOut, left_out, {}, {}};
  WriteSlots(cat.drives.HostPath(media.file), cat.store, count, change);
}

std::string UpcaseText(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return upper;
}

}  // namespace pwk
