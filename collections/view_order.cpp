#include "collections/view_order.hpp"

#include <cstdint>

namespace pwk {

namespace {

// The code of a scan position: -1 when it takes no part (below 32 or above 90). A
// position past the artist's end reads as a blank.
int ScanCode(std::string_view artist, size_t position) {
  int code = position < artist.size() ? static_cast<uint8_t>(artist[position]) : ' ';
  return code >= kViewFirstCode && code <= kViewLastCode ? code - kViewFirstCode : -1;
}

}  // namespace

ViewOrder OrderForView(const EntryStore& store, int count) {
  ViewOrder order;
  std::vector<int> slots;
  std::vector<uint8_t> first;
  std::vector<uint8_t> second;
  slots.reserve(count);
  first.reserve(count);
  second.reserve(count);
  for (int slot = 1; slot <= count; ++slot) {
    std::string_view artist = store.Artist(slot);
    int c1 = ScanCode(artist, 0);
    int c2 = ScanCode(artist, 1);
    if (c1 < 0 || c2 < 0) continue;
    slots.push_back(slot);
    first.push_back(static_cast<uint8_t>(c1));
    second.push_back(static_cast<uint8_t>(c2));
  }
  const size_t listed = slots.size();

  // Pass 1: stable by the second character.
  std::array<int, kViewCodes + 1> start{};
  for (uint8_t c : second) ++start[c + 1];
  for (int c = 0; c < kViewCodes; ++c) start[c + 1] += start[c];
  std::vector<int> by_second(listed);
  for (size_t i = 0; i < listed; ++i) by_second[start[second[i]]++] = static_cast<int>(i);

  // Pass 2: stable by the first character; its counts give the group ends.
  std::array<int, kViewCodes + 1> at{};
  for (uint8_t c : first) ++at[c + 1];
  for (int c = 0; c < kViewCodes; ++c) at[c + 1] += at[c];
  for (int c = 0; c < kViewCodes; ++c) order.group_end[c] = at[c + 1];
  order.slots.resize(listed);
  for (int i : by_second) order.slots[at[first[i]]++] = slots[i];
  return order;
}

}  // namespace pwk
