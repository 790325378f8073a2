// New entries added to a collection file's bytes: the file loads as before with the new
// entries after its own, for every file the reading rules know, as data entry would add
// them one by one.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "exchange/collection_bytes.hpp"
#include "exchange/data_check.hpp"
#include "store/entry_store.hpp"
#include "store/media.hpp"
#include "tests/support/headless.hpp"

namespace pwk::exchange {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// The collection file fixtures of the loading tests.
std::vector<std::pair<std::string, std::string>> FileFixtures() {
  std::vector<std::pair<std::string, std::string>> fixtures;
  const auto corpus =
      std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "fuzz" / "corpus";
  for (const auto& file : std::filesystem::directory_iterator(corpus))
    fixtures.emplace_back(file.path().filename().string(),
                          testing::ReadHostFile(file.path().string()));
  fixtures.emplace_back("a 10 opening the first line", "\nA\r\nT\r\n");
  fixtures.emplace_back("last line ended by CR alone", "A\r\nT\r");
  fixtures.emplace_back("a 26 with nothing before it",
                        "\x1a"
                        "A\r\nT\r\n");
  fixtures.emplace_back("CR alone after an artist", "A\r");
  return fixtures;
}

Pairs Loaded(const testing::TempDrive& drive, std::string_view bytes) {
  drive.Write("CDDATA.DAT", bytes);
  EntryStore store;
  const int count = store.Load(drive.Data("CDDATA.DAT"));
  Pairs pairs;
  for (int slot = 1; slot <= count; ++slot)
    pairs.emplace_back(store.Artist(slot), store.Title(slot));
  return pairs;
}

TEST(WithEntriesAdded, LoadsAsTheOldEntriesThenTheNewOnes) {
  testing::TempDrive drive;
  testing::HeadlessConsole screen;
  testing::TestCatalogue cat(screen.console, drive);
  const MediaType& media = MediaByLetter('D');
  // A text may begin with 10, which the 10 of a line end before it must not take.
  const std::vector<Entry> added = {{"\nNEW", "ONE"}, {"", ""}, {"LAST", "\x0A"}};
  for (const auto& [name, bytes] : FileFixtures()) {
    const Pairs old = HoldsNothing(bytes) ? Pairs{} : Loaded(drive, bytes);
    Pairs expected = old;
    for (const Entry& entry : added) expected.emplace_back(entry.artist, entry.title);
    EXPECT_EQ(Loaded(drive, WithEntriesAdded(bytes, added)), expected) << name;
    // What data entry makes of the file, one entry after the other, loads the same.
    const std::vector<Entry> typed(added.begin() + 1, added.end());
    drive.Write("CDDATA.DAT", bytes);
    for (const Entry& entry : typed) AppendEntry(cat, media, entry);
    const Pairs appended = Loaded(drive, drive.Read("CDDATA.DAT"));
    EXPECT_EQ(Loaded(drive, WithEntriesAdded(bytes, typed)), appended) << name;
  }
}

TEST(WithEntriesAdded, KeepsTheFileAsItWasAndWhatFollowsA26) {
  const std::vector<Entry> added = {{"NEW", "ONE"}};
  const struct {
    std::string bytes;
    std::string result;
  } cases[] = {
      {"", "NEW\r\nONE\r\n"},
      {"\r\n", "NEW\r\nONE\r\n"},
      {"A\r\nT\r\n", "A\r\nT\r\nNEW\r\nONE\r\n"},
      {"A\r\nT", "A\r\nT\r\nNEW\r\nONE\r\n"},
      {"A\r\nT\r", "A\r\nT\r\nNEW\r\nONE\r\n"},
      {"A\r\n", "A\r\n\r\nNEW\r\nONE\r\n"},
      {"ABBA\nWATERLOO\n", "ABBA\nWATERLOO\n\r\n\r\nNEW\r\nONE\r\n"},
      {"A\r\nT\r\n\x1a", "A\r\nT\r\nNEW\r\nONE\r\n\x1a"},
      {"A\r\nT\r\nB\x1a"
       "C\r\n",
       "A\r\nT\r\nB\r\n\r\nNEW\r\nONE\r\n\x1a"
       "C\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(WithEntriesAdded(c.bytes, added), c.result) << c.bytes;
}

TEST(CollectionEntryCount, IsTheCountTheCatalogueLoads) {
  testing::TempDrive drive;
  std::mt19937 random(7);
  auto fixtures = FileFixtures();
  // Files of random bytes from the few that make lines: 13, 10, 26 and letters.
  for (int i = 0; i < 200; ++i) {
    std::string bytes;
    const int length = static_cast<int>(random() % 40);
    for (int k = 0; k < length; ++k)
      bytes +=
          "\r\n\x1a"
          "AB"[random() % 5];
    fixtures.emplace_back("random " + std::to_string(i), bytes);
  }
  for (const auto& [name, bytes] : fixtures)
    EXPECT_EQ(CollectionEntryCount(bytes), Loaded(drive, bytes).size()) << name;
}

}  // namespace
}  // namespace pwk::exchange
