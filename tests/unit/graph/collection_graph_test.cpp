// The collection graph: counts of the four files, their bars, the axis and the totals.
#include "graph/collection_graph.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "base/program_stop.hpp"
#include "catalogue/main_menu.hpp"
#include "console/screen_kit.hpp"
#include "store/entry_store.hpp"
#include "store/media.hpp"
#include "tests/support/headless.hpp"

namespace pwk {
namespace {

using testing::HeadlessConsole;
using testing::TempDrive;

// Each entry is two lines ended by CR LF, so a count of 2 gives four lines. A count of 0 gives an
// empty string: the file then exists but holds no entry.
std::string EntriesFile(int count) {
  std::string bytes;
  for (int i = 1; i <= count; ++i) bytes += "ARTIST\r\nTITLE " + std::to_string(i) + "\r\n";
  return bytes;
}

class CollectionGraphTest : public ::testing::Test {
 protected:
  // All four counted files must exist, as the graph stops on a missing one. The wish list gets
  // seven entries so that counting it by mistake would show in the grand total.
  void SetUp() override {
    for (const char* name : kFiles) drive.Write(name, "");
    drive.Write("WISHFILE.DAT", EntriesFile(7));
  }

  // Counts in the order Compact Discs, Cassette Tapes, Albums, 8-Track Tapes.
  void Show(std::array<int, 4> counts) {
    for (int i = 0; i < 4; ++i) drive.Write(kFiles[i], EntriesFile(counts[i]));
    // The key is queued before the call because the graph comes back only after Enter.
    h.Press(kEnter);
    CollectionGraph(cat);
  }

  // Cells of character 178 from column 18 of a bar row, each yellow on blue.
  int BarCells(int row) const {
    // Counts from column 18 up to the first other character, then demands blanks to column 80, so
    // a stray cell past a gap fails too. A bar of 15 takes columns 18 to 32.
    int cells = 0;
    while (18 + cells <= 80 && h.At(18 + cells, row).ch == kDarkShade) {
      EXPECT_EQ(h.At(18 + cells, row).attr, (Attribute{kYellow, kBlue, false}));
      ++cells;
    }
    for (int x = 18 + cells; x <= 80; ++x) EXPECT_EQ(h.At(x, row).ch, ' ');
    return cells;
  }

  // Counts, files and bars share one index: file i has its bar in row 9 + 2 * i, so index 3 is in
  // row 15. A change of order here breaks the expected rows.
  static constexpr std::array<const char*, 4> kFiles = {"CDDATA.DAT", "CTDATA.DAT", "ALDATA.DAT",
                                                        "ETDATA.DAT"};
  TempDrive drive;
  HeadlessConsole h;
  // Declared last because it is built from the console and the drive, which must exist before it
  // and outlive it.
  testing::TestCatalogue cat{h.console, drive};
};

TEST_F(CollectionGraphTest, BarLengths) {
  // One cell stands for ten entries, rounded to the nearest with halves up: 14 gives 1, 15 gives
  // 2, 25 gives 3. Counts of 1 to 4 would round to nothing but still show one cell, and from 495
  // on the bar stays at 50.
  struct Case {
    int count, cells;
  } cases[] = {{0, 0},  {1, 1},  {4, 1},    {9, 1},    {14, 1},   {15, 2},   {24, 2},
               {25, 3}, {37, 4}, {250, 25}, {494, 49}, {495, 50}, {500, 50}, {731, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE("count " + std::to_string(c.count));
    HeadlessConsole& fresh = h.Fresh();
    drive.Write("CDDATA.DAT", EntriesFile(c.count));
    fresh.Press(kEnter);
    CollectionGraph(cat);
    int cells = 0;
    while (fresh.At(18 + cells, 9).ch == kDarkShade) ++cells;
    EXPECT_EQ(cells, c.cells);
    // The label takes 32 columns and the number 8; the padding checks that nothing follows the
    // digits.
    EXPECT_EQ(fresh.Text(23, 20, 40), "Total number of Compact Discs : " + std::to_string(c.count) +
                                          std::string(8 - std::to_string(c.count).size(), ' '));
  }
}

TEST_F(CollectionGraphTest, EachCollectionHasItsRowAndTotal) {
  // 12 rounds down to one cell, 150 makes 15, and 499 rounds up to a full 50. The sum is 12 + 150
  // + 0 + 499 = 661; with the wish list it would be 668.
  Show({12, 150, 0, 499});
  EXPECT_EQ(BarCells(9), 1);
  EXPECT_EQ(BarCells(11), 15);
  EXPECT_EQ(BarCells(13), 0);
  EXPECT_EQ(BarCells(15), 50);
  for (int row : {8, 10, 12, 14}) EXPECT_EQ(BarCells(row), 0);
  const struct {
    int row;
    std::string text;
  } lines[] = {
      {20, "Total number of Compact Discs : 12"},
      {21, "Total number of Cassette Tapes: 150"},
      {22, "Total number of Albums        : 0"},
      {23, "Total number of 8-Track Tapes : 499"},
      // The wish list's seven entries are not counted.
      {25, "Total CDs,Cassettes,Albums,8-Tracks = 661"},
  };
  for (const auto& line : lines) {
    // One column more than the text is read and must be blank, or a total of 120 would pass for
    // 12.
    EXPECT_EQ(h.Text(23, line.row, static_cast<int>(line.text.size()) + 1), line.text + " ");
    EXPECT_EQ(h.At(23, line.row).attr, (Attribute{kYellow, kBlue, false}));
  }
  EXPECT_EQ(drive.Read("WISHFILE.DAT"), EntriesFile(7)) << "the graph writes no file";
}

TEST_F(CollectionGraphTest, Layout) {
  Show({0, 0, 0, 0});
  const Attribute white{kWhite, kBlue, false};
  const Attribute green{kGreen, kBlue, false};
  EXPECT_EQ(h.Text(13, 2, 46), "Graphical Representation of Entire Platterwick");
  EXPECT_EQ(h.At(13, 2).attr, white);
  EXPECT_EQ(h.Text(28, 4, 21), "Monday, March 2, 2026");
  EXPECT_EQ(h.At(28, 4).attr, white);
  EXPECT_EQ(h.Text(31, 5, 20), "<Enter> to Continue.");
  EXPECT_EQ(h.At(31, 5).attr, (Attribute{kMagenta, kBlue, true}));
  const struct {
    int row;
    std::string label;
  } rows[] = {{8, "                "},  {9, " Compact Discs  "},  {10, "                "},
              {11, " Cassette Tapes "}, {12, "                "}, {13, " Albums         "},
              {14, "                "}, {15, " 8-Track Tapes  "}, {16, "                "}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.row);
    EXPECT_EQ(h.Text(1, r.row, 16), r.label);
    EXPECT_EQ(h.At(2, r.row).attr, green);
    EXPECT_EQ(h.At(17, r.row).ch, r.row == 16 ? kBoxBottomLeft : kBoxVertical);
    EXPECT_EQ(h.At(17, r.row).attr, green);
  }
  // The line runs five columns past the end of the longest bar, which covers columns 18 to 67.
  for (int x = 18; x <= 72; ++x) EXPECT_EQ(h.At(x, 16).ch, kBoxHorizontal);
  EXPECT_EQ(h.At(73, 16).ch, ' ');
  // 17 + 54 + 9 columns make up the full row of 80. The label 50 starts in column 22, where a bar
  // of five cells ends.
  EXPECT_EQ(h.Text(1, 17, 80), std::string(17, ' ') +
                                   "----50---100--150--200--250--300--350--400--450--500--" +
                                   std::string(9, ' '));
  EXPECT_EQ(h.At(22, 17).attr, green);
  EXPECT_EQ(h.Text(31, 18, 25), " Total Number of Entries ");
  EXPECT_EQ(h.At(32, 18).attr, (Attribute{kRed, kBlue, false}));
  EXPECT_EQ(h.Text(1, 24, 80), std::string(18, ' ') +
                                   std::string(44, static_cast<char>(kBoxHorizontal)) +
                                   std::string(18, ' '));
  EXPECT_EQ(h.At(19, 24).attr.fg, kYellow);
  // The grand total ends the drawing without a line end: nothing scrolled.
  EXPECT_EQ(h.console.CursorRow(), 25);
  // The total line starts in column 23 and has 39 characters when the sum is one digit, so it
  // fills columns 23 to 61.
  EXPECT_EQ(h.console.CursorColumn(), 62);
  // A scroll would have lifted the title from row 2 into this row.
  EXPECT_EQ(h.Row(1), std::string(80, ' '));
}

TEST_F(CollectionGraphTest, AxisLabelsStandOverTheLastCellOfTheirBar) {
  for (int count = 50; count <= 500; count += 50) {
    SCOPED_TRACE("count " + std::to_string(count));
    HeadlessConsole& fresh = h.Fresh();
    drive.Write("CDDATA.DAT", EntriesFile(count));
    fresh.Press(kEnter);
    CollectionGraph(cat);
    // Starting on the axis column makes this the column of the bar's final cell: 100 entries give
    // ten cells in columns 18 to 27, and the first digit of the label must stand in column 27.
    int last = 17;
    while (fresh.At(last + 1, 9).ch == kDarkShade) ++last;
    const std::string label = std::to_string(count);
    EXPECT_EQ(fresh.Text(last, 17, static_cast<int>(label.size())), label);
  }
}

TEST_F(CollectionGraphTest, AboveFiveHundredAllowedTheBarsScaleToTheLargestCollection) {
  // Past 500 the largest collection fills the 50 cells and the others follow in proportion: with
  // 1244 at the top, 622 gives 25, and a count of 1 still gets its one cell. The axis marks are
  // tenths of the largest, rounded: 124.4 shows as 124, 248.8 as 249. A mark of five digits is cut
  // to thousands, 11196 to 11k, which fits the five columns between labels.
  struct Case {
    int max_entries;
    std::array<int, 4> counts;
    std::array<int, 4> cells;
    std::string axis;  // row 17 from column 18
  } cases[] = {
      // At the default a bar stops at 500, however many the file holds.
      {500,
       {1244, 622, 0, 1},
       {50, 50, 0, 1},
       "----50---100--150--200--250--300--350--400--450--500--"},
      // More allowed, but none past 500: the same graph.
      {5000,
       {250, 499, 0, 3},
       {25, 50, 0, 1},
       "----50---100--150--200--250--300--350--400--450--500--"},
      {5000,
       {1244, 622, 0, 1},
       {50, 25, 0, 1},
       "----124--249--373--498--622--746--871--995--1120-1244-"},
      {100000,
       {9, 12440, 6220, 250},
       {1, 50, 25, 1},
       "----1244-2488-3732-4976-6220-7464-8708-9952-11k--12k--"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("PWK_MAX_ENTRIES " + std::to_string(c.max_entries) + ", CDs " +
                 std::to_string(c.counts[0]));
    // The limit is a setting handed over when a catalogue is built, so each case builds its own,
    // on its own console but over the fixture's drive.
    HeadlessConsole fresh;
    FixedClock clock(testing::kTestDay);
    Catalogue scaled(fresh.console, clock,
                     host::Settings{.drives = drive.Drives(), .max_entries = c.max_entries});
    for (int i = 0; i < 4; ++i) drive.Write(kFiles[i], EntriesFile(c.counts[i]));
    fresh.Press(kEnter);
    CollectionGraph(scaled);
    for (int i = 0; i < 4; ++i) {
      int cells = 0;
      while (fresh.At(18 + cells, 9 + 2 * i).ch == kDarkShade) ++cells;
      EXPECT_EQ(cells, c.cells[i]) << "bar " << i;
    }
    EXPECT_EQ(fresh.Text(18, 17, 55), c.axis + " ");
    // Five columns are enough for 12440. The subtraction is unsigned, so a count of six digits in
    // the table would wrap round.
    EXPECT_EQ(fresh.Text(23, 20, 37),
              "Total number of Compact Discs : " + std::to_string(c.counts[0]) +
                  std::string(5 - std::to_string(c.counts[0]).size(), ' '));
  }
}

TEST_F(CollectionGraphTest, CountsByTheReadingRulesWithoutLoadingTheStore) {
  // A and T make one entry, and B counts as a second one although its title is missing.
  drive.Write("CDDATA.DAT", "A\rT\rB");  // 13 alone; no title
  // The literal is split after \x1a because a C right behind it would be taken as one more
  // hexadecimal digit.
  drive.Write("CTDATA.DAT",
              "A\r\nT\r\nB\x1a"
              "C\r\nU\r\n");                                           // 26 ends the data
  // The end of the long line is dropped, not read as a line of its own. The empty line counts as
  // an artist without a title, which makes 2.
  drive.Write("ALDATA.DAT", std::string(100, 'L') + "\r\nT\r\n\r\n");  // cut, then an empty line
  drive.Write("ETDATA.DAT", "ABBA\nWATERLOO\nQUEEN\n");                // 10 alone: one line
  drive.Write("WISHFILE.DAT", EntriesFile(3));
  const MediaType& wishes = MediaByLetter('W');
  ASSERT_EQ(LoadCollection(cat, wishes, StoreClearing::kEmpty), 3);
  const size_t held = cat.store.BytesHeld();
  // Several visits would show counts carried over from one to the next: the total must still be 7,
  // not 21.
  for (int visit = 1; visit <= 3; ++visit) {
    h.Press(kEnter);
    CollectionGraph(cat);
  }
  EXPECT_EQ(h.Text(23, 20, 33), "Total number of Compact Discs : 2");
  EXPECT_EQ(h.Text(23, 21, 33), "Total number of Cassette Tapes: 2");
  EXPECT_EQ(h.Text(23, 22, 33), "Total number of Albums        : 2");
  EXPECT_EQ(h.Text(23, 23, 33), "Total number of 8-Track Tapes : 1");
  EXPECT_EQ(h.Text(23, 25, 39), "Total CDs,Cassettes,Albums,8-Tracks = 7");
  // The store keeps what was loaded into it.
  EXPECT_EQ(cat.store.BytesHeld(), held);
  EXPECT_EQ(cat.store.Title(3), "TITLE 3");
}

TEST_F(CollectionGraphTest, OnlyEnterLeaves) {
  // Just the z may remain: more keys left mean an earlier key ended the graph, none means it read
  // on past Enter.
  h.Press(kEsc).Press('0').Press('x').PressExtended(kScanDown).Press(kEnter).Press('z');
  CollectionGraph(cat);
  ASSERT_EQ(h.keys.keys.size(), 1u) << "the graph left before Enter";
}

TEST_F(CollectionGraphTest, MissingFileStopsOverTheMainMenu) {
  std::remove(drive.Data("ALDATA.DAT").c_str());
  h.Press('g');
  // The missing file is met before the graph replaces the screen, so the message appears with the
  // menu still standing.
  EXPECT_EQ(testing::StopOf(h.console, [&] { MainMenu(cat); }).exit_code, kErrFileNotFound);
  EXPECT_EQ(h.Text(1, 23, 21), "Runtime error 002 at ");
  EXPECT_EQ(h.Text(36, 6, 9), "MAIN MENU");
}

}  // namespace
}  // namespace pwk
