#pragma once
// The orders of the view and the printout found the plain way, as references for the
// fast ones: the scans over every key and every entry, then the entries the
// scans leave out, sorted stably by the same key characters as bytes.

#include <vector>

#include "store/entry_store.hpp"

namespace pwk::testing {

// The end of a first character's group in ViewScan's result.
inline constexpr int kGroupMark = 0;

// The view's listing: slot numbers, kGroupMark after each of the 59 groups of the scan
// over 32..90 and after each group of left-out entries.
std::vector<int> ViewScan(const EntryStore& store, int count);
// The same, the scan over 32..90 alone: what the view listed before the left-out entries
// were added.
std::vector<int> ViewScanInRange(const EntryStore& store, int count);

// The printout's order of slots.
std::vector<int> PrintoutScan(const EntryStore& store, int count);
// The scan over 48..90 x 32..90 x 32..90 alone: what was printed before.
std::vector<int> PrintoutScanInRange(const EntryStore& store, int count);

}  // namespace pwk::testing
