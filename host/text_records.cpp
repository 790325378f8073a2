#include "host/text_records.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
// The vector searches on x86-64, unless the build turns them off (PWK_SIMD=OFF): then
// only the portable one is built, as on other processors.
#ifndef PWK_SIMD
#define PWK_SIMD 1
#endif
#if PWK_SIMD && defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define PWK_X86_DISPATCH 1
#endif

namespace pwk::host {

namespace {

constexpr size_t kBlock = 64;

// Bit i set where an odd number of the mask's bits lie at or below i.
inline uint64_t PrefixParity(uint64_t mask) {
  for (int shift = 1; shift < 64; shift *= 2) mask ^= mask << shift;
  return mask;
}

// Each way of finding the 13s of a 64-byte block: bit i of the mask set where block[i]
// is one; LineEnds also gives the 10s and whether the block holds a 26. Count is the
// number of bits set.
struct PortableMasks {
  static uint64_t Matches(const char* block, char c) {
    uint64_t mask = 0;
    for (size_t i = 0; i < kBlock; ++i) mask |= uint64_t{block[i] == c} << i;
    return mask;
  }
  static uint64_t CarriageReturns(const char* block) { return Matches(block, '\r'); }
  static uint64_t LineEnds(const char* block, uint64_t* line_feeds, bool* has_end_of_data) {
    *has_end_of_data = std::memchr(block, kEndOfData, kBlock) != nullptr;
    *line_feeds = Matches(block, '\n');
    return CarriageReturns(block);
  }
  static uint64_t PrefixParity(uint64_t mask) { return host::PrefixParity(mask); }
  // Without a popcount instruction the library call costs more than this.
  static int Count(uint64_t mask) {
    mask -= (mask >> 1) & 0x5555555555555555;
    mask = (mask & 0x3333333333333333) + ((mask >> 2) & 0x3333333333333333);
    mask = (mask + (mask >> 4)) & 0x0F0F0F0F0F0F0F0F;
    return static_cast<int>((mask * 0x0101010101010101) >> 56);
  }
};

#if defined(PWK_X86_DISPATCH)
struct Sse2Masks : PortableMasks {
  static uint64_t CarriageReturns(const char* block) {
    const __m128i cr = _mm_set1_epi8('\r');
    uint64_t mask = 0;
    for (int at = 0; at < 64; at += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + at));
      mask |= uint64_t{static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, cr)))} << at;
    }
    return mask;
  }
  static uint64_t LineEnds(const char* block, uint64_t* line_feeds, bool* has_end_of_data) {
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i sub = _mm_set1_epi8(kEndOfData);
    uint64_t mask = 0;
    uint64_t feeds = 0;
    __m128i subs = _mm_setzero_si128();
    for (int at = 0; at < 64; at += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + at));
      mask |= uint64_t{static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, cr)))} << at;
      feeds |= uint64_t{static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf)))} << at;
      subs = _mm_or_si128(subs, _mm_cmpeq_epi8(bytes, sub));
    }
    *line_feeds = feeds;
    *has_end_of_data = _mm_movemask_epi8(subs) != 0;
    return mask;
  }
};

struct Avx2Masks {
  __attribute__((target("avx2"))) static uint64_t Matches(__m256i low, __m256i high, char c) {
    const __m256i wanted = _mm256_set1_epi8(c);
    const auto low_mask =
        static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, wanted)));
    const auto high_mask =
        static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, wanted)));
    return low_mask | uint64_t{high_mask} << 32;
  }
  __attribute__((target("avx2"))) static uint64_t CarriageReturns(const char* block) {
    return Matches(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(block)),
                   _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32)), '\r');
  }
  __attribute__((target("avx2"))) static uint64_t LineEnds(const char* block, uint64_t* line_feeds,
                                                           bool* has_end_of_data) {
    const __m256i sub = _mm256_set1_epi8(kEndOfData);
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32));
    const __m256i subs = _mm256_or_si256(_mm256_cmpeq_epi8(low, sub), _mm256_cmpeq_epi8(high, sub));
    *has_end_of_data = !_mm256_testz_si256(subs, subs);
    *line_feeds = Matches(low, high, '\n');
    return Matches(low, high, '\r');
  }
  __attribute__((target("popcnt"))) static int Count(uint64_t mask) { return std::popcount(mask); }
  // One carry-less multiply by all ones.
  __attribute__((target("pclmul"))) static uint64_t PrefixParity(uint64_t mask) {
    const __m128i product =
        _mm_clmulepi64_si128(_mm_cvtsi64_si128(static_cast<int64_t>(mask)), _mm_set1_epi8(-1), 0);
    return static_cast<uint64_t>(_mm_cvtsi128_si64(product));
  }
};

// Each mask straight from one compare of the whole block.
struct Avx512Masks : Avx2Masks {
  __attribute__((target("avx512f,avx512bw"))) static uint64_t LineEnds(const char* block,
                                                                       uint64_t* line_feeds,
                                                                       bool* has_end_of_data) {
    const __m512i bytes = _mm512_loadu_si512(block);
    *has_end_of_data = _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(kEndOfData)) != 0;
    *line_feeds = _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('\n'));
    return _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('\r'));
  }
};
#endif

// The 13s whose next byte is a 10: the mask of 10s shifted one place back, with the next
// block's first byte standing in for the byte after the block's last.
inline uint64_t FollowedBy10(uint64_t carriage_returns, uint64_t line_feeds, bool next_is_10) {
  return carriage_returns & (line_feeds >> 1 | uint64_t{next_is_10} << 63);
}

// Writes the line ends of the whole blocks from *at up to end into out, with
// RecordScanner::kFollowedBy10 set on those that a 10 follows, and stops when fewer than
// kBlock places of room are left. *at moves past the blocks searched. A block that holds
// a 26 ends the search, and *at stays at its start for the caller to finish it. Bytes up
// to readable may be looked at.
template <typename Masks>
inline __attribute__((always_inline)) size_t SearchBlocks(const char* bytes, size_t* at, size_t end,
                                                          size_t readable, uint32_t* out,
                                                          size_t room) {
  size_t found = 0;
  size_t block = *at;
  for (; block + kBlock <= end && found + kBlock <= room; block += kBlock) {
    bool has_end_of_data;
    uint64_t line_feeds;
    uint64_t mask = Masks::LineEnds(bytes + block, &line_feeds, &has_end_of_data);
    if (has_end_of_data) break;
    const bool next_is_10 = block + kBlock < readable && bytes[block + kBlock] == '\n';
    const uint64_t followed = FollowedBy10(mask, line_feeds, next_is_10);
    const auto base = static_cast<uint32_t>(block);
    const int n = Masks::Count(mask);
    // Most blocks hold a few line ends: eight are written at once, without a branch on
    // each; out has room for the ones past the count.
    uint32_t* to = out + found;
    auto end_at = [&](int offset) {
      return (base + static_cast<uint32_t>(offset)) |
             static_cast<uint32_t>(followed >> (offset & 63) & 1) << 31;
    };
    for (int i = 0; i < 8; ++i) {
      to[i] = end_at(std::countr_zero(mask));
      mask &= mask - 1;
    }
    for (int i = 8; i < n; ++i) {
      to[i] = end_at(std::countr_zero(mask));
      mask &= mask - 1;
    }
    found += static_cast<size_t>(n);
  }
  *at = block;
  return found;
}

// Bit i set where one of the starts lies 1 to width (16 to 63) places before i: the reach
// of 16 and of 32 places, and the one of them that width covers twice over, moved on.
inline uint64_t Reach(uint64_t reach16, uint64_t reach32, unsigned width) {
  const bool wide = width >= 32;
  const uint64_t reach = wide ? reach32 : reach16;
  return reach | reach << (width - (wide ? 32 : 16));
}

template <typename Masks>
inline __attribute__((always_inline)) void PassBlocks(const char* bytes, size_t* at, size_t end,
                                                      size_t readable, SoundLines* state) {
  const unsigned widths[2] = {state->even_width, state->odd_width};
  uint64_t lines = state->lines;
  uint64_t carried = state->carried;
  // Where the last line start of the block before lies, counted from this block's start.
  int64_t last_start =
      state->starts != 0 ? 63 - std::countl_zero(state->starts) - int64_t{kBlock} : -1000;
  size_t block = *at;
  for (; block + kBlock <= end; block += kBlock) {
    bool has_end_of_data;
    uint64_t line_feeds;
    const uint64_t ends = Masks::LineEnds(bytes + block, &line_feeds, &has_end_of_data);
    const bool next_is_10 = block + kBlock < readable && bytes[block + kBlock] == '\n';
    // Where the lines start if every 13 has its 10, as the test below makes sure.
    const uint64_t now = carried | ends << 2;
    // Bit i set where a line start of this block lies 1 to 16 places before i, and 1 to 32.
    uint64_t reach16 = now << 1;
    for (int span = 1; span < 16; span *= 2) reach16 |= reach16 << span;
    const uint64_t reach32 = reach16 | reach16 << 16;
    const uint64_t odd_reach = Reach(reach16, reach32, widths[1]);
    const uint64_t even_reach = Reach(reach16, reach32, widths[0]);
    // The k-th 13 of the block ends the first line of a pair when lines + k is odd.
    const uint64_t odd = ends & (Masks::PrefixParity(ends) ^ (uint64_t{0} - (lines & 1)));
    // The first 13's line may start in the block before: it is measured on its own.
    const uint64_t later = ends & (ends - 1);
    const int first = std::countr_zero(ends | uint64_t{1} << 63);
    const int64_t first_start = carried != 0 ? 63 - std::countl_zero(carried) : last_start;
    const bool first_long =
        ends != 0 && first - first_start > ((lines & 1) == 0 ? widths[1] : widths[0]);
    const uint64_t faults = (FollowedBy10(ends, line_feeds, next_is_10) ^ ends) | (ends & now) |
                            (later & odd & ~odd_reach) | (later & ~odd & ~even_reach);
    if (has_end_of_data || faults != 0 || first_long || now == 0) break;
    lines += static_cast<uint64_t>(Masks::Count(ends));
    last_start = 63 - std::countl_zero(now) - int64_t{kBlock};
    carried = ends >> 62;
  }
  if (block == *at) return;
  state->lines = lines;
  state->starts = uint64_t{1} << (last_start + int64_t{kBlock});
  state->carried = carried;
  state->line_at = carried != 0 ? block + static_cast<size_t>(63 - std::countl_zero(carried))
                                : block + static_cast<size_t>(last_start);
  *at = block;
}

template <typename Masks>
inline __attribute__((always_inline)) size_t CountIn(const char* bytes, size_t n) {
  size_t count = 0;
  size_t at = 0;
  for (; at + kBlock <= n; at += kBlock)
    count += static_cast<size_t>(Masks::Count(Masks::CarriageReturns(bytes + at)));
  return count + static_cast<size_t>(std::count(bytes + at, bytes + n, '\r'));
}

using SearchFunction = size_t (*)(const char*, size_t*, size_t, size_t, uint32_t*, size_t);
using CountFunction = size_t (*)(const char*, size_t);
using PassFunction = void (*)(const char*, size_t*, size_t, size_t, SoundLines*);

size_t SearchPortable(const char* bytes, size_t* at, size_t end, size_t readable, uint32_t* out,
                      size_t room) {
  return SearchBlocks<PortableMasks>(bytes, at, end, readable, out, room);
}
size_t CountPortable(const char* bytes, size_t n) {
  return CountIn<PortableMasks>(bytes, n);
}
void PassPortable(const char* bytes, size_t* at, size_t end, size_t readable, SoundLines* state) {
  PassBlocks<PortableMasks>(bytes, at, end, readable, state);
}

#if defined(PWK_X86_DISPATCH)
size_t SearchSse2(const char* bytes, size_t* at, size_t end, size_t readable, uint32_t* out,
                  size_t room) {
  return SearchBlocks<Sse2Masks>(bytes, at, end, readable, out, room);
}
__attribute__((target("avx2,bmi,popcnt"))) size_t SearchAvx2(const char* bytes, size_t* at,
                                                             size_t end, size_t readable,
                                                             uint32_t* out, size_t room) {
  return SearchBlocks<Avx2Masks>(bytes, at, end, readable, out, room);
}
size_t CountSse2(const char* bytes, size_t n) {
  return CountIn<Sse2Masks>(bytes, n);
}
__attribute__((target("avx2,bmi,popcnt"))) size_t CountAvx2(const char* bytes, size_t n) {
  return CountIn<Avx2Masks>(bytes, n);
}
void PassSse2(const char* bytes, size_t* at, size_t end, size_t readable, SoundLines* state) {
  PassBlocks<Sse2Masks>(bytes, at, end, readable, state);
}
__attribute__((target("avx2,bmi,popcnt,pclmul"))) void PassAvx2(const char* bytes, size_t* at,
                                                                size_t end, size_t readable,
                                                                SoundLines* state) {
  PassBlocks<Avx2Masks>(bytes, at, end, readable, state);
}
__attribute__((target("avx512f,avx512bw,bmi,popcnt,pclmul"))) void PassAvx512(
    const char* bytes, size_t* at, size_t end, size_t readable, SoundLines* state) {
  PassBlocks<Avx512Masks>(bytes, at, end, readable, state);
}
// With byte compression the offsets of a block's 13s come out of one instruction, and
// sixteen at a time are widened and stored: no step for each line. (GCC 12 takes the
// undefined upper lanes of its own widening intrinsics for uninitialized values.)
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// Sixteen offsets of a block as line ends: the offset placed in the block, its top bit
// (a 10 follows) moved to bit 31.
__attribute__((target("avx512f"))) inline __m512i LineEndsAt(__m128i offsets, __m512i base) {
  const __m512i wide = _mm512_cvtepu8_epi32(offsets);
  return _mm512_or_si512(_mm512_add_epi32(_mm512_and_si512(wide, _mm512_set1_epi32(63)), base),
                         _mm512_slli_epi32(_mm512_and_si512(wide, _mm512_set1_epi32(0x80)), 24));
}
__attribute__((target("avx512f,avx512bw,avx512vbmi2,popcnt"))) size_t SearchAvx512(
    const char* bytes, size_t* at, size_t end, size_t readable, uint32_t* out, size_t room) {
  const __m512i cr = _mm512_set1_epi8('\r');
  const __m512i lf = _mm512_set1_epi8('\n');
  const __m512i sub = _mm512_set1_epi8(kEndOfData);
  // Each byte's offset, and the same with its top bit set for a 13 that a 10 follows.
  const __m512i offsets = _mm512_set_epi8(
      63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47, 46, 45, 44, 43, 42, 41,
      40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18,
      17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  const __m512i flagged = _mm512_or_si512(offsets, _mm512_set1_epi8(static_cast<char>(0x80)));
  size_t found = 0;
  size_t block = *at;
  for (; block + kBlock <= end && found + kBlock <= room; block += kBlock) {
    const __m512i data = _mm512_loadu_si512(bytes + block);
    if (_mm512_cmpeq_epi8_mask(data, sub) != 0) break;
    const __mmask64 mask = _mm512_cmpeq_epi8_mask(data, cr);
    const bool next_is_10 = block + kBlock < readable && bytes[block + kBlock] == '\n';
    const uint64_t followed = FollowedBy10(mask, _mm512_cmpeq_epi8_mask(data, lf), next_is_10);
    const int n = static_cast<int>(__builtin_popcountll(mask));
    const __m512i packed =
        _mm512_maskz_compress_epi8(mask, _mm512_mask_mov_epi8(offsets, followed, flagged));
    const __m512i base = _mm512_set1_epi32(static_cast<int>(block));
    uint32_t* to = out + found;
    // Sixteen offsets at a time, widened and placed in the block.
    _mm512_storeu_si512(to, LineEndsAt(_mm512_castsi512_si128(packed), base));
    if (n > 16)
      _mm512_storeu_si512(to + 16, LineEndsAt(_mm512_extracti32x4_epi32(packed, 1), base));
    if (n > 32)
      _mm512_storeu_si512(to + 32, LineEndsAt(_mm512_extracti32x4_epi32(packed, 2), base));
    if (n > 48)
      _mm512_storeu_si512(to + 48, LineEndsAt(_mm512_extracti32x4_epi32(packed, 3), base));
    found += static_cast<size_t>(n);
  }
  *at = block;
  return found;
}
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif
bool HasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
         __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("pclmul");
}
bool HasAvx512() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("popcnt");
}
SearchFunction gSearch = HasAvx512() ? SearchAvx512 : HasAvx2() ? SearchAvx2 : SearchSse2;
CountFunction gCount = HasAvx2() ? CountAvx2 : CountSse2;
PassFunction gPass = HasAvx512() && HasAvx2() ? PassAvx512 : HasAvx2() ? PassAvx2 : PassSse2;
#else
SearchFunction gSearch = SearchPortable;
CountFunction gCount = CountPortable;
PassFunction gPass = PassPortable;
#endif

}  // namespace

size_t CountCarriageReturns(const char* bytes, size_t n) {
  return gCount(bytes, n);
}

void SoundLines::Restart(uint64_t at, uint64_t lines_passed, uint64_t line_start) {
  lines = lines_passed;
  line_at = line_start;
  starts =
      line_start < at && at - line_start <= kBlock ? uint64_t{1} << (line_start + kBlock - at) : 0;
  carried = line_start >= at && line_start - at < kBlock ? uint64_t{1} << (line_start - at) : 0;
}

void PassSoundLines(const char* bytes, size_t* at, size_t end, size_t readable, SoundLines* state) {
  gPass(bytes, at, end, readable, state);
}

bool UseBlockSearch(BlockSearch search) {
  switch (search) {
    case BlockSearch::kPortable:
      gSearch = SearchPortable;
      gCount = CountPortable;
      gPass = PassPortable;
      return true;
#if defined(PWK_X86_DISPATCH)
    case BlockSearch::kSse2:
      gSearch = SearchSse2;
      gCount = CountSse2;
      gPass = PassSse2;
      return true;
    case BlockSearch::kAvx2:
      if (!HasAvx2()) return false;
      gSearch = SearchAvx2;
      gCount = CountAvx2;
      gPass = PassAvx2;
      return true;
    case BlockSearch::kAvx512:
      if (!HasAvx512() || !HasAvx2()) return false;
      gSearch = SearchAvx512;
      gCount = CountAvx2;
      gPass = PassAvx512;
      return true;
#endif
    default:
      return false;
  }
}

void RecordScanner::FindLineEnds(const char* bytes, size_t end, bool at_end) {
  if (ends_begin_ > 0) {
    std::memmove(ends_, ends_ + ends_begin_, (ends_count_ - ends_begin_) * sizeof ends_[0]);
    ends_count_ -= ends_begin_;
    ends_begin_ = 0;
  }
  if (data_end_ != kNoEnd) return;  // every line end before the 26 has been found
  // A 13 is taken only with the byte after it in view, so that a 10 there is seen. Short
  // of the end of the data, the last byte of the bytes so far waits for the next call.
  const size_t blocks_end = at_end ? end : (end > 0 ? end - 1 : 0);
  ends_count_ +=
      gSearch(bytes, &next_block_, blocks_end, end, ends_ + ends_count_, kEnds - ends_count_);
  if (ends_count_ + kBlock > kEnds) return;  // the rest once these have been taken
  // What is left is the block with a 26, or the part of a block at the end of the data.
  size_t stop =
      next_block_ + kBlock <= blocks_end ? next_block_ + kBlock : (at_end ? end : next_block_);
  if (stop == next_block_) return;
  if (const void* sub = std::memchr(bytes + next_block_, kEndOfData, stop - next_block_)) {
    stop = static_cast<size_t>(static_cast<const char*>(sub) - bytes);
    data_end_ = stop;
  } else if (stop != end) {
    return;  // a whole block that the search left for lack of room
  }
  char last[kBlock] = {};
  std::memcpy(last, bytes + next_block_, stop - next_block_);
  for (uint64_t mask = PortableMasks::CarriageReturns(last); mask != 0; mask &= mask - 1) {
    const size_t line_end = next_block_ + std::countr_zero(mask);
    const bool followed = line_end + 1 < stop && bytes[line_end + 1] == '\n';
    ends_[ends_count_++] = static_cast<uint32_t>(line_end) | (followed ? kFollowedBy10 : 0);
  }
  next_block_ = stop;
}

bool RecordCounter::Feed(const char* bytes, size_t n) {
  if (ended_) return false;
  size_t limit = n;
  if (const void* stop = std::memchr(bytes, kEndOfData, n)) {
    limit = static_cast<size_t>(static_cast<const char*>(stop) - bytes);
    ended_ = true;
  }
  if (limit == 0) return !ended_;
  const size_t start = after_13_ && bytes[0] == '\n' ? 1 : 0;
  after_13_ = false;
  const size_t ends = CountCarriageReturns(bytes + start, limit - start);
  if (ends == 0) {
    line_open_ = line_open_ || limit > start;
    return !ended_;
  }
  lines_ += static_cast<int64_t>(ends);
  size_t last = limit - 1;
  while (bytes[last] != '\r') --last;
  size_t after = last + 1;
  if (after == limit) {
    line_open_ = false;
    after_13_ = !ended_;
  } else {
    if (bytes[after] == '\n') ++after;
    line_open_ = after < limit;
  }
  return !ended_;
}

}  // namespace pwk::host
