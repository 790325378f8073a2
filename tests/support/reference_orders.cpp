/*
 * Works out the expected orders by brute force: one loop per key character, and inside them a pass
 * over the slots, so entries with equal keys come out in slot order. The full versions take the
 * in-range scan and append the entries it cannot reach. Their test for a left-out entry must match
 * the scan's loop bounds exactly, or an entry would be listed twice or not at all.
 */
#include "tests/support/reference_orders.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace pwk::testing {

namespace {

// The artist's character at a position, a blank past its end.
int KeyChar(std::string_view artist, size_t position) {
  // The cast keeps bytes from 128 up positive; negative ones would sort before the blank and spoil
  // the keys packed by shifting.
  return position < artist.size() ? static_cast<unsigned char>(artist[position]) : ' ';
}

bool In(int code, int low, int high) {
  return code >= low && code <= high;
}

// The first N key characters of slots 1..count, at index slot.
template <size_t N>
std::vector<std::array<int, N>> Keys(const EntryStore& store, int count) {
  // One element more than count, so that a slot number is its own index; element 0 stays unused.
  std::vector<std::array<int, N>> keys(static_cast<size_t>(count) + 1);
  for (int slot = 1; slot <= count; ++slot)
    for (size_t i = 0; i < N; ++i) keys[slot][i] = KeyChar(store.Artist(slot), i);
  return keys;
}

}  // namespace

std::vector<int> ViewScanInRange(const EntryStore& store, int count) {
  // Each key as one number, so that the scan's 3481 passes stay quick for large tests.
  std::vector<int> keys(static_cast<size_t>(count) + 1);
  for (int i = 1; i <= count; ++i)
    keys[i] = KeyChar(store.Artist(i), 0) << 8 | KeyChar(store.Artist(i), 1);
  std::vector<int> shown;
  for (int c1 = 32; c1 <= 90; ++c1) {
    for (int c2 = 32; c2 <= 90; ++c2)
      for (int i = 1; i <= count; ++i)
        if (keys[i] == (c1 << 8 | c2)) shown.push_back(i);
    // The mark is added even when no entry has this first character, so a group's number in the
    // result still tells its character.
    shown.push_back(kGroupMark);
  }
  return shown;
}

std::vector<int> ViewScan(const EntryStore& store, int count) {
  std::vector<int> shown = ViewScanInRange(store, count);
  const auto keys = Keys<2>(store, count);
  std::vector<int> left_out;
  for (int i = 1; i <= count; ++i) {
    const auto& key = keys[i];
    // "Abba" is left out here: its first character, 65, is in range, but its second, 98, is not.
    if (!In(key[0], 32, 90) || !In(key[1], 32, 90)) left_out.push_back(i);
  }
  // Stable, so that entries with equal keys stay in slot order, as they do in the scan.
  std::stable_sort(left_out.begin(), left_out.end(),
                   [&](int a, int b) { return keys[a] < keys[b]; });
  for (size_t i = 0; i < left_out.size(); ++i) {
    shown.push_back(left_out[i]);
    // A group ends at the last left-out entry or where the next one starts with another character.
    // The size test comes first, as it keeps left_out[i + 1] within the vector.
    if (i + 1 == left_out.size() || keys[left_out[i + 1]][0] != keys[left_out[i]][0])
      shown.push_back(kGroupMark);
  }
  return shown;
}

std::vector<int> PrintoutScanInRange(const EntryStore& store, int count) {
  std::vector<int> keys(static_cast<size_t>(count) + 1);
  // Three characters packed into one number: "ABB" gives 65 << 16 | 66 << 8 | 66, which is
  // 4276802.
  for (int i = 1; i <= count; ++i)
    for (size_t at = 0; at < 3; ++at) keys[i] = keys[i] << 8 | KeyChar(store.Artist(i), at);
  std::vector<int> order;
  for (int k = 48; k <= 90; ++k)
    for (int l = 32; l <= 90; ++l)
      for (int m = 32; m <= 90; ++m)
        for (int i = 1; i <= count; ++i)
          if (keys[i] == (k << 16 | l << 8 | m)) order.push_back(i);
  return order;
}

std::vector<int> PrintoutScan(const EntryStore& store, int count) {
  std::vector<int> order = PrintoutScanInRange(store, count);
  const auto keys = Keys<3>(store, count);
  std::vector<int> left_out;
  for (int i = 1; i <= count; ++i) {
    const auto& key = keys[i];
    // The first character's range starts at 48, not 32, so an artist starting with a blank is left
    // out here though ViewScan's scan reaches it.
    if (!In(key[0], 48, 90) || !In(key[1], 32, 90) || !In(key[2], 32, 90)) left_out.push_back(i);
  }
  std::stable_sort(left_out.begin(), left_out.end(),
                   [&](int a, int b) { return keys[a] < keys[b]; });
  order.insert(order.end(), left_out.begin(), left_out.end());
  return order;
}

}  // namespace pwk::testing
