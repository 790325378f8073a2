#include "collections/printout_order.hpp"

#include <array>
#include <cstdint>

namespace pwk {

namespace {

constexpr int kOtherKeyCodes = kKeyHigh - kOtherKeyLow + 1;  // 59

int KeyChar(std::string_view artist, size_t position) {
  return position < artist.size() ? static_cast<unsigned char>(artist[position]) : ' ';
}

struct Keyed {
  uint32_t key;
  int slot;
};

// One stable counting pass over a digit of the key.
template <typename Digit>
void SortPass(std::vector<Keyed>& items, std::vector<Keyed>& spare, int buckets, Digit digit) {
  std::array<size_t, kOtherKeyCodes + 1> starts{};
  for (const Keyed& item : items) ++starts[digit(item.key) + 1];
  for (int b = 1; b <= buckets; ++b) starts[b] += starts[b - 1];
  for (const Keyed& item : items) spare[starts[digit(item.key)]++] = item;
  items.swap(spare);
}

}  // namespace

int PrintoutKey(std::string_view artist) {
  const int first = KeyChar(artist, 0);
  const int second = KeyChar(artist, 1);
  const int third = KeyChar(artist, 2);
  if (first < kFirstKeyLow || first > kKeyHigh) return -1;
  if (second < kOtherKeyLow || second > kKeyHigh) return -1;
  if (third < kOtherKeyLow || third > kKeyHigh) return -1;
  return ((first - kFirstKeyLow) * kOtherKeyCodes + (second - kOtherKeyLow)) * kOtherKeyCodes +
         (third - kOtherKeyLow);
}

std::vector<int> PrintoutOrder(const EntryStore& store, int count) {
  std::vector<Keyed> items;
  items.reserve(static_cast<size_t>(count));
  for (int slot = 1; slot <= count; ++slot)
    if (int key = PrintoutKey(store.Artist(slot)); key >= 0)
      items.push_back({static_cast<uint32_t>(key), slot});
  // Least significant character first; each pass is stable, so the file order survives
  // among equal keys, as the scan over the entries gives it.
  std::vector<Keyed> spare(items.size());
  constexpr uint32_t kCodes = kOtherKeyCodes;
  SortPass(items, spare, kOtherKeyCodes, [](uint32_t key) { return key % kCodes; });
  SortPass(items, spare, kOtherKeyCodes, [](uint32_t key) { return key / kCodes % kCodes; });
  SortPass(items, spare, kKeyHigh - kFirstKeyLow + 1,
           [](uint32_t key) { return key / (kCodes * kCodes); });
  std::vector<int> order;
  order.reserve(items.size());
  for (const Keyed& item : items) order.push_back(item.slot);
  return order;
}

std::vector<int> PrintoutOrderByScan(const EntryStore& store, int count) {
  std::vector<int> order;
  for (int k = kFirstKeyLow; k <= kKeyHigh; ++k)
    for (int l = kOtherKeyLow; l <= kKeyHigh; ++l)
      for (int m = kOtherKeyLow; m <= kKeyHigh; ++m)
        for (int i = 1; i <= count; ++i) {
          std::string_view artist = store.Artist(i);
          if (KeyChar(artist, 0) == k && KeyChar(artist, 1) == l && KeyChar(artist, 2) == m)
            order.push_back(i);
        }
  return order;
}

}  // namespace pwk
