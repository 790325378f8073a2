#pragma once
// The order of the alphabetical printout: by the artist's first three characters, each
// by its code, a blank standing in for a character the artist does not have; entries of
// the same three characters keep their file order. First the keys of the listing scan
// (the first character 48 to 90, the second and third 32 to 90), then the entries that
// scan leaves out, by the same three characters as bytes 0 to 255.

#include <vector>

#include "store/entry_store.hpp"

namespace pwk {

// Key codes the scan takes: the first character 48 to 90, the second and third 32 to 90.
inline constexpr int kFirstKeyLow = 48;
inline constexpr int kOtherKeyLow = 32;
inline constexpr int kKeyHigh = 90;

// The slots 1..count, in printing order.
std::vector<int> PrintoutOrder(const EntryStore& store, int count);

}  // namespace pwk
