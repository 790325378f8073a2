#pragma once
// The catalogue's reading rules over bytes in memory, for loading and counting large
// files. A line ends at a 13, and a 10 directly after it is skipped. The first 26 ends
// the data. An entry is two lines, artist then title; the end of the data is tested only
// before an entry's first line, so data that ends after an artist line still gives an
// entry, with an empty title.

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace pwk::host {

inline constexpr char kEndOfData = 26;
// The mark on the offset of a line end that a 10 follows.
inline constexpr uint32_t kLineEndFollowedBy10 = uint32_t{1} << 31;

// Where one entry's two lines lie in the data: the offsets of each line's first byte and
// of its end (the 13 that ends it, or the end of the data). A title that the end of the
// data cuts off is empty, and lies at the end of the data.
struct RecordSpan {
  uint32_t artist_at;
  uint32_t artist_end;
  uint32_t title_at;
  uint32_t title_end;
};

// Finds the entries of data that arrives piece by piece at the end of one block of memory
// (of at most kLargestData bytes). Each call goes on where the last stopped.
class RecordScanner {
 public:
  static constexpr size_t kNoEnd = SIZE_MAX;
  // The most bytes it takes: the top bit of each 32-bit offset is kept for a mark.
  static constexpr size_t kLargestData = (size_t{1} << 31) - 1;

  // Looks at bytes[0, end), which is what the block holds so far; the block may have
  // moved since the last call, but what it held must not have changed. With at_end,
  // nothing follows end. Hands take(RecordSpan) the entries that these bytes complete, at
  // most max of them, and returns how many it handed. Fewer than max means that every
  // entry found so far has been handed out. (Scan is a template so that what takes the
  // entries is compiled into the loop that finds them.)
  template <typename Take>
  size_t Scan(const char* bytes, size_t end, bool at_end, size_t max, Take take);
  // The offset of the first 26, once the scan has met one: the data ends there, and
  // nothing after it counts.
  size_t DataEnd() const { return data_end_; }

 private:
  static constexpr size_t kEnds = 4096;
  // The mark set on a line end that a 10 follows: the 10 belongs to the line end.
  static constexpr uint32_t kFollowedBy10 = kLineEndFollowedBy10;
  // Searches the bytes on from where the last search stopped, for line ends (and a 26),
  // until ends_ is full or the bytes are searched.
  void FindLineEnds(const char* bytes, size_t end, bool at_end);
  size_t data_end_ = kNoEnd;
  size_t next_block_ = 0;  // first byte not yet searched for line ends
  uint32_t ends_[kEnds + 64];
  size_t ends_begin_ = 0;
  size_t ends_count_ = 0;
  size_t line_at_ = 0;  // the first byte of the line after the last one taken
  bool have_artist_ = false;
  uint32_t artist_at_ = 0;
  uint32_t artist_end_ = 0;
  bool finished_ = false;
};

template <typename Take>
size_t RecordScanner::Scan(const char* bytes, size_t end, bool at_end, size_t max, Take take) {
  // Where a line ends, and where the next one starts: after the 13, and after a 10 that
  // directly follows it, which the search marked.
  auto at = [](uint32_t line_end) { return line_end & ~kFollowedBy10; };
  auto after = [](uint32_t line_end) {
    return size_t{(line_end & ~kFollowedBy10) + 1 + (line_end >> 31)};
  };
  size_t produced = 0;
  for (;;) {
    // Pairs of line ends become entries. The members are read into locals first, because
    // the compiler would otherwise have to assume that what take stores changes them.
    size_t begin = ends_begin_;
    const size_t count = ends_count_;
    size_t line = line_at_;
    if (have_artist_ && begin < count && produced < max) {
      const uint32_t title_end = ends_[begin++];
      take(RecordSpan{artist_at_, artist_end_, static_cast<uint32_t>(line), at(title_end)});
      ++produced;
      line = after(title_end);
      have_artist_ = false;
    }
    while (begin + 2 <= count && produced < max) {
      const uint32_t artist_end = ends_[begin];
      const uint32_t title_end = ends_[begin + 1];
      begin += 2;
      const size_t title_at = after(artist_end);
      take(RecordSpan{static_cast<uint32_t>(line), at(artist_end), static_cast<uint32_t>(title_at),
                      at(title_end)});
      ++produced;
      line = after(title_end);
    }
    if (begin < count && produced < max) {
      artist_at_ = static_cast<uint32_t>(line);
      line = after(ends_[begin]);
      artist_end_ = at(ends_[begin++]);
      have_artist_ = true;
    }
    ends_begin_ = begin;
    line_at_ = line;
    if (produced == max) return produced;
    // One search goes as far as the bytes allow, unless it fills ends_ first.
    FindLineEnds(bytes, end, at_end);
    if (ends_count_ > ends_begin_) continue;
    if (!at_end && data_end_ == kNoEnd) return produced;
    break;
  }
  // At the end of the data, a last line without its 13 is read whole, and a title that
  // the end cuts off is empty.
  const size_t limit = std::min(end, data_end_);
  if (!finished_ && line_at_ < limit) {
    if (have_artist_) {
      if (produced == max) return produced;
      take(RecordSpan{artist_at_, artist_end_, static_cast<uint32_t>(line_at_),
                      static_cast<uint32_t>(limit)});
      ++produced;
    } else {
      artist_at_ = static_cast<uint32_t>(line_at_);
      artist_end_ = static_cast<uint32_t>(limit);
    }
    have_artist_ = !have_artist_;
    line_at_ = limit;
  }
  if (!finished_ && have_artist_) {
    if (produced == max) return produced;
    const auto title_at = static_cast<uint32_t>(limit);
    take(RecordSpan{artist_at_, artist_end_, title_at, title_at});
    ++produced;
    have_artist_ = false;
  }
  finished_ = true;
  return produced;
}

// Counts entries by the same rules without keeping anything: the bytes are fed in pieces
// as they are read. Feed returns false once the data has ended (a 26 was met).
class RecordCounter {
 public:
  bool Feed(const char* bytes, size_t n);
  int64_t Entries() const { return (lines_ + (line_open_ ? 1 : 0) + 1) / 2; }

 private:
  int64_t lines_ = 0;       // lines ended by a 13
  bool line_open_ = false;  // the current line holds a character
  bool after_13_ = false;   // the last byte fed was a 13: a 10 now belongs to it
  bool ended_ = false;
};

// How many 13s bytes[0, n) holds.
size_t CountCarriageReturns(const char* bytes, size_t n);

// The line ends of the whole 64-byte blocks of bytes[*at, end), found by the search that
// the scanner uses. Each is the offset of a 13, with kLineEndFollowedBy10 set when a 10
// follows it (bytes up to readable are looked at for that 10). They go into out while 64
// places of its room are left (places past those found may be written). The search stops
// before a block that holds a 26; *at moves past the blocks searched.
size_t FindBlockLineEnds(const char* bytes, size_t* at, size_t end, size_t readable, uint32_t* out,
                         size_t room);

// The ways of searching 64 bytes at a time. The best one the processor has is taken at
// start; tests take each in turn. UseBlockSearch returns false when the processor lacks
// the way asked for.
enum class BlockSearch { kPortable, kSse2, kAvx2, kAvx512 };
bool UseBlockSearch(BlockSearch search);

}  // namespace pwk::host
