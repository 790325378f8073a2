// The collection view: its order, its pages and prompts, and its notice.
#include "collections/view_collection.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "base/program_stop.hpp"
#include "collections/view_order.hpp"
#include "console/screen_kit.hpp"
#include "store/entry_store.hpp"
#include "store/media.hpp"
#include "tests/support/headless.hpp"
#include "tests/support/reference_orders.hpp"

namespace pwk {
namespace {

using testing::kGroupMark;

// What the order hands out until it is done, kGroupMark where a group ends.
std::vector<int> Listed(ViewOrder& order) {
  std::vector<int> shown;
  for (int step; (step = order.Next()) != ViewOrder::kListed;)
    shown.push_back(step == ViewOrder::kGroupDone ? kGroupMark : step);
  return shown;
}

std::vector<int> OrderOf(const EntryStore& store, int count) {
  ViewOrder order(store);
  order.Start(count);
  return Listed(order);
}

// Answers each key wait from what the screen shows; keeps the pages it saw.
class PageReader : public KeySource {
 public:
  explicit PageReader(Console& console) : console_(console) {}
  KeyEvent WaitKey() override {
    if (++waits > 1000) throw testing::OutOfKeys();
    const bool at_end = console_.TextOf(55, 24, 17) == "Hit Esc to Exit..";
    const bool at_page = console_.TextOf(3, 24, 23) == "Escape = Exit  Continue";
    if (!at_end && !at_page) throw std::logic_error("waiting for a key outside the prompts");
    if (at_page) ++page_prompts;
    if (at_page && on_page_prompt) on_page_prompt();
    if (at_end && ended) return CharKey(kEsc);
    std::vector<std::string> page;
    for (int row = 7; row <= 22; ++row) {
      std::string title = console_.TextOf(34, row, 8);
      if (title != std::string(8, ' ')) page.push_back(title);
    }
    pages.push_back(page);
    if (at_end) {
      ended = true;
      return CharKey('x');  // ignored at the end prompt, which is written again
    }
    return CharKey(escape_at_page == page_prompts ? kEsc : 'c');
  }
  std::vector<std::vector<std::string>> pages;
  int page_prompts = 0;
  int escape_at_page = 0;  // 0: continue at every page prompt
  std::function<void()> on_page_prompt;
  int waits = 0;
  bool ended = false;

 private:
  Console& console_;
};

// Takes a copy of row 24 whenever the screen rings the bell (a title holding character 7).
class BellSnapshots : public ConsoleEvents {
 public:
  explicit BellSnapshots(Console& console) : console_(console) {}
  void Beep() override {
    std::vector<Cell> row;
    for (int column = 1; column <= 80; ++column) row.push_back(console_.CellAt(column, 24));
    rows.push_back(row);
  }
  std::vector<std::vector<Cell>> rows;

 private:
  Console& console_;
};

std::string TitleOf(int i) {
  std::string title = "T" + std::to_string(i);
  return title + std::string(8 - title.size(), ' ');
}

class ViewCollectionTest : public ::testing::Test {
 protected:
  void WriteArtists(const std::vector<std::string>& artists) {
    std::string file;
    for (size_t i = 0; i < artists.size(); ++i)
      file += artists[i] + "\r\n" + TitleOf(static_cast<int>(i) + 1) + "\r\n";
    drive.Write("CDDATA.DAT", file);
  }
  // The titles of the listed rows, top to bottom.
  std::vector<std::string> ListedTitles() const {
    std::vector<std::string> titles;
    for (int row = 7; row <= 22; ++row)
      if (h.Text(34, row, 8) != std::string(8, ' ')) titles.push_back(h.Text(34, row, 8));
    return titles;
  }

  testing::HeadlessConsole h;
  testing::TempDrive drive;
  testing::TestCatalogue cat{h.console, drive};
  const MediaType& media = MediaByLetter('D');
};

TEST_F(ViewCollectionTest, DrawsTheScreenAndTheEndPrompt) {
  WriteArtists({"ABBA"});
  h.Press(kEsc);
  ViewCollection(cat, media);
  EXPECT_EQ(h.Text(33, 2, 15), "View Collection");
  EXPECT_EQ(h.At(33, 2).attr, (Attribute{kBlue, kLightGrey, false}));
  EXPECT_EQ(h.At(1, 1).attr.bg, kLightGrey);
  EXPECT_EQ(h.At(1, 1).ch, ' ');  // the band has no frame
  EXPECT_EQ(h.Text(3, 23, 19), "Media: Compact Disc");
  EXPECT_EQ(h.Text(3, 5, 11), "Artist Name");
  EXPECT_EQ(h.Text(34, 5, 18), "Compact Disc Title");
  EXPECT_EQ(h.At(34, 5).attr, (Attribute{kYellow, kBlue, false}));
  EXPECT_EQ(h.Text(3, 25, 21), "Monday, March 2, 2026");
  EXPECT_EQ(h.At(1, 4).ch, kBoxTopLeft);
  EXPECT_EQ(h.At(80, 4).ch, kBoxTopRight);
  EXPECT_EQ(h.At(1, 6).ch, kBoxBottomLeft);
  EXPECT_EQ(h.At(80, 6).ch, kBoxBottomRight);
  EXPECT_EQ(h.At(1, 5).ch, kBoxVertical);
  EXPECT_EQ(h.At(1, 4).attr, (Attribute{kYellow, kBlue, false}));
  EXPECT_EQ(h.Text(3, 7, 4), "ABBA");
  EXPECT_EQ(h.At(3, 7).attr, (Attribute{kWhite, kBlack, false}));
  EXPECT_EQ(h.At(79, 22).attr.bg, kBlack);
  EXPECT_EQ(h.At(1, 7).attr.bg, kBlue);
  EXPECT_EQ(h.At(80, 22).attr.bg, kBlue);
  EXPECT_EQ(h.Text(55, 24, 18), "Hit Esc to Exit...");
  EXPECT_EQ(h.At(59, 24).attr, (Attribute{kRed, kBlue, false}));
  EXPECT_EQ(h.At(63, 24).attr, (Attribute{kWhite, kBlue, false}));
  EXPECT_EQ(h.console.CursorColumn(), 73);
}

TEST_F(ViewCollectionTest, ListsByTheFirstTwoCharactersInFileOrderWithinAKey) {
  WriteArtists({
      "ACE",         // T1
      "ABC",         // T2
      "AC/DC",       // T3
      "ABBA",        // T4
      "1910 FRUIT",  // T5
      "(HED)",       // T6
      " LEADING",    // T7
      "&ME",         // T8
      "X",           // T9
      "XTC",         // T10
      "",            // T11
      "abba",        // T12: lower case is above 90
      "A[",          // T13: 91 as second character
      "^HAT",        // T14: 94 as first character
      "Z",           // T15
      "X ",          // T16: same key as the one-character X
  });
  h.Press(kEsc);
  ViewCollection(cat, media);
  // The scan's order, then what it leaves out by its two characters as bytes: A[ (65 91),
  // ^H (94 72), ab (97 98).
  EXPECT_EQ(ListedTitles(),
            (std::vector<std::string>{TitleOf(11), TitleOf(7), TitleOf(8), TitleOf(6), TitleOf(5),
                                      TitleOf(2), TitleOf(4), TitleOf(1), TitleOf(3), TitleOf(9),
                                      TitleOf(16), TitleOf(10), TitleOf(15), TitleOf(13),
                                      TitleOf(14), TitleOf(12)}));
}

// An artist led by each kind of character, one entry each, and a second entry of some
// keys to show the file order within a key.
std::vector<std::string> EveryKindOfLead() {
  std::vector<std::string> artists = {" BLANK",
                                      "!BANG",
                                      "&AND",
                                      "(PAREN",
                                      "/SLASH",
                                      "0ZERO",
                                      "9NINE",
                                      ":COLON",
                                      "@AT",
                                      "ABBA",
                                      "ZAPPA",
                                      "abba",
                                      "zz",
                                      "[91",
                                      "\\92",
                                      "]93",
                                      "^94",
                                      "_95",
                                      "`96",
                                      "{123",
                                      "|124",
                                      "}125",
                                      "~126",
                                      "\x7f"
                                      "127",
                                      "\x80",
                                      "\x90"
                                      "DITH PIAF",
                                      "\xff",
                                      "",
                                      "\x01"
                                      "CTRL",
                                      "A\xe9",
                                      "Aa",
                                      "A[",
                                      "BJ\x94RK"};
  for (const char* again : {"\x90"
                            "DITH PIAF",
                            "ABBA", "", "zz"})
    artists.push_back(again);
  return artists;
}

TEST_F(ViewCollectionTest, ListsEveryEntryOnceTheScansOrderFirst) {
  const std::vector<std::string> artists = EveryKindOfLead();
  WriteArtists(artists);
  LoadCollection(cat, media, StoreClearing::kEmpty);
  const int count = static_cast<int>(artists.size());
  std::vector<std::string> expected;
  for (int slot : testing::ViewScan(cat.store, count))
    if (slot != kGroupMark) expected.push_back(TitleOf(slot));
  std::vector<std::string> scanned;
  for (int slot : testing::ViewScanInRange(cat.store, count))
    if (slot != kGroupMark) scanned.push_back(TitleOf(slot));
  PageReader reader(h.console);
  h.console.SetKeySource(&reader);
  ViewCollection(cat, media);
  std::vector<std::string> listed;
  for (const auto& page : reader.pages) listed.insert(listed.end(), page.begin(), page.end());
  EXPECT_EQ(listed, expected);
  ASSERT_EQ(listed.size(), artists.size()) << "every entry once";
  std::vector<std::string> sorted = listed;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
  // The scan's own entries come first, in its order; the first left out is \x01CTRL.
  EXPECT_TRUE(std::equal(scanned.begin(), scanned.end(), listed.begin()));
  EXPECT_EQ(listed[scanned.size()], TitleOf(29));
  EXPECT_EQ(reader.page_prompts, 2);
}

TEST_F(ViewCollectionTest, PagesAndPrompts) {
  struct Case {
    const char* name;
    int entries;
    int escape_at_page;
    int page_prompts;
    std::vector<size_t> page_sizes;  // every page seen at a prompt, the last at the end prompt
  } cases[] = {
      {"empty", 0, 0, 0, {0}},
      {"sixteen fill a page", 16, 0, 0, {16}},
      {"the seventeenth brings the prompt", 17, 0, 1, {16, 1}},
      {"escape empties the list", 17, 1, 1, {16, 0}},
      {"a full collection", 500, 0, 31, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> artists;
    for (int i = 0; i < c.entries; ++i) artists.push_back("A");
    WriteArtists(artists);
    PageReader reader(h.console);
    reader.escape_at_page = c.escape_at_page;
    h.console.SetKeySource(&reader);
    ViewCollection(cat, media);
    EXPECT_EQ(reader.page_prompts, c.page_prompts);
    if (c.page_sizes.empty()) {
      EXPECT_EQ(reader.pages.size(), 32u);
      EXPECT_EQ(reader.pages.back(),
                (std::vector<std::string>{TitleOf(497), TitleOf(498), TitleOf(499), TitleOf(500)}));
    } else {
      std::vector<size_t> sizes;
      for (const auto& page : reader.pages) sizes.push_back(page.size());
      EXPECT_EQ(sizes, c.page_sizes);
    }
  }
}

TEST_F(ViewCollectionTest, ContinueShowsTheNextEntryAloneOnRowSeven) {
  std::vector<std::string> artists(17, "BEATLES");
  WriteArtists(artists);
  h.Press('x').Press('C').Press(kEsc);  // x is ignored at the page prompt
  ViewCollection(cat, media);
  EXPECT_EQ(ListedTitles(), (std::vector<std::string>{TitleOf(17)}));
  EXPECT_EQ(h.Text(3, 7, 7), "BEATLES");
  EXPECT_EQ(h.keys.waits, 3);
}

TEST_F(ViewCollectionTest, ThePagePromptReadsEscapeExitAndContinue) {
  WriteArtists(std::vector<std::string>(17, "A"));
  PageReader reader(h.console);
  reader.escape_at_page = 1;
  reader.on_page_prompt = [&] {
    EXPECT_EQ(h.At(3, 24).attr, (Attribute{kRed, kBlue, false}));
    EXPECT_EQ(h.At(6, 24).attr, (Attribute{kWhite, kBlue, false}));
    EXPECT_EQ(h.At(18, 24).attr, (Attribute{kRed, kBlue, false}));
    EXPECT_EQ(h.At(19, 24).attr, (Attribute{kWhite, kBlue, false}));
    EXPECT_EQ(h.Text(26, 24, 54), std::string(54, ' '));
    EXPECT_EQ(h.At(79, 24).attr, (Attribute{kWhite, kBlue, false}));
    EXPECT_EQ(h.console.CursorColumn(), 3);
    EXPECT_EQ(h.console.CursorRow(), 24);
  };
  h.console.SetKeySource(&reader);
  ViewCollection(cat, media);
  EXPECT_EQ(reader.page_prompts, 1);
}

TEST_F(ViewCollectionTest, PleaseWaitFollowsEveryCompletedFirstCharacter) {
  // A title beginning with character 7 rings the bell the moment it is written.
  drive.Write("CDDATA.DAT",
              " FIRST\r\n\aT1\r\n"  // group blank: nothing completed yet
              "AB\r\nT2\r\n"
              "B\r\n\aT3\r\n");  // after the groups up to A
  BellSnapshots bells(h.console);
  h.console.SetEvents(&bells);
  h.Press(kEsc);
  ViewCollection(cat, media);
  ASSERT_EQ(bells.rows.size(), 2u);
  for (int column = 63; column <= 76; ++column) EXPECT_EQ(bells.rows[0][column - 1].ch, ' ');
  std::string notice;
  for (int column = 63; column <= 76; ++column) notice += char(bells.rows[1][column - 1].ch);
  EXPECT_EQ(notice, "Please Wait...");
  EXPECT_EQ(bells.rows[1][62].attr, (Attribute{kWhite, kBlue, true}));
}

TEST_F(ViewCollectionTest, PleaseWaitFollowsEachGroupOfTheLeftOutEntriesToo) {
  // A page prompt paints over the notice; the next one is written when the group of "a"
  // (97) is done, before "b" (98) rings the bell. Nothing in the left-out part rings
  // before its first group is done.
  std::string file;
  for (int i = 0; i < 16; ++i) file += "ARTIST\r\nT\r\n";
  file += "a\r\n\aT17\r\nb\r\n\aT18\r\n";
  drive.Write("CDDATA.DAT", file);
  BellSnapshots bells(h.console);
  h.console.SetEvents(&bells);
  h.Press('C').Press(kEsc);
  ViewCollection(cat, media);
  ASSERT_EQ(bells.rows.size(), 2u);
  auto notice = [&](const std::vector<Cell>& row) {
    std::string text;
    for (int column = 63; column <= 76; ++column) text += char(row[column - 1].ch);
    return text;
  };
  EXPECT_EQ(notice(bells.rows[0]), std::string(14, ' '));
  EXPECT_EQ(notice(bells.rows[1]), "Please Wait...");
}

TEST_F(ViewCollectionTest, AMissingFileStops) {
  h.Press(kEsc);
  try {
    ViewCollection(cat, media);
    ADD_FAILURE() << "the view did not stop";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.exit_code, kErrFileNotFound);
  }
}

// Artists drawn from the characters that matter to the order: blank, punctuation and
// digits, capitals, the codes just above 90, lower case, control and high characters.
std::string RandomArtist(std::mt19937& random, bool printable_only) {
  static const std::string pool = " !&(/09@AZ[^`az\x01\x1f\x7f\x82\xff";
  std::uniform_int_distribution<int> length(0, 4);
  std::uniform_int_distribution<int> pick(0, static_cast<int>(pool.size()) - 1);
  std::uniform_int_distribution<int> letter('A', 'D');
  std::string artist;
  for (int n = length(random); n > 0; --n) {
    char c = random() % 3 == 0 ? pool[pick(random)] : static_cast<char>(letter(random));
    if (printable_only && (static_cast<uint8_t>(c) < 32 || c == 0x7f)) c = 'B';
    artist.push_back(c);
  }
  return artist;
}

// A watcher of the load and an order counted afterwards hand out the same listing.
std::vector<int> WatchedOrder(Catalogue& cat, const MediaType& media, int count) {
  ViewOrder order(cat.store);
  EXPECT_EQ(LoadCollection(cat, media, StoreClearing::kEmpty, &order, StoreUse::kReadOnly), count);
  order.Start(count);
  return Listed(order);
}

bool AllScanned(const EntryStore& store, int count) {
  for (int slot = 1; slot <= count; ++slot)
    for (uint8_t c : store.ArtistLead(slot))
      if (c < kViewFirstCode || c > kViewLastCode) return false;
  return true;
}

TEST(ViewOrder, AgreesWithThePlainScanOnRandomCollections) {
  testing::HeadlessConsole console;
  testing::TempDrive drive;
  testing::TestCatalogue cat(console.console, drive);
  const MediaType& media = MediaByLetter('D');
  std::mt19937 random(20260302);
  for (int round = 0; round < 3000; ++round) {
    // Now and then a collection past the 500 slots, or past what one batch of the order
    // holds.
    const int count = static_cast<int>(round % 200 == 0   ? 500 + random() % 100
                                       : round % 500 == 1 ? 1020 + random() % 10
                                                          : random() % 70);
    // Any bytes; printable ones; or only what the scan takes, as every artist typed in
    // upper case is.
    const int kind = round % 3;
    auto artist = [&] {
      std::string text = RandomArtist(random, kind != 0);
      if (kind == 2) {
        for (char& c : text)
          if (static_cast<uint8_t>(c) < kViewFirstCode || static_cast<uint8_t>(c) > kViewLastCode)
            c = 'C';
      }
      return text;
    };
    std::string file;
    for (int i = 0; i < count; ++i) file += artist() + "\r\nT\r\n";
    drive.Write("CDDATA.DAT", file);
    const std::vector<int> watched = WatchedOrder(cat, media, count);
    ASSERT_EQ(LoadCollection(cat, media, StoreClearing::kEmpty), count);
    EntryStore& store = cat.store;
    const std::vector<int> reference = testing::ViewScan(store, count);
    ASSERT_EQ(watched, reference) << "round " << round << ", watching the load";
    // Edited artists live elsewhere in the store's text.
    for (int edits = count > 0 ? static_cast<int>(random() % 4) : 0; edits > 0; --edits)
      store.SetArtist(1 + static_cast<int>(random() % count), artist());
    const std::vector<int> listed = OrderOf(store, count);
    ASSERT_EQ(listed, testing::ViewScan(store, count)) << "round " << round;
    // Where the scan leaves nothing out, the listing is the scan's, notice for notice.
    if (AllScanned(store, count)) {
      ASSERT_EQ(listed, testing::ViewScanInRange(store, count)) << "round " << round;
    }
  }
}

// Collections larger than a batch of the order, with keys of many entries and of few.
TEST(ViewOrder, AgreesWithThePlainScanOnLargeCollections) {
  testing::HeadlessConsole console;
  testing::TempDrive drive;
  testing::TestCatalogue cat(console.console, drive);
  const MediaType& media = MediaByLetter('D');
  std::mt19937 random(14);
  const struct {
    int count;
    int distinct;  // how many artists the entries are drawn from
  } cases[] = {{40000, 3}, {40000, 400}, {70000, 2}, {20000, 1}};
  for (const auto& c : cases) {
    std::vector<std::string> pool;
    for (int i = 0; i < c.distinct; ++i) pool.push_back(RandomArtist(random, false));
    std::string file;
    for (int i = 0; i < c.count; ++i) file += pool[random() % pool.size()] + "\r\nT\r\n";
    drive.Write("CDDATA.DAT", file);
    const std::vector<int> watched = WatchedOrder(cat, media, c.count);
    ASSERT_EQ(LoadCollection(cat, media, StoreClearing::kEmpty), c.count);
    ASSERT_TRUE(watched == testing::ViewScan(cat.store, c.count))
        << c.count << " entries of " << c.distinct << " artists";
  }
}

// A listing as the texts it shows, "|" where a group ends, up to its `entries`-th entry.
std::vector<std::string> Shown(const EntryStore& store, const std::vector<int>& listing,
                               size_t entries) {
  std::vector<std::string> shown;
  size_t seen = 0;
  for (int slot : listing) {
    if (slot == kGroupMark) {
      shown.push_back("|");
      continue;
    }
    if (seen++ == entries) break;
    shown.push_back(std::string(store.Artist(slot)) + "/" + std::string(store.Title(slot)));
  }
  return shown;
}

// The first page chosen while skimming the file lists what the whole order lists first,
// group marks and all: for collections of any bytes, of few keys, of keys that only fall
// through the file, and past a batch of the order.
TEST(FirstEntries, ListTheWholeOrdersFirstEntriesWithTheirGroupMarks) {
  testing::HeadlessConsole console;
  testing::TempDrive drive;
  testing::TestCatalogue cat(console.console, drive);
  const MediaType& media = MediaByLetter('D');
  std::mt19937 random(31);
  for (int round = 0; round < 400; ++round) {
    const int count = static_cast<int>(round % 50 == 0 ? 40000 : random() % 60);
    std::vector<std::string> pool;
    for (int i = 0; i < 1 + round % 7; ++i) pool.push_back(RandomArtist(random, round % 2 == 0));
    std::string file;
    for (int i = 0; i < count; ++i) {
      // Every fourth round the keys fall from the file's start to its end.
      const std::string artist = round % 4 == 3
                                     ? std::string(1, static_cast<char>('Z' - i % 26)) + "X"
                                     : pool[random() % pool.size()];
      file += artist + "\r\n" + std::to_string(i) + "\r\n";
    }
    drive.Write("CDDATA.DAT", file);
    for (const int wanted : {17, 1, 0}) {
      FirstEntries first(wanted);
      ASSERT_EQ(SkimCollection(cat, media, first), count);
      EntryStore page;
      const int chosen = first.Fill(page);
      ASSERT_EQ(chosen, std::min(count, wanted));
      ASSERT_EQ(LoadCollection(cat, media, StoreClearing::kEmpty), count);
      const size_t n = static_cast<size_t>(chosen);
      // After the last entry chosen the two part: the page's order has no more.
      std::vector<std::string> whole = Shown(cat.store, testing::ViewScan(cat.store, count), n);
      std::vector<std::string> from_page = Shown(page, OrderOf(page, chosen), n);
      if (chosen < count) {
        while (!whole.empty() && whole.back() == "|") whole.pop_back();
        while (!from_page.empty() && from_page.back() == "|") from_page.pop_back();
      }
      ASSERT_EQ(from_page, whole) << "round " << round << ", " << wanted << " wanted";
    }
  }
}

TEST_F(ViewCollectionTest, ScreenPagesAgreeWithTheFullScanOnRandomCollections) {
  std::mt19937 random(7);
  for (int round = 0; round < 60; ++round) {
    const int count = static_cast<int>(random() % 90);
    std::vector<std::string> artists;
    for (int i = 0; i < count; ++i) artists.push_back(RandomArtist(random, true));
    WriteArtists(artists);
    LoadCollection(cat, media, StoreClearing::kEmpty);
    std::vector<std::vector<std::string>> expected(1);
    for (int slot : testing::ViewScan(cat.store, count)) {
      if (slot == kGroupMark) continue;
      if (expected.back().size() == 16) expected.emplace_back();
      expected.back().push_back(TitleOf(slot));
    }
    PageReader reader(h.console);
    h.console.SetKeySource(&reader);
    ViewCollection(cat, media);
    ASSERT_EQ(reader.pages, expected) << "round " << round;
  }
}

}  // namespace
}  // namespace pwk
