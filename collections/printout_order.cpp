#include "collections/printout_order.hpp"

#include <array>
#include <cstdint>
#include <string_view>

namespace pwk {

namespace {

int KeyChar(std::string_view artist, size_t position) {
  return position < artist.size() ? static_cast<unsigned char>(artist[position]) : ' ';
}

bool InRange(int code, int low) {
  return code >= low && code <= kKeyHigh;
}

// The three characters as bytes, under a bit for the entries the scan leaves out, which
// so come after all the others.
uint32_t SortKey(std::string_view artist) {
  const int first = KeyChar(artist, 0);
  const int second = KeyChar(artist, 1);
  const int third = KeyChar(artist, 2);
  const bool scanned =
      InRange(first, kFirstKeyLow) && InRange(second, kOtherKeyLow) && InRange(third, kOtherKeyLow);
  return uint32_t{!scanned} << 24 | static_cast<uint32_t>(first << 16 | second << 8 | third);
}

struct Keyed {
  uint32_t key;
  int slot;
};

// One stable counting pass over a digit of the key.
template <typename Digit>
void SortPass(std::vector<Keyed>& items, std::vector<Keyed>& spare, Digit digit) {
  std::array<size_t, 512 + 1> starts{};
  for (const Keyed& item : items) ++starts[digit(item.key) + 1];
  for (size_t b = 1; b < starts.size(); ++b) starts[b] += starts[b - 1];
  for (const Keyed& item : items) spare[starts[digit(item.key)]++] = item;
  items.swap(spare);
}

}  // namespace

std::vector<int> PrintoutOrder(const EntryStore& store, int count) {
  std::vector<Keyed> items;
  items.reserve(static_cast<size_t>(count > 0 ? count : 0));
  for (int slot = 1; slot <= count; ++slot) items.push_back({SortKey(store.Artist(slot)), slot});
  // Least significant character first; each pass is stable, so the file order survives
  // among equal keys, as the scan over the entries gives it.
  std::vector<Keyed> spare(items.size());
  SortPass(items, spare, [](uint32_t key) { return key & 0xFF; });
  SortPass(items, spare, [](uint32_t key) { return key >> 8 & 0xFF; });
  SortPass(items, spare, [](uint32_t key) { return key >> 16; });  // the bit and the first
  std::vector<int> order;
  order.reserve(items.size());
  for (const Keyed& item : items) order.push_back(item.slot);
  return order;
}

}  // namespace pwk
