// The reading rules over bytes in memory: the entries the scanner finds and the count of
// them, against a byte-by-byte reading, however the bytes arrive.
#include "host/text_records.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace pwk {
namespace {

using Lines = std::vector<std::pair<std::string, std::string>>;

// The reading rules byte by byte, lines kept whole: the data ends at the first 26; a line
// ends at 13, a 10 right after it is skipped; the end of the data is tested before an
// artist line only.
Lines ReadByTheRules(const std::string& bytes) {
  const size_t end = std::min(bytes.find('\x1a'), bytes.size());
  size_t at = 0;
  auto line = [&] {
    std::string text;
    for (; at < end && bytes[at] != '\r'; ++at) text.push_back(bytes[at]);
    if (at < end && ++at < end && bytes[at] == '\n') ++at;
    return text;
  };
  Lines entries;
  while (at < end) {
    std::string artist = line();
    entries.emplace_back(artist, line());
  }
  return entries;
}

// Scans the bytes as a loader does: `piece` more bytes visible at each call (the last
// call at the end), at most `most` entries a call.
Lines Scanned(const std::string& bytes, size_t piece, size_t most) {
  host::RecordScanner scanner;
  Lines entries;
  auto take = [&](const host::RecordSpan& span) {
    EXPECT_LE(span.artist_at, span.artist_end);
    EXPECT_LE(span.artist_end, span.title_at);
    EXPECT_LE(span.title_at, span.title_end);
    EXPECT_LE(span.title_end, bytes.size());
    entries.emplace_back(bytes.substr(span.artist_at, span.artist_end - span.artist_at),
                         bytes.substr(span.title_at, span.title_end - span.title_at));
  };
  size_t end = 0;
  do {
    end = std::min(bytes.size(), end + piece);
    const bool at_end = end == bytes.size();
    while (scanner.Scan(bytes.data(), end, at_end, most, take) == most) {
    }
  } while (end < bytes.size() && scanner.DataEnd() == host::RecordScanner::kNoEnd);
  return entries;
}

int64_t Counted(const std::string& bytes, size_t piece) {
  host::RecordCounter counter;
  for (size_t at = 0; at < bytes.size(); at += piece)
    if (!counter.Feed(bytes.data() + at, std::min(piece, bytes.size() - at))) break;
  return counter.Entries();
}

const std::vector<std::string>& TrickyFiles() {
  static const std::vector<std::string> files = {
      "",
      "\x1a",
      "\r",
      "\r\n",
      "A\r\nT\r\n",
      "A\r\nT",
      "A\r\n",  // the title is past the end
      "A",
      "A\r\n\x1a",
      "A\r\x1a",  // a 26 right after a 13
      "A\r\nT\r\x1a\r\nB\r\n",
      "A\r\n\nB\r\r\nC\rD\n\r\n",
      "ABBA\nWATERLOO\nQUEEN\n",  // 10 alone is a character
      "A\rT\rB\rU\r",
      std::string(70, 'L') + "\r\n" + std::string(70, 'M') + "\r\n" + std::string(45, 'N') + "\r\n",
      std::string(100, 'a') + "\x1a" + "\r\nX\r\n",
      // A 13 as the last byte of a 64-byte block, its 10 the first of the next; a 26 there.
      std::string(63, 'x') + "\r\nNEXT\r\nT\r\n",
      std::string(63, 'x') + "\r\x1a",
      std::string(64, 'x') + "\x1a" + "A\r\n",
      std::string(127, 'y') + "\r" + std::string(64, 'z') + "\r\n\r\n",
      std::string(1000, '\r'),
      std::string(999, '\r') + "\n",
      std::string(5000, 'q') + "\r\n" + std::string(3, 'r'),
      std::string("A\0B\r\n\0", 6),
  };
  return files;
}

// Each test runs with every way of searching the blocks this processor has.
class EachBlockSearch : public ::testing::TestWithParam<host::BlockSearch> {
 protected:
  void SetUp() override {
    if (!host::UseBlockSearch(GetParam())) GTEST_SKIP() << "not on this processor";
  }
  void TearDown() override {
    // The best again, as at start.
    for (auto best : {host::BlockSearch::kAvx512, host::BlockSearch::kAvx2,
                      host::BlockSearch::kSse2, host::BlockSearch::kPortable})
      if (host::UseBlockSearch(best)) break;
  }
};

INSTANTIATE_TEST_SUITE_P(Searches, EachBlockSearch,
                         ::testing::Values(host::BlockSearch::kPortable, host::BlockSearch::kSse2,
                                           host::BlockSearch::kAvx2, host::BlockSearch::kAvx512));

TEST_P(EachBlockSearch, FindsTheEntriesOfTheReadingRulesHoweverTheBytesArrive) {
  const size_t pieces[] = {1, 2, 63, 64, 65, 200, 1 << 20};
  const size_t mosts[] = {1, 3, 1024};
  for (size_t f = 0; f < TrickyFiles().size(); ++f) {
    const std::string& file = TrickyFiles()[f];
    const Lines expected = ReadByTheRules(file);
    for (size_t piece : pieces)
      for (size_t most : mosts)
        ASSERT_EQ(Scanned(file, piece, most), expected)
            << "file " << f << ", pieces of " << piece << ", " << most << " a call";
  }
}

TEST_P(EachBlockSearch, AgreesWithTheByteByByteReadingOnRandomFiles) {
  std::mt19937 random(11);
  const std::string ends[] = {"\r\n", "\r\n", "\r\n", "\r", "\n", "\r\r\n", "", "\n\r"};
  for (int round = 0; round < 300; ++round) {
    std::string file;
    const size_t size = random() % (round % 10 == 0 ? 100000 : 2000);
    while (file.size() < size) {
      file.append(random() % (round % 3 == 0 ? 130 : 20), static_cast<char>('A' + random() % 26));
      file += ends[random() % std::size(ends)];
    }
    if (round % 4 == 0 && !file.empty()) file.insert(random() % file.size(), "\x1a");
    const size_t piece = 1 + random() % 5000;
    ASSERT_EQ(Scanned(file, piece, 1 + random() % 2000), ReadByTheRules(file))
        << "round " << round << ", pieces of " << piece;
  }
}

TEST_P(EachBlockSearch, CountsWhatTheScannerFindsHoweverTheBytesArrive) {
  for (size_t f = 0; f < TrickyFiles().size(); ++f) {
    const std::string& file = TrickyFiles()[f];
    const auto expected = static_cast<int64_t>(ReadByTheRules(file).size());
    for (size_t piece : {size_t{1}, size_t{2}, size_t{64}, size_t{1} << 20})
      EXPECT_EQ(Counted(file, piece), expected) << "file " << f << ", pieces of " << piece;
  }
}

// Where a pass over sound lines must stop, read line by line: at the block of the first
// line end that is not sound (no 10 after it, an empty line, one longer than its width),
// of the first 26, or of the first block in which no line starts.
struct SoundStop {
  size_t at;
  uint64_t lines;
  size_t line_at;
};
SoundStop ReadSoundLines(const std::string& bytes, unsigned odd_width, unsigned even_width) {
  const size_t blocks = bytes.size() / 64;
  size_t stop = std::min(bytes.find('\x1a'), bytes.size()) / 64;
  std::vector<bool> has_start(blocks + 2, false);
  has_start[0] = true;
  size_t start = 0;
  uint64_t lines = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r') continue;
    const unsigned width = lines % 2 == 0 ? odd_width : even_width;
    const bool followed = i + 1 < bytes.size() && bytes[i + 1] == '\n';
    if (!followed || i == start || i - start > width) {
      stop = std::min(stop, i / 64);
      break;
    }
    ++lines;
    start = i + 2;
    has_start[start / 64] = true;
  }
  for (size_t b = 0; b < stop; ++b)
    if (!has_start[b]) stop = b;
  stop = std::min(stop, blocks);
  // What it counts and where the next line starts, at that block.
  SoundStop result{stop * 64, 0, 0};
  for (size_t i = 0; i < result.at; ++i)
    if (bytes[i] == '\r') {
      ++result.lines;
      result.line_at = i + 2;
    }
  return result;
}

TEST_P(EachBlockSearch, PassesSoundLinesUpToTheFirstBlockThatMayHoldAFault) {
  std::mt19937 random(5);
  for (int round = 0; round < 2000; ++round) {
    std::string file;
    const size_t size = random() % 3000;
    while (file.size() < size) {
      const unsigned kind = random() % 400;
      const size_t length = kind == 0 ? 0 : kind == 1 ? 46 + random() % 100 : 1 + random() % 45;
      file.append(length, static_cast<char>('A' + random() % 26));
      // A 13 alone, a 26, or a 13 and a 10.
      file.push_back(kind == 3 ? '\x1a' : '\r');
      if (kind != 2 && kind != 3) file.push_back('\n');
    }
    host::SoundLines sound;
    sound.odd_width = 30;
    sound.even_width = 45;
    sound.Restart(0, 0, 0);
    size_t at = 0;
    host::PassSoundLines(file.data(), &at, file.size(), file.size(), &sound);
    const SoundStop expected = ReadSoundLines(file, 30, 45);
    ASSERT_EQ(at, expected.at) << "round " << round;
    if (at == 0) continue;
    EXPECT_EQ(sound.lines, expected.lines) << "round " << round;
    EXPECT_EQ(sound.line_at, expected.line_at) << "round " << round;
  }
}

TEST_P(EachBlockSearch, CountsEvery13OfAnyLength) {
  std::mt19937 random(3);
  for (int round = 0; round < 200; ++round) {
    std::string bytes(random() % 300, 'x');
    for (char& c : bytes)
      if (random() % 5 == 0) c = '\r';
    EXPECT_EQ(host::CountCarriageReturns(bytes.data(), bytes.size()),
              static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\r')));
  }
}

}  // namespace
}  // namespace pwk
