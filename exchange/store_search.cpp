#include "exchange/store_search.hpp"

#include <string.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstring>

#include "exchange/collection_bytes.hpp"
#include "exchange/text_search.hpp"

namespace pwk::exchange {

namespace {

// The slots of the store whose artist or title holds the key. Every text's key goes into
// one buffer, each followed by a byte no key holds, and the buffer is searched whole:
// memmem skips to candidates far faster than a comparison at every start.
void FindInStore(const EntryStore& store, int count, std::string_view key, std::string& folded,
                 std::vector<size_t>& ends, const std::function<void(int)>& found) {
  constexpr char kBetween = '\n';  // a control byte: QueryKey never holds one
  // One entry's key takes at most this much: every byte doubled, and two separators.
  constexpr size_t kEntryMax = 2 * (kArtistWidth + kTitleWidth) + 2;
  ends.clear();
  ends.reserve(static_cast<size_t>(count));
  // Room for most files' keys at once (a key is as long as its text but for æ and ß); it
  // grows when a file needs more.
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

// Each byte's key when no byte of the data has a key of two bytes: the fold byte for byte.
const std::array<char, 256> kOneByteKeys = [] {
  std::array<char, 256> keys{};
  for (int byte = 0; byte < 256; ++byte) {
    char key[2];
    const char text = static_cast<char>(byte);
    WriteSearchKey(key, std::string_view(&text, 1));
    keys[byte] = key[0];
  }
  return keys;
}();

// æ, Æ and ß: their keys are AE and SS.
bool HasTwoByteKeys(std::string_view data) {
  for (char c : {'\x91', '\x92', '\xE1'})
    if (std::memchr(data.data(), c, data.size()) != nullptr) return true;
  return false;
}

// The first byte from at that is a or b: 16 bytes a step where SSE2 is there.
const char* FindEither(const char* at, const char* end, char a, char b) {
#ifdef __SSE2__
  const __m128i want_a = _mm_set1_epi8(a);
  const __m128i want_b = _mm_set1_epi8(b);
  for (; end - at >= 16; at += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const int mask = _mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(chunk, want_a), _mm_cmpeq_epi8(chunk, want_b)));
    if (mask != 0) return at + __builtin_ctz(static_cast<unsigned>(mask));
  }
#endif
  for (; at < end; ++at)
    if (*at == a || *at == b) return at;
  return nullptr;
}

// How many of the bytes from at to end are c.
size_t CountByte(const char* at, const char* end, char c) {
  size_t n = 0;
#ifdef __SSE2__
  const __m128i want = _mm_set1_epi8(c);
  for (; end - at >= 16; at += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    n += static_cast<size_t>(
        __builtin_popcount(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, want)))));
  }
#endif
  for (; at < end; ++at) n += *at == c;
  return n;
}

// The slots whose artist or title holds the key, found in the file's bytes as they are,
// for data without two-byte keys, where a byte's key is one byte: the key's byte with the
// fewest bytes folding to it (two, for a letter without accents) is looked for 16 bytes
// at a time, and each place it is found is compared whole through the keys. A hit's line
// is counted by the 13s before it (no key holds a 13 or a 10, so a hit is inside a line)
// and its entry taken from the store, whose texts the reading rules cut to 30 and 45.
// false when every byte of the key has more than two bytes folding to it.
bool FindInBytes(const EntryStore& store, int count, std::string_view data, std::string_view key,
                 const std::function<void(int)>& found) {
  size_t pick = key.size();
  char first = 0;
  char second = 0;
  for (size_t j = 0; j < key.size() && pick == key.size(); ++j) {
    int folding = 0;
    char bytes[2] = {0, 0};
    for (int byte = 0; byte < 256; ++byte) {
      if (kOneByteKeys[byte] != key[j]) continue;
      if (folding < 2) bytes[folding] = static_cast<char>(byte);
      ++folding;
    }
    if (folding > 2) continue;
    pick = j;
    first = bytes[0];
    second = folding == 2 ? bytes[1] : bytes[0];
  }
  if (pick == key.size()) return false;
  TextSearch check{std::string(key)};
  const char* const begin = data.data();
  const char* const end = begin + data.size();
  const auto holds = [&](const char* at) {
    for (size_t i = 0; i < key.size(); ++i)
      if (kOneByteKeys[static_cast<unsigned char>(at[i])] != key[i]) return false;
    return true;
  };
  const auto inside = [&](const char* at, std::string_view text) {
    return at >= text.data() && at + key.size() <= text.data() + text.size();
  };
  const char* at = begin;       // where a hit may start
  const char* counted = begin;  // the 13s before this are counted in line
  size_t line = 0;
  for (const char* look = begin + pick; static_cast<size_t>(end - at) >= key.size();) {
    const char* candidate = FindEither(look, end, first, second);
    if (candidate == nullptr) break;
    const char* hit = candidate - pick;
    look = candidate + 1;
    if (hit < at || static_cast<size_t>(end - hit) < key.size() || !holds(hit)) continue;
    line += CountByte(counted, hit, '\r');
    counted = hit;
    const int slot = static_cast<int>(line / 2) + 1;
    if (slot > count) break;
    const std::string_view artist = store.Artist(slot);
    const std::string_view title = store.Title(slot);
    if (inside(hit, artist) || inside(hit, title) || check.Matches(artist) || check.Matches(title))
      found(slot);
    // On past the entry's title line.
    at = hit;
    for (size_t lines = line % 2 == 0 ? 2 : 1; lines > 0 && at < end; --lines) {
      const auto* cr =
          static_cast<const char*>(std::memchr(at, '\r', static_cast<size_t>(end - at)));
      at = cr == nullptr ? end : cr + 1;
      ++line;
    }
    counted = at;
    look = at + pick;
  }
  return true;
}

}  // namespace

void ForEachMatch(const EntryStore& store, int count, std::string_view key, SearchScratch& scratch,
                  const std::function<void(int)>& found) {
  const std::string_view data = CollectionData(store.LoadedBytes());
  if (HasTwoByteKeys(data) || !FindInBytes(store, count, data, key, found))
    FindInStore(store, count, key, scratch.folded, scratch.ends, found);
}

}  // namespace pwk::exchange
