#pragma once
// A hash table of entries that holds no text of its own: each slot is a place in one of
// the caller's text stores (an artist line, a CR LF, a title line, a CR LF, as a data
// file holds them), a hash and a value. The import keeps a million rows in it for a few
// bytes each, the texts themselves being the new lines it writes anyway.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace pwk::exchange {

class EntryTable {
 public:
  struct Slot {
    uint64_t place = kEmpty;  // the store in the low 4 bits, the offset above
    uint32_t hash = 0;
    uint32_t value = 0;
  };
  static constexpr uint64_t kEmpty = ~uint64_t{0};

  static uint64_t Place(size_t store, size_t offset) {
    return (static_cast<uint64_t>(offset) << 4) | store;
  }
  static size_t Store(uint64_t place) { return static_cast<size_t>(place & 15); }
  static size_t Offset(uint64_t place) { return static_cast<size_t>(place >> 4); }

  void Reserve(size_t entries);
  void Insert(uint64_t place, uint32_t hash, uint32_t value);
  // Calls visit with every slot of this hash until it returns true; the slot may be
  // changed (its value), not removed.
  template <typename Visit>
  void ForEach(uint32_t hash, Visit visit) {
    if (slots_.empty()) return;
    for (size_t i = hash & mask_;; i = (i + 1) & mask_) {
      Slot& slot = slots_[i];
      if (slot.place == kEmpty) return;
      if (slot.hash == hash && visit(slot)) return;
    }
  }

 private:
  void Grow();
  std::vector<Slot> slots_;
  size_t mask_ = 0;
  size_t used_ = 0;
};

// The artist and title at an offset of a store of lines.
struct StoredEntry {
  std::string_view artist;
  std::string_view title;
};
StoredEntry EntryAt(std::string_view store, size_t offset);

uint32_t HashOf(std::string_view artist, std::string_view title);

}  // namespace pwk::exchange
