#include "collections/view_order.hpp"

#include <bit>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace pwk {

namespace {

constexpr uint16_t kNotListed = 0xFFFF;
// A key is first code * 64 + second code: the codes of one first character share a word
// of the table of keys present.
constexpr int kKeyStride = 64;
static_assert(kViewCodes <= kKeyStride);

// The key of an artist's first two characters, or kNotListed when either lies outside 32..90.
uint16_t KeyOf(std::array<uint8_t, 2> lead) {
  const unsigned first = lead[0] - unsigned{kViewFirstCode};
  const unsigned second = lead[1] - unsigned{kViewFirstCode};
  if (first >= kViewCodes || second >= kViewCodes) return kNotListed;
  return static_cast<uint16_t>(first * kKeyStride + second);
}

}  // namespace

ViewOrder OrderForView(const EntryStore& store, int count) {
  ViewOrder order;
  if (count <= 0) return order;
  if (count > store.Capacity()) throw std::out_of_range("no such slot");
  // A collection's keys fit on the stack; a larger store's go to the heap.
  constexpr int kKeptOnStack = 1024;
  uint16_t stack_keys[kKeptOnStack];
  std::vector<uint16_t> heap_keys(count > kKeptOnStack ? count : 0);
  uint16_t* const keys = count > kKeptOnStack ? heap_keys.data() : stack_keys;
  // A counting sort over the keys present only: the 3481 possible ones are never walked.
  uint64_t present[kViewCodes] = {};
  uint32_t starts[kViewCodes * kKeyStride] = {};
  for (int slot = 1; slot <= count; ++slot) {
    const uint16_t key = KeyOf(store.ArtistLead(slot));
    keys[slot - 1] = key;
    if (key == kNotListed) continue;
    present[key / kKeyStride] |= uint64_t{1} << (key % kKeyStride);
    ++starts[key];
  }
  uint32_t listed = 0;
  for (int first = 0; first < kViewCodes; ++first) {
    for (uint64_t seconds = present[first]; seconds != 0; seconds &= seconds - 1) {
      uint32_t& start = starts[first * kKeyStride + std::countr_zero(seconds)];
      const uint32_t n = start;
      start = listed;
      listed += n;
    }
    order.group_end[first] = static_cast<int>(listed);
  }
  order.slots.resize(listed);
  int* const slots = order.slots.data();
  for (int i = 0; i < count; ++i)
    if (keys[i] != kNotListed) slots[starts[keys[i]]++] = i + 1;
  return order;
}

}  // namespace pwk
