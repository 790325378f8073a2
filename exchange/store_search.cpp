#include "exchange/store_search.hpp"

#include <string.h>

#include <algorithm>

#include "exchange/text_search.hpp"

namespace pwk::exchange {

void ForEachMatch(const EntryStore& store, int count, std::string_view key, std::string& folded,
                  std::vector<size_t>& ends, const std::function<void(int)>& found) {
  constexpr char kBetween = '\n';  // a control byte: QueryKey never holds one
  // One entry's key takes at most this much: every byte doubled, and two separators.
  constexpr size_t kEntryMax = 2 * (kArtistWidth + kTitleWidth) + 2;
  ends.clear();
  ends.reserve(static_cast<size_t>(count));
  size_t used = 0;
  folded.resize(std::max<size_t>(folded.size(), static_cast<size_t>(count) * 48 + kEntryMax));
  for (int slot = 1; slot <= count; ++slot) {
    if (folded.size() - used < kEntryMax) folded.resize(folded.size() * 2);
    char* to = folded.data() + used;
    to = WriteSearchKey(to, store.Artist(slot));
    *to++ = kBetween;
    to = WriteSearchKey(to, store.Title(slot));
    *to++ = kBetween;
    used = static_cast<size_t>(to - folded.data());
    ends.push_back(used);
  }
  const char* const begin = folded.data();
  const char* at = begin;
  const char* const end = begin + used;
  size_t entry = 0;
  while (at < end) {
    const void* hit = memmem(at, static_cast<size_t>(end - at), key.data(), key.size());
    if (hit == nullptr) break;
    const auto offset = static_cast<size_t>(static_cast<const char*>(hit) - begin);
    entry = static_cast<size_t>(
        std::upper_bound(ends.begin() + static_cast<long>(entry), ends.end(), offset) -
        ends.begin());
    found(static_cast<int>(entry) + 1);
    at = begin + ends[entry];
    ++entry;
  }
}

}  // namespace pwk::exchange
