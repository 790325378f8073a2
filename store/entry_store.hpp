#pragma once
// The collection file format and the store of entries it is loaded into.

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/data_lock.hpp"
#include "host/file_mapping.hpp"

namespace pwk {

namespace host {
struct RecordSpan;
class RecordScanner;
}  // namespace host

inline constexpr int MaxEntries = 500;
inline constexpr size_t kArtistWidth = 30;
inline constexpr size_t kTitleWidth = 45;

struct Entry {
  std::string artist;  // at most 30 characters
  std::string title;   // at most 45 characters
};

// Items copied as bytes, in one block that grows without being zeroed first, so a load
// writes each byte once; large blocks grow and shrink by remapping, not copying.
template <typename T>
class PlainArray {
 public:
  PlainArray() = default;
  ~PlainArray() { std::free(items_); }
  PlainArray(const PlainArray&) = delete;
  PlainArray& operator=(const PlainArray&) = delete;

  T* data() { return items_; }
  const T* data() const { return items_; }
  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }
  T& operator[](size_t i) { return items_[i]; }
  const T& operator[](size_t i) const { return items_[i]; }

  // Room for at least n items; growing by half again at least keeps appending linear.
  void Reserve(size_t n) {
    if (n > capacity_) Reallocate(std::max(n, capacity_ + capacity_ / 2));
  }
  // Items past the old size are as the block held them: the caller writes them.
  void SetSize(size_t n) {
    Reserve(n);
    size_ = n;
  }
  void Append(const T* items, size_t n) {
    Reserve(size_ + n);
    if (n > 0) std::memcpy(items_ + size_, items, n * sizeof(T));
    size_ += n;
  }
  // Makes the pages of items [0, n) (within the capacity) ready for writing in one call
  // where the host can, rather than a fault on the first write to each page. The pages go
  // in steps of 64 KiB at least: a call per page or two would cost more than the pages.
  void Populate(size_t n) {
    if (n <= populated_) return;
    constexpr size_t kStep = (size_t{64} << 10) / sizeof(T);
    n = std::min(std::max(n, populated_ + kStep), capacity_);
    if (n <= populated_) return;
#if defined(MADV_POPULATE_WRITE)
    constexpr uintptr_t kPage = 4096;
    const auto begin = reinterpret_cast<uintptr_t>(items_ + populated_) & ~(kPage - 1);
    const auto end = reinterpret_cast<uintptr_t>(items_ + n) & ~(kPage - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#endif
    populated_ = n;
  }
  // Gives back room far beyond the size. Room that growing left unused costs nothing until
  // it is written; kept, it spares the next load of a file as large its fresh pages.
  void Fit() {
    if (capacity_ - size_ > size_ + 1024) Reallocate(size_);
  }
  void Swap(PlainArray& other) {
    std::swap(items_, other.items_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    std::swap(populated_, other.populated_);
  }

 private:
  void Reallocate(size_t n) {
    void* moved = std::realloc(items_, std::max<size_t>(n, 1) * sizeof(T));
    if (moved == nullptr) throw std::bad_alloc();
    items_ = static_cast<T*>(moved);
    capacity_ = n;
    populated_ = std::min(populated_, n);
  }
  T* items_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
  size_t populated_ = 0;  // items whose pages were made ready by Populate
};

// Sees the slots of a load as they are filled, a run of them at a time, with the first
// two characters of each artist (first * 256 + second, a blank past its end).
class LoadWatcher {
 public:
  virtual void Loaded(int first, int last, const uint16_t* leads) = 0;

 protected:
  ~LoadWatcher() = default;
};

// What a screen does with the entries it loads: only read them, or write them back. A
// file read only may be mapped instead of read in; one to be written back is read into a
// copy of its own, which no other program's writing can change under it.
enum class StoreUse { kReadOnly, kWriteBack };

// Slots 1 to 500, each an artist and a title. A file of more entries than that (written
// by other means) makes the store grow, so that no rewrite can drop the entries past
// the 500th. A load keeps the file's bytes in one block, read in or mapped, and the
// slots point at their lines in it: no text is copied one by one. Texts set later, and the rare
// line cut to its width, live in a second buffer, a slot's title right after its artist.
class EntryStore {
 public:
  EntryStore();

  // Slots available: MaxEntries, or more after a larger file was loaded.
  int Capacity() const { return static_cast<int>(slots_.size()); }
  // Views into the store: valid until the next change of it.
  std::string_view Artist(int slot) const {
    const Slot& s = At(slot);
    return std::string_view(TextOf(s), s.ArtistLength());
  }
  std::string_view Title(int slot) const {
    const Slot& s = At(slot);
    return std::string_view(TextOf(s) + s.ArtistLength() + s.Gap(), s.title_length);
  }
  // The artist's first two characters, a blank for each past its end. Unchecked, for
  // loops over slots already known to lie within 1..Capacity().
  std::array<uint8_t, 2> ArtistLead(int slot) const {
    const Slot& s = slots_[slot - 1];
    const auto* text = reinterpret_cast<const uint8_t*>(TextOf(s));
    const unsigned length = s.ArtistLength();
    return {length > 0 ? text[0] : uint8_t{' '}, length > 1 ? text[1] : uint8_t{' '}};
  }
  // Replace one slot's text, cut to its width.
  void SetArtist(int slot, std::string_view artist);
  void SetTitle(int slot, std::string_view title);
  // Moves slots slot..count one up and puts the entry in slot (1..count+1); the store
  // grows when count fills it.
  void Insert(int slot, int count, std::string_view artist, std::string_view title);
  void Swap(EntryStore& other) {
    slots_.Swap(other.slots_);
    text_.Swap(other.text_);
    file_.Swap(other.file_);
    mapped_.Swap(other.mapped_);
    std::swap(loaded_, other.loaded_);
    std::swap(loaded_size_, other.loaded_size_);
  }

  // The most bytes FormatLines writes for one slot.
  static constexpr size_t kLinesMax = kArtistWidth + kTitleWidth + 4;
  // Writes slots from `slot` to `last` as file lines (artist, 13 10, title, 13 10) at out,
  // while at least kLinesMax + 64 bytes are left before out_end; returns the next slot.
  // Bytes past those written, up to out_end, may be overwritten.
  int FormatLines(int slot, int last, char*& out, const char* out_end) const;

  // Every slot set to the fill text (empty, or ten blanks), capacity back to MaxEntries.
  void Clear(std::string_view fill);
  // Reads the file's entries into slots 1, 2, ... and returns their count.
  int Load(const std::string& host_path, LoadWatcher* watcher = nullptr,
           StoreUse use = StoreUse::kWriteBack);
  // Bytes held for the slots and their texts.
  size_t BytesHeld() const {
    return slots_.capacity() * sizeof(Slot) + text_.capacity() + file_.capacity() + mapped_.size();
  }

 private:
  // Six bytes: a large file's slots stay small beside its text.
  struct Slot {
    uint16_t artist_at_low = 0;
    uint16_t artist_at_high = 0;
    // The artist's length, and in the top two bits where the title starts: 0, right after
    // the artist in text_; 1 or 2, after the line end (13, or 13 10) that follows the
    // artist in the file's bytes.
    uint8_t artist_length_and_gap = 0;
    uint8_t title_length = 0;
    uint32_t ArtistAt() const { return artist_at_low | uint32_t{artist_at_high} << 16; }
    void SetArtistAt(uint32_t at) {
      artist_at_low = static_cast<uint16_t>(at);
      artist_at_high = static_cast<uint16_t>(at >> 16);
    }
    unsigned ArtistLength() const { return artist_length_and_gap & 0x3F; }
    unsigned Gap() const { return artist_length_and_gap >> 6; }
  };
  static_assert(sizeof(Slot) == 6);
  const char* TextOf(const Slot& s) const {
    return (s.Gap() == 0 ? text_.data() : loaded_) + s.ArtistAt();
  }
  Slot& At(int slot) {
    if (slot < 1 || slot > Capacity()) throw std::out_of_range("no such slot");
    return slots_[slot - 1];
  }
  const Slot& At(int slot) const {
    if (slot < 1 || slot > Capacity()) throw std::out_of_range("no such slot");
    return slots_[slot - 1];
  }
  void Keep(Slot& slot, std::string_view artist, std::string_view title);
  // The slot of an entry found in bytes, and its artist's lead.
  void Take(const char* bytes, const host::RecordSpan& span, Slot& slot, uint16_t& lead);
  // The entries of bytes[0, end) that the scan finds, into slots count + 1, ...
  void TakeFound(const char* bytes, size_t end, bool at_end, host::RecordScanner& scanner,
                 size_t& count, LoadWatcher* watcher);
  // Moves every slot's text into text_, dropping what no slot points to: a load that did
  // not clear the store keeps its old slots past the new count.
  void Compact();

  PlainArray<Slot> slots_;
  PlainArray<char> text_;
  // The bytes of the file loaded last: read into file_, or mapped.
  PlainArray<char> file_;
  host::FileMapping mapped_;
  const char* loaded_ = nullptr;
  size_t loaded_size_ = 0;
};

// How a screen empties the store before loading into it.
enum class StoreClearing { kEmpty, kTenBlanks, kNone };

struct Catalogue;

// Loads the bound file (or the given DOS path) into the catalogue's store; returns the
// count.
int LoadCollection(Catalogue& cat, StoreClearing clearing = StoreClearing::kEmpty);
int LoadCollection(Catalogue& cat, StoreClearing clearing, LoadWatcher* watcher, StoreUse use);
int LoadCollection(Catalogue& cat, std::string_view dos_path, StoreClearing clearing,
                   LoadWatcher* watcher = nullptr, StoreUse use = StoreUse::kWriteBack);
// The entries of a file, counted by the reading rules without loading the store.
long CountCollection(const Catalogue& cat, std::string_view dos_path);
// Adds one entry at the end of the bound file; false, with nothing written, when the
// file holds PWK_MAX_ENTRIES already (another window may have filled it since it was
// counted).
bool AppendEntry(Catalogue& cat, const Entry& entry);
// Adds entries at the end of a collection file (a host path), in one write under the
// data directory's lock, so they go into the file in place whatever other programs do;
// the file must exist. A file holding nothing (or one empty line) is made anew, and a
// last entry without its title line gets an empty one first. False, with nothing
// written, where the file would then hold more than limit entries.
bool AppendEntries(const std::string& host_path, const Entry* entries, size_t count,
                   size_t limit = SIZE_MAX);

// The one change that a rewrite makes to the slots it writes.
struct SlotChange {
  enum class Kind { kNone, kLeaveOut, kReplace, kInsert };
  Kind kind = Kind::kNone;
  int slot = 0;             // kInsert: the new entry goes before this slot (count + 1: at the end)
  std::string_view artist;  // kReplace, kInsert
  std::string_view title;
};
// Replaces a collection file (a host path) with slots 1..count of the store, changed by
// one slot, through a ReplacementFile; returns the new file's stamp. The caller holds the
// data directory's lock where what it writes rests on what it read.
host::FileStamp WriteSlots(const std::string& host_path, const EntryStore& store, int count,
                           const SlotChange& change = {});
// Writes slots 1..count of the store to the bound file, leaving out one slot (0: none).
void RewriteCollection(Catalogue& cat, int count, int left_out = 0);
// a to z as A to Z; every other character unchanged.
std::string UpcaseText(std::string_view text);

}  // namespace pwk
