#pragma once
// An open-addressing index over items kept by the caller in a vector, by their place in
// it: one probe a slot, each slot 8 bytes, never more than half full. Many small keys
// then cost no allocation each, as a node-based map's would.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace pwk::exchange {

class HashIndex {
 public:
  // Room for this many items before the index grows.
  void Reserve(size_t items) {
    size_t capacity = 16;
    while (capacity < 2 * items) capacity *= 2;
    if (capacity > slots_.size()) Rebuild(capacity);
    hashes_.reserve(items);
  }

  // The place of the item with this hash for which same(place) holds, and false; else
  // the place a new item is to take (the count so far), and true.
  template <typename Same>
  std::pair<uint32_t, bool> FindOrAdd(uint64_t hash, const Same& same) {
    if (2 * (hashes_.size() + 1) > slots_.size()) Rebuild(std::max<size_t>(16, 2 * slots_.size()));
    const size_t mask = slots_.size() - 1;
    const auto tag = static_cast<uint32_t>(hash >> 32);
    for (size_t at = static_cast<size_t>(hash) & mask;; at = (at + 1) & mask) {
      Slot& slot = slots_[at];
      if (slot.place == 0) {
        const auto place = static_cast<uint32_t>(hashes_.size());
        slot = {tag, place + 1};
        hashes_.push_back(hash);
        return {place, true};
      }
      if (slot.tag == tag && hashes_[slot.place - 1] == hash && same(slot.place - 1))
        return {slot.place - 1, false};
    }
  }

 private:
  struct Slot {
    uint32_t tag = 0;    // the hash's upper half
    uint32_t place = 0;  // the item's place + 1; 0 for an empty slot
  };

  void Rebuild(size_t capacity) {
    slots_.assign(capacity, Slot{});
    const size_t mask = capacity - 1;
    for (size_t place = 0; place < hashes_.size(); ++place) {
      size_t at = static_cast<size_t>(hashes_[place]) & mask;
      while (slots_[at].place != 0) at = (at + 1) & mask;
      slots_[at] = {static_cast<uint32_t>(hashes_[place] >> 32), static_cast<uint32_t>(place + 1)};
    }
  }

  std::vector<Slot> slots_;
  std::vector<uint64_t> hashes_;  // each item's hash, by place
};

}  // namespace pwk::exchange
