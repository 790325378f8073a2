#pragma once
// The collection file format and the program-wide store of entries it is loaded into.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pwk {

inline constexpr int MaxEntries = 500;
inline constexpr size_t kArtistWidth = 30;
inline constexpr size_t kTitleWidth = 45;

struct Entry {
  std::string artist;  // at most 30 characters
  std::string title;   // at most 45 characters
};

// Slots 1 to 500, each an artist and a title. A file of more entries than that (written
// by other means) makes the store grow, so that no rewrite can drop the entries past
// the 500th. The texts live in one buffer, a slot's title right after its artist, which
// keeps a large file's store close to the file's own size.
class EntryStore {
 public:
  EntryStore();

  // Slots available: MaxEntries, or more after a larger file was loaded.
  int Capacity() const { return static_cast<int>(slots_.size()); }
  // Views into the store: valid until the next change of it.
  std::string_view Artist(int slot) const {
    const Slot& s = At(slot);
    return std::string_view(text_).substr(s.artist_at, s.artist_length);
  }
  std::string_view Title(int slot) const {
    const Slot& s = At(slot);
    return std::string_view(text_).substr(s.artist_at + s.artist_length, s.title_length);
  }
  // Replace one slot's text, cut to its width.
  void SetArtist(int slot, std::string_view artist);
  void SetTitle(int slot, std::string_view title);

  // Every slot set to the fill text (empty, or ten blanks), capacity back to MaxEntries.
  void Clear(std::string_view fill);
  // Reads the file's entries into slots 1, 2, ... and returns their count.
  int Load(const std::string& host_path);
  // Bytes held for the slots and their texts.
  size_t BytesHeld() const { return slots_.capacity() * sizeof(Slot) + text_.capacity(); }

 private:
  struct Slot {
    uint32_t artist_at = 0;  // the title follows the artist
    uint8_t artist_length = 0;
    uint8_t title_length = 0;
  };
  Slot& At(int slot) {
    if (slot < 1 || slot > Capacity()) throw std::out_of_range("no such slot");
    return slots_[slot - 1];
  }
  const Slot& At(int slot) const {
    if (slot < 1 || slot > Capacity()) throw std::out_of_range("no such slot");
    return slots_[slot - 1];
  }
  void Keep(Slot& slot, std::string_view artist, std::string_view title);
  // Keeps only the text the slots point to.
  void Compact();

  std::vector<Slot> slots_;
  std::string text_;
};

EntryStore& TheEntryStore();

// How a screen empties the store before loading into it.
enum class StoreClearing { kEmpty, kTenBlanks, kNone };

// Loads the bound file (or the given DOS path) into the store; returns the count.
int LoadCollection(StoreClearing clearing = StoreClearing::kEmpty);
int LoadCollection(std::string_view dos_path, StoreClearing clearing);
// Adds one entry at the end of the bound file.
void AppendEntry(const Entry& entry);
// Writes slots 1..count of the store to the bound file, leaving out one slot (0: none).
void RewriteCollection(int count, int left_out = 0);
// a to z as A to Z; every other character unchanged.
std::string UpcaseText(std::string_view text);

}  // namespace pwk
