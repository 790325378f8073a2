#pragma once
// The collection file format and the store of entries it is loaded into.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "host/data_lock.hpp"
#include "host/settings.hpp"

namespace pwk {

namespace host {
struct RecordSpan;
class RecordScanner;
}  // namespace host

inline constexpr size_t kArtistWidth = 30;
inline constexpr size_t kTitleWidth = 45;

struct Entry {
  std::string artist;  // at most 30 characters
  std::string title;   // at most 45 characters
};

// Sees the slots of a load as they are filled, a run of them at a time. With each run
// come the first two characters of each artist (its lead: the first character times 256
// plus the second, a blank standing in for a character past the artist's end).
class LoadWatcher {
 public:
  virtual void Loaded(int first, int last, const uint16_t* leads) = 0;

 protected:
  ~LoadWatcher() = default;
};

// What a screen does with the entries it loads: only read them, or write them back. A
// file read only may be mapped instead of read in; one to be written back is read into a
// copy of its own, which no other program's writing can change under it. kReadFew is read
// only, with few of the texts looked at after the load (a view's pages): the mapped
// file's pages are let go as the load goes on, so the store holds little more than its
// slots in memory, and a text looked at later is read from the file again.
enum class StoreUse { kReadOnly, kWriteBack, kReadFew };

// A run of the entries that a skim (SkimEntries) goes through, in file order: entries
// First() to First() + Count() - 1, each artist's lead (as a LoadWatcher gets it), and
// their texts cut to their widths. The texts point into the file's bytes and hold only
// while the call that hands the run on lasts.
class SkimWindow {
 public:
  SkimWindow(int first, int count, const uint16_t* leads, const char* bytes,
             const host::RecordSpan* spans)
      : first_(first), count_(count), leads_(leads), bytes_(bytes), spans_(spans) {}
  int First() const { return first_; }
  int Count() const { return count_; }
  const uint16_t* Leads() const { return leads_; }
  // The i-th entry of the run (0 to Count() - 1).
  std::string_view Artist(int i) const;
  std::string_view Title(int i) const;

 private:
  int first_;
  int count_;
  const uint16_t* leads_;
  const char* bytes_;
  const host::RecordSpan* spans_;
};

class SkimWatcher {
 public:
  virtual void Skimmed(const SkimWindow& window) = 0;

 protected:
  ~SkimWatcher() = default;
};

// Slots 1 to 500, each an artist and a title. A file of more entries than that (written
// by other means) makes the store grow, so that no rewrite can drop the entries past
// the 500th. A load keeps the file's bytes in one block, read in or mapped, and the
// slots point at their lines in it: no text is copied one by one. Texts set later, and
// the rare line cut to its width, live in a second block, a slot's title right after its
// artist. The blocks and the mapping are private to entry_store.cpp; the readers here
// work on plain pointers into them, which every change of the store sets afresh.
class EntryStore {
 public:
  EntryStore();
  ~EntryStore();
  EntryStore(const EntryStore&) = delete;
  EntryStore& operator=(const EntryStore&) = delete;

  // Slots available: kDefaultMaxEntries, or more after a larger file was loaded.
  int Capacity() const { return capacity_; }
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
  void Swap(EntryStore& other);

  // The most bytes FormatLines writes for one slot.
  static constexpr size_t kLinesMax = kArtistWidth + kTitleWidth + 4;
  // Writes slots from `slot` to `last` as file lines (artist, 13 10, title, 13 10) at out,
  // while at least kLinesMax + 64 bytes are left before out_end; returns the next slot.
  // Bytes past those written, up to out_end, may be overwritten.
  int FormatLines(int slot, int last, char*& out, const char* out_end) const;

  // Sets every slot to the fill text (empty, or ten blanks), and the capacity back to
  // kDefaultMaxEntries.
  void Clear(std::string_view fill);
  // Reads the file's entries into slots 1, 2, ... and returns their count.
  int Load(const std::string& host_path, LoadWatcher* watcher = nullptr,
           StoreUse use = StoreUse::kWriteBack);
  // The file's bytes as the last Load read or mapped them, for a search over them all.
  std::string_view LoadedBytes() const { return {loaded_, loaded_size_}; }
  // Bytes held for the slots and their texts.
  size_t BytesHeld() const;

 private:
  // A slot is six bytes, so that a large file's slots stay small beside its text.
  struct Slot {
    uint16_t artist_at_low = 0;
    uint16_t artist_at_high = 0;
    // The artist's length, and in the top two bits where the title starts: 0, right after
    // the artist in the text block; 1 or 2, after the line end (13, or 13 10) that follows
    // the artist in the file's bytes.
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
  // The blocks that own the slots and their texts, and the file's mapping.
  struct Blocks;

  const char* TextOf(const Slot& s) const {
    return (s.Gap() == 0 ? text_ : loaded_) + s.ArtistAt();
  }
  const Slot& At(int slot) const {
    if (slot < 1 || slot > capacity_) throw std::out_of_range("no such slot");
    return slots_[slot - 1];
  }
  Slot& MutableAt(int slot);
  // Sets the readers' pointers from the blocks, after any change that may move them.
  void Refresh();
  void Keep(Slot& slot, std::string_view artist, std::string_view title);
  // Fills the slot of an entry that the scan found in bytes, and its artist's lead.
  void Take(const char* bytes, const host::RecordSpan& span, Slot& slot, uint16_t& lead);
  // Puts the entries that the scan finds in bytes[0, end) into slots count + 1, count +
  // 2, ..., and moves count on past them.
  void TakeFound(const char* bytes, size_t end, bool at_end, host::RecordScanner& scanner,
                 size_t& count, LoadWatcher* watcher);
  // Moves every slot's text into the text block, dropping what no slot points to: a load
  // that did not clear the store keeps its old slots past the new count.
  void Compact();

  std::unique_ptr<Blocks> blocks_;
  // Into the blocks: the slots, their count, the text block, and the bytes of the file
  // loaded last (read in or mapped), with their size.
  const Slot* slots_ = nullptr;
  int capacity_ = 0;
  const char* text_ = nullptr;
  const char* loaded_ = nullptr;
  size_t loaded_size_ = 0;
};

// How a screen empties the store before loading into it.
enum class StoreClearing { kEmpty, kTenBlanks, kNone };

struct Catalogue;
struct MediaType;

// Loads the media's file (or the given DOS path) into the catalogue's store; returns the
// count.
int LoadCollection(Catalogue& cat, const MediaType& media,
                   StoreClearing clearing = StoreClearing::kEmpty, LoadWatcher* watcher = nullptr,
                   StoreUse use = StoreUse::kWriteBack);
int LoadCollection(Catalogue& cat, std::string_view dos_path, StoreClearing clearing,
                   LoadWatcher* watcher = nullptr, StoreUse use = StoreUse::kWriteBack);
// Loads a collection file (a host path) into the store, emptied first as clearing says;
// returns the count.
int LoadEntries(EntryStore& store, const std::string& host_path, StoreClearing clearing,
                LoadWatcher* watcher = nullptr, StoreUse use = StoreUse::kWriteBack);
// Goes through the entries of a collection file (a host path) by the reading rules, a
// run at a time, keeping none of them: no slot is made, and the file's pages are let go
// as the skim goes on, so memory stays a stretch of the file however large it is. A
// missing file stops the program as a load does. Returns the count.
int SkimEntries(const std::string& host_path, SkimWatcher& watcher);
int SkimCollection(Catalogue& cat, const MediaType& media, SkimWatcher& watcher);
// The entries of a file, counted by the reading rules without loading the store.
long CountCollection(const Catalogue& cat, std::string_view dos_path);
// Adds one entry at the end of the media's file; false, with nothing written, when the
// file holds PWK_MAX_ENTRIES already (another window may have filled it since it was
// counted).
bool AppendEntry(Catalogue& cat, const MediaType& media, const Entry& entry);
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
// Writes slots 1..count of the store to the media's file, leaving out one slot (0: none).
void RewriteCollection(Catalogue& cat, const MediaType& media, int count, int left_out = 0);
// a to z as A to Z; every other character unchanged.
std::string UpcaseText(std::string_view text);

}  // namespace pwk
