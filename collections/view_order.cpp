#include "collections/view_order.hpp"

#include <cstdint>

namespace pwk {

namespace {

constexpr int kKeys = kViewCodes * kViewCodes;
constexpr uint16_t kNotListed = 0xFFFF;

// The code of a scan position: -1 when it takes no part (below 32 or above 90). A
// position past the artist's end reads as a blank.
int ScanCode(std::string_view artist, size_t position) {
  int code = position < artist.size() ? static_cast<uint8_t>(artist[position]) : ' ';
  return code >= kViewFirstCode && code <= kViewLastCode ? code - kViewFirstCode : -1;
}

}  // namespace

ViewOrder OrderForView(const EntryStore& store, int count) {
  // One stable counting pass over the 59 x 59 key pairs, in the scan's own order.
  std::vector<uint16_t> keys(count > 0 ? count : 0, kNotListed);
  std::vector<uint32_t> start(kKeys + 1, 0);
  for (int slot = 1; slot <= count; ++slot) {
    std::string_view artist = store.Artist(slot);
    int c1 = ScanCode(artist, 0);
    int c2 = ScanCode(artist, 1);
    if (c1 < 0 || c2 < 0) continue;
    keys[slot - 1] = static_cast<uint16_t>(c1 * kViewCodes + c2);
    ++start[keys[slot - 1] + 1];
  }
  for (int key = 0; key < kKeys; ++key) start[key + 1] += start[key];
  ViewOrder order;
  for (int c1 = 0; c1 < kViewCodes; ++c1)
    order.group_end[c1] = static_cast<int>(start[(c1 + 1) * kViewCodes]);
  order.slots.resize(start[kKeys]);
  for (int slot = 1; slot <= count; ++slot)
    if (keys[slot - 1] != kNotListed) order.slots[start[keys[slot - 1]]++] = slot;
  return order;
}

}  // namespace pwk
