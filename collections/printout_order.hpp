#pragma once
// The order of the alphabetical printout: by the artist's first three characters, each
// by its code, a blank standing in for a character the artist does not have; entries of
// the same three characters keep their file order.

#include <string_view>
#include <vector>

#include "collections/entry_store.hpp"

namespace pwk {

// Key codes that take part: the first character 48 to 90, the second and third 32 to 90.
inline constexpr int kFirstKeyLow = 48;
inline constexpr int kOtherKeyLow = 32;
inline constexpr int kKeyHigh = 90;

// The artist's key as one number (0 to 43 x 59 x 59 - 1), or -1 when a key character
// lies outside its range: such an entry is not printed.
int PrintoutKey(std::string_view artist);

// The slots (of 1..count) that are printed, in printing order.
std::vector<int> PrintoutOrder(const EntryStore& store, int count);

// The same order found the slow way: every key triple in turn, every entry against it.
// Kept as the reference the fast order is checked against.
std::vector<int> PrintoutOrderByScan(const EntryStore& store, int count);

}  // namespace pwk
