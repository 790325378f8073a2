/*
 * Keeps entries findable by hash, probing slot after slot in an array whose size is a power of
 * two. HashOf makes the hash, Insert files a place under it, and EntryAt reads the texts back from
 * the caller's store. At most half the slots are filled, so a probe always meets an empty one and
 * ends.
 */
#include "exchange/entry_table.hpp"

#include <cstring>

namespace pwk::exchange {

void EntryTable::Reserve(size_t entries) {
  size_t capacity = 16;
  while (capacity < 2 * entries) capacity *= 2;
  if (capacity <= slots_.size()) return;
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(capacity, Slot{});
  mask_ = capacity - 1;
  used_ = 0;
  for (const Slot& slot : old)
    if (slot.place != kEmpty) Insert(slot.place, slot.hash, slot.value);
}

void EntryTable::Grow() {
  // Asking for as many entries as there are slots doubles the array: 16 become 32.
  Reserve(slots_.empty() ? 8 : slots_.size());
}

void EntryTable::Insert(uint64_t place, uint32_t hash, uint32_t value) {
  if (2 * (used_ + 1) > slots_.size()) Grow();
  size_t i = hash & mask_;
  while (slots_[i].place != kEmpty) i = (i + 1) & mask_;
  slots_[i] = {place, hash, value};
  ++used_;
}

StoredEntry EntryAt(std::string_view store, size_t offset) {
  const char* const begin = store.data() + offset;
  const char* const end = store.data() + store.size();
  const auto* artist_end = static_cast<const char*>(std::memchr(begin, '\r', end - begin));
  const char* const title = artist_end + 2;
  const auto* title_end = static_cast<const char*>(std::memchr(title, '\r', end - title));
  return {{begin, static_cast<size_t>(artist_end - begin)},
          {title, static_cast<size_t>(title_end - title)}};
}

uint32_t HashOf(std::string_view artist, std::string_view title) {
  // FNV-1a over both texts, a 13 between them (which neither holds).
  uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char c : artist) hash = (hash ^ c) * 0x100000001b3ull;
  // Without the 13, "ab" with "c" and "a" with "bc" would hash alike.
  hash = (hash ^ '\r') * 0x100000001b3ull;
  for (unsigned char c : title) hash = (hash ^ c) * 0x100000001b3ull;
  return static_cast<uint32_t>(hash ^ (hash >> 32));
}

}  // namespace pwk::exchange
