#pragma once
// The order of the collection view: by the artist's first character, then its second,
// each from blank (32) to Z (90); file order within a key.

#include <array>
#include <vector>

#include "collections/entry_store.hpp"

namespace pwk {

inline constexpr int kViewFirstCode = 32;
inline constexpr int kViewLastCode = 90;
inline constexpr int kViewCodes = kViewLastCode - kViewFirstCode + 1;  // 59

struct ViewOrder {
  // Slot numbers, in the order they are listed. Artists with a first or second character
  // outside 32..90 are not listed.
  std::vector<int> slots;
  // For each first character 32..90: how many of slots are listed once its group is done.
  std::array<int, kViewCodes> group_end{};
};

// Orders slots 1..count of the store as the 59 x 59 x count scan lists them, without
// the scan's 3481 passes over the entries.
ViewOrder OrderForView(const EntryStore& store, int count);

}  // namespace pwk
