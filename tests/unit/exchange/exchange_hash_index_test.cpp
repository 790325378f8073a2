// The index the figures count in: items found again at their place however the index
// grew on the way, and items of one hash told apart by the caller's comparison.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "exchange/hash_index.hpp"
#include "exchange/stats.hpp"

namespace pwk::exchange {
namespace {

// Adds each item unless the index finds it; returns the place each was given or found at.
std::vector<uint32_t> Places(HashIndex& index, std::vector<std::string>& items,
                             const std::vector<std::string>& added, uint64_t (*hash)(size_t)) {
  std::vector<uint32_t> places;
  for (const std::string& item : added) {
    const size_t n = std::hash<std::string>{}(item);
    const auto [place, is_new] =
        index.FindOrAdd(hash(n), [&](uint32_t at) { return items[at] == item; });
    if (is_new) {
      EXPECT_EQ(place, items.size()) << item;
      items.push_back(item);
    }
    places.push_back(place);
  }
  return places;
}

TEST(HashIndex, FindsEachItemAgainAfterGrowingAndAmongEqualHashes) {
  const struct {
    const char* what;
    size_t reserved;
    uint64_t (*hash)(size_t);
  } cases[] = {
      {"grown from nothing", 0, [](size_t n) { return static_cast<uint64_t>(n); }},
      {"reserved", 5000, [](size_t n) { return static_cast<uint64_t>(n); }},
      // Every item one hash: only the comparison tells them apart.
      {"one hash for all", 0, [](size_t) { return uint64_t{42}; }},
      // The same low bits, other upper halves: one run of slots, other tags.
      {"one slot for all", 0, [](size_t n) { return static_cast<uint64_t>(n) << 32; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t count = c.hash(0) == c.hash(1) ? 300 : 5000;
    std::vector<std::string> added;
    for (size_t i = 0; i < count; ++i) added.push_back("item " + std::to_string(i));
    HashIndex index;
    index.Reserve(c.reserved);
    std::vector<std::string> items;
    const std::vector<uint32_t> first = Places(index, items, added, c.hash);
    ASSERT_EQ(items, added);
    const std::vector<uint32_t> again = Places(index, items, added, c.hash);
    EXPECT_EQ(items.size(), count) << "an item was added twice";
    EXPECT_EQ(again, first);
  }
}

TEST(StatsBuilder, CountsAsWellWithoutRoomMadeFirst) {
  // Texts the builder views: they outlive Finish.
  std::vector<std::string> artists;
  for (int i = 0; i < 3000; ++i) artists.push_back("ARTIST " + std::to_string(i));
  const std::string title = "TITLE";
  for (const bool reserved : {false, true}) {
    SCOPED_TRACE(reserved ? "reserved" : "grown");
    StatsBuilder builder;
    if (reserved) builder.Reserve(2 * artists.size() + 1);
    for (const std::string& artist : artists) builder.Add('D', artist, title);
    for (const std::string& artist : artists) builder.Add('A', artist, title);
    builder.Add('D', artists[7], title);
    const CollectionStats stats = builder.Finish(2);
    EXPECT_EQ(stats.counts[0], 3001);
    EXPECT_EQ(stats.counts[3], 3000);
    ASSERT_EQ(stats.top.size(), 2u);
    EXPECT_EQ(stats.top[0].artist, "ARTIST 7");
    EXPECT_EQ(stats.top[0].owned, 3);
    EXPECT_EQ(stats.top[1].artist, "ARTIST 0");
    EXPECT_EQ(stats.in_several.size(), artists.size());
    ASSERT_EQ(stats.duplicates.size(), 1u);
    EXPECT_EQ(stats.duplicates[0].artist, "ARTIST 7");
    EXPECT_EQ(stats.duplicates[0].times, 2);
  }
}

}  // namespace
}  // namespace pwk::exchange
