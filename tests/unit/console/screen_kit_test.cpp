// The screen kit: frames, painted blocks, hot-letter items, date lines, the Enter wait.
#include "console/screen_kit.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "console/console.hpp"
#include "console/dos_keys.hpp"
#include "tests/support/headless.hpp"

namespace pwk {
namespace {

using testing::HeadlessConsole;

// The cells of a frame over (x1, y1)-(x2+1, y2+1).
std::set<std::pair<int, int>> FrameCells(int x1, int y1, int x2, int y2) {
  // A set is used because both loops insert the four corners, and the duplicates must collapse.
  // For (15, 6, 66, 19) the loops cover columns 15 to 67 and rows 6 to 20.
  std::set<std::pair<int, int>> cells;
  for (int x = x1; x <= x2 + 1; ++x) {
    cells.insert({x, y1});
    cells.insert({x, y2 + 1});
  }
  for (int y = y1; y <= y2 + 1; ++y) {
    cells.insert({x1, y});
    cells.insert({x2 + 1, y});
  }
  return cells;
}

TEST(DrawFrame, CoversOneColumnAndOneRowMoreThanItsArguments) {
  struct Case {
    int x1, y1, x2, y2;
  } cases[] = {{15, 6, 66, 19}, {1, 1, 79, 2}, {2, 7, 78, 12}, {17, 7, 64, 20}, {2, 2, 38, 23}};
  for (const Case& c : cases) {
    HeadlessConsole h;
    h.console.SetForeground(kWhite);
    h.console.SetBackground(kCyan);
    DrawFrame(h.console, c.x1, c.y1, c.x2, c.y2);
    const auto frame = FrameCells(c.x1, c.y1, c.x2, c.y2);
    const int right = c.x2 + 1, bottom = c.y2 + 1;
    // The whole screen is scanned, not just the border, so a stray character inside or outside the
    // frame is caught. ASSERT stops at the first wrong cell instead of reporting up to 2000 of
    // them.
    for (int y = 1; y <= kScreenRows; ++y) {
      for (int x = 1; x <= kScreenColumns; ++x) {
        const Cell& cell = h.At(x, y);
        if (!frame.count({x, y})) {
          ASSERT_EQ(cell, Cell{}) << "outside the frame at " << x << "," << y;
          continue;
        }
        // Later lines override earlier ones: vertical is the default, the top and bottom rows
        // replace it, and the corners come last because they also lie on those rows.
        uint8_t expected = kBoxVertical;
        if (y == c.y1 || y == bottom) expected = kBoxHorizontal;
        if (x == c.x1 && y == c.y1) expected = kBoxTopLeft;
        if (x == right && y == c.y1) expected = kBoxTopRight;
        if (x == c.x1 && y == bottom) expected = kBoxBottomLeft;
        if (x == right && y == bottom) expected = kBoxBottomRight;
        ASSERT_EQ(cell.ch, expected) << x << "," << y;
        ASSERT_EQ(cell.attr, (Attribute{kWhite, kCyan, false})) << x << "," << y;
      }
    }
  }
}

// The corners are written out as numbers here, so a mistake in the x2 + 1 and y2 + 1 arithmetic
// shared with the test above would still show.
TEST(DrawFrame, MainMenuBoxCorners) {
  HeadlessConsole h;
  DrawFrame(h.console, 15, 6, 66, 19);
  EXPECT_EQ(h.At(15, 6).ch, kBoxTopLeft);
  EXPECT_EQ(h.At(67, 6).ch, kBoxTopRight);
  EXPECT_EQ(h.At(15, 20).ch, kBoxBottomLeft);
  EXPECT_EQ(h.At(67, 20).ch, kBoxBottomRight);
}

TEST(DrawFrame, DegenerateArguments) {
  HeadlessConsole h;
  // x2 = x1: no horizontal lines, the corners side by side.
  DrawFrame(h.console, 10, 5, 10, 6);
  EXPECT_EQ(h.Text(10, 5, 2), "\xC9\xBB");
  EXPECT_EQ(h.Text(10, 6, 2), "\xBA\xBA");
  EXPECT_EQ(h.Text(10, 7, 2), "\xC8\xBC");
  // y2 < y1: no vertical rows; the bottom edge is drawn over the top one.
  DrawFrame(h.console, 30, 5, 33, 4);
  // The bottom edge belongs on row y2 + 1, which is 5 here, the same as the top row. The bottom
  // corners are what remain, so the edges must be drawn top first.
  EXPECT_EQ(h.Text(30, 5, 5), "\xC8\xCD\xCD\xCD\xBC");
  EXPECT_EQ(h.Text(30, 6, 5), "     ");
}

TEST(DrawFrame, TakesTheCurrentAttributeAlsoOutsideAPaintedBlock) {
  HeadlessConsole h;
  h.console.SetForeground(kYellow);
  // PaintBlock leaves magenta as the current background, and DrawFrame picks it up from there.
  // Painting after the frame would wipe the part of the border inside the block.
  PaintBlock(h.console, 2, 7, 78, 12, kMagenta);
  DrawFrame(h.console, 2, 7, 78, 12);
  // Column 79 and row 13 lie outside the painted block but take the frame's colours.
  EXPECT_EQ(h.At(79, 7), (Cell{kBoxTopRight, {kYellow, kMagenta, false}}));
  EXPECT_EQ(h.At(40, 13), (Cell{kBoxHorizontal, {kYellow, kMagenta, false}}));
  EXPECT_EQ(h.At(80, 7), Cell{});
}

TEST(PaintBlock, ClearsTheRectangleInTheBackgroundKeepingTheForeground) {
  HeadlessConsole h;
  h.console.SetForeground(kWhite);
  h.console.SetBackground(kBlue);
  // Filling the screen with blue first makes any paint beyond the rectangle visible in the
  // neighbouring cells.
  h.console.ClearViewport();
  PaintBlock(h.console, 16, 6, 66, 20, kCyan);
  EXPECT_EQ(h.At(16, 6), (Cell{' ', {kWhite, kCyan, false}}));
  EXPECT_EQ(h.At(66, 20), (Cell{' ', {kWhite, kCyan, false}}));
  EXPECT_EQ(h.At(15, 6).attr.bg, kBlue);
  EXPECT_EQ(h.At(67, 20).attr.bg, kBlue);
  EXPECT_EQ(h.At(16, 21).attr.bg, kBlue);
  // The full viewport is back afterwards and the cursor is at its top left corner, but the
  // background stays cyan. A caller that wants the old colour or position must set it again.
  EXPECT_EQ(h.console.Viewport(), (Rect{1, 1, 80, 25}));
  EXPECT_EQ(h.console.CursorColumn(), 1);
  EXPECT_EQ(h.console.CursorRow(), 1);
  EXPECT_EQ(h.console.CurrentAttribute(), (Attribute{kWhite, kCyan, false}));
}

TEST(PaintBlock, AnInvalidRectangleClearsTheWholeViewport) {
  HeadlessConsole h;
  // Column 0 is out of range, so the viewport stays as it was and the clear still runs, over the
  // full screen. A wrong coordinate therefore erases everything, not nothing.
  PaintBlock(h.console, 0, 1, 80, 3, kRed);
  EXPECT_EQ(h.At(1, 1).attr.bg, kRed);
  EXPECT_EQ(h.At(80, 25).attr.bg, kRed);
}

TEST(HotkeyItem, RestThenRedLetterAtItsColumnThenWhite) {
  HeadlessConsole h;
  h.console.SetForeground(kWhite);
  h.console.SetBackground(kCyan);
  h.console.MoveTo(24, 8);
  // The text holds a gap for the letter: "Compact" fills columns 24 to 30, column 31 is the real
  // blank, and column 32 is the second blank that D overwrites.
  HotkeyItem(h.console, 8, 32, 'D', "Compact  isc Collection");
  EXPECT_EQ(h.Text(24, 8, 23), "Compact Disc Collection");
  EXPECT_EQ(h.At(32, 8), (Cell{'D', {kRed, kCyan, false}}));
  EXPECT_EQ(h.At(30, 8), (Cell{'t', {kWhite, kCyan, false}}));
  EXPECT_EQ(h.At(33, 8), (Cell{'i', {kWhite, kCyan, false}}));
  EXPECT_EQ(h.console.CurrentAttribute(), (Attribute{kWhite, kCyan, false}));
  // The cursor ends just after the letter, not after the text, so whatever follows must move it
  // first.
  EXPECT_EQ(h.console.CursorColumn(), 33);
  EXPECT_EQ(h.console.CursorRow(), 8);
}

TEST(HotkeyItem, LetterInFrontOfTheRest) {
  HeadlessConsole h;
  h.console.SetBackground(kCyan);
  // The rest starts at column 25 and the letter goes in at 24 afterwards. No foreground is set, so
  // the rest shows the console's default light grey.
  h.console.MoveTo(25, 18);
  HotkeyItem(h.console, 18, 24, 'W', {"ish List ", "(CDs,Albums...you want to get)"});
  EXPECT_EQ(h.Text(24, 18, 40), "Wish List (CDs,Albums...you want to get)");
  EXPECT_EQ(h.At(24, 18).attr.fg, kRed);
  EXPECT_EQ(h.At(25, 18).attr.fg, kLightGrey);  // the rest is in the colour set before
}

TEST(DateLine, OnTheConsoleWithoutBlanksOrLineEnd) {
  struct Case {
    // The last field is the weekday, counted from 0 for Sunday to 6 for Saturday.
    Date date;
    std::string expected;
  } cases[] = {
      {{2026, 3, 2, 1}, "Monday, March 2, 2026"},
      {{1999, 12, 31, 5}, "Friday, December 31, 1999"},
      {{2024, 9, 18, 3}, "Wednesday, September 18, 2024"},
      {{2025, 6, 1, 0}, "Sunday, June 1, 2025"},
  };
  for (const Case& c : cases) {
    HeadlessConsole h;
    h.console.SetForeground(kWhite);
    h.console.SetBackground(kBlack);
    h.console.MoveTo(7, 25);
    DateLine(h.console, c.date);
    const int length = static_cast<int>(c.expected.size());
    EXPECT_EQ(h.Text(7, 25, length + 1), c.expected + " ");
    // The blank cell checked above cannot reveal a trailing blank, but the cursor can: "Monday,
    // March 2, 2026" has 21 characters, so it must stop at column 28.
    EXPECT_EQ(h.console.CursorColumn(), 7 + length);
    // Row 25 is the last one, where a line end would scroll the whole screen up.
    EXPECT_EQ(h.console.CursorRow(), 25);
    EXPECT_EQ(h.At(7, 25).attr, (Attribute{kWhite, kBlack, false}));
  }
}

TEST(DateLine, DaysGetTheirWeekdays) {
  EXPECT_EQ(DateOf(2026, 3, 2), (Date{2026, 3, 2, 1}));
  EXPECT_EQ(DateOf(1999, 12, 31), (Date{1999, 12, 31, 5}));
  EXPECT_EQ(DateOf(2028, 2, 29), (Date{2028, 2, 29, 2}));
  EXPECT_EQ(DateOf(2027, 1, 3), (Date{2027, 1, 3, 0}));
}

// The padding depends on the weekday's length alone: Monday has 6 letters and gets 14 blanks,
// Wednesday has 9 and gets 11. The commas therefore line up whatever the date.
TEST(DateLine, OnThePrinterTheWeekdayIsRightAlignedInTwenty) {
  struct Case {
    Date date;
    std::string expected;
  } cases[] = {
      {{2026, 3, 2, 1}, std::string(14, ' ') + "Monday, March 2, 2026"},
      {{2024, 9, 18, 3}, std::string(11, ' ') + "Wednesday, September 18, 2024"},
      {{2025, 5, 10, 6}, std::string(12, ' ') + "Saturday, May 10, 2025"},
  };
  for (const Case& c : cases) EXPECT_EQ(DateLineForPrinter(c.date), c.expected);
}

TEST(AwaitEnter, IgnoresEveryOtherKeyWithoutEcho) {
  HeadlessConsole h;
  h.console.MoveTo(51, 22);
  // The line feed is included because only Enter may end the wait, and the extended key because
  // both its 0 and its scan code must be skipped.
  h.Type("a ").Press(kEsc).PressExtended(kScanDown).Press(kLineFeed).Press(kEnter).Type("z");
  AwaitEnter(h.console);
  EXPECT_EQ(h.Row(22), std::string(80, ' '));
  EXPECT_EQ(h.console.CursorColumn(), 51);
  ASSERT_EQ(h.keys.keys.size(), 1u);  // the key after Enter is left for the next screen
  EXPECT_EQ(h.keys.keys.front().ch, 'z');
}

}  // namespace
}  // namespace pwk
