// The console model: the behaviours that decide what every screen looks like.
#include "console/console.hpp"

#include <gtest/gtest.h>

#include <string>

#include "base/program_stop.hpp"
#include "tests/support/headless.hpp"

namespace pwk {
namespace {

using testing::HeadlessConsole;

// Every cell of the screen, to tell what an operation changed.
std::string Snapshot(const HeadlessConsole& h) {
  // The result holds two bytes per cell, row after row: the character, then its attribute.
  // ScrollingStaysInsideTheViewport computes offsets from this layout, so the two must change
  // together.
  std::string all;
  for (int row = 1; row <= kScreenRows; ++row)
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell& cell = h.At(column, row);
      all += static_cast<char>(cell.ch);
      // Colour, background and blink share one byte without overlapping as long as fg is at most
      // 15 and bg at most 7: fg 14 on bg 5 with blink gives 14 + 80 + 128 = 222.
      all += static_cast<char>(cell.attr.fg | (cell.attr.bg << 4) | (cell.attr.blink ? 0x80 : 0));
    }
  return all;
}

// Fills the screen with a pattern of letters, one letter per row (A on row 1).
void FillRows(HeadlessConsole& h) {
  // MoveTo counts from the viewport's corner, so this has to run while the viewport is still the
  // whole screen.
  for (int row = 1; row <= kScreenRows; ++row) {
    h.console.MoveTo(1, row);
    // The last row gets one letter less: writing the cell at 80,25 would scroll the screen and
    // lose the row of A's. That cell therefore stays as it was.
    std::string line(row == kScreenRows ? kScreenColumns - 1 : kScreenColumns,
                     static_cast<char>('A' + row - 1));
    h.console.PutText(line);
  }
}

TEST(ConsoleViewport, InvalidViewportChangesNothing) {
  HeadlessConsole h;
  h.console.MoveTo(10, 5);
  // A left column of 0 is refused. An accepted viewport would have moved the cursor to its corner,
  // so the cursor still in column 10 shows that the call did nothing.
  h.console.SetViewport(0, 1, 80, 3);
  EXPECT_EQ(h.console.Viewport(), (Rect{1, 1, 80, 25}));
  EXPECT_EQ(h.console.CursorColumn(), 10);
  h.console.SetBackground(kBlue);
  // Clearing reaches the far corner, so the full screen is in force for output too and not just in
  // what Viewport returns.
  h.console.ClearViewport();
  EXPECT_EQ(h.At(80, 25).attr.bg, kBlue);
}

TEST(ConsoleViewport, EveryBrokenConditionIsIgnored) {
  // In order: left edge 0, top edge 0, right before left, bottom before top, right past 80, bottom
  // past 25, and a single column wholly off the screen.
  const Rect broken[] = {{0, 1, 80, 3},  {1, 0, 80, 25}, {5, 1, 4, 25}, {1, 5, 80, 4},
                         {1, 1, 81, 25}, {1, 1, 80, 26}, {81, 1, 81, 1}};
  for (const Rect& r : broken) {
    HeadlessConsole h;
    h.console.SetViewport(5, 11, 75, 12);
    // Column 3, row 2 of a viewport starting at 5,11 is screen cell 7,12. Being away from the
    // corner, it shows whether a refused call moved the cursor.
    h.console.MoveTo(3, 2);
    h.console.SetViewport(r.x1, r.y1, r.x2, r.y2);
    EXPECT_EQ(h.console.Viewport(), (Rect{5, 11, 75, 12}))
        << r.x1 << "," << r.y1 << "," << r.x2 << "," << r.y2;
    EXPECT_EQ(h.console.CursorColumn(), 7);
    EXPECT_EQ(h.console.CursorRow(), 12);
  }
}

TEST(ConsoleViewport, AcceptedViewportPutsCursorTopLeftAndMovesAreRelative) {
  HeadlessConsole h;
  h.console.SetViewport(16, 6, 66, 20);
  EXPECT_EQ(h.console.CursorColumn(), 16);
  EXPECT_EQ(h.console.CursorRow(), 6);
  // Position 1,1 is the corner itself, so column 3 is 16 + 3 - 1 = 18 and row 2 is 6 + 2 - 1 = 7.
  h.console.MoveTo(3, 2);
  EXPECT_EQ(h.console.CursorColumn(), 18);
  EXPECT_EQ(h.console.CursorRow(), 7);
  h.console.MoveTo(1, 1);
  EXPECT_EQ(h.console.CursorColumn(), 16);
  EXPECT_EQ(h.console.CursorRow(), 6);
  // A single cell is a valid viewport.
  h.console.SetViewport(80, 25, 80, 25);
  EXPECT_EQ(h.console.Viewport(), (Rect{80, 25, 80, 25}));
}

TEST(ConsoleViewport, ClearFillsOnlyTheViewportInTheCurrentAttribute) {
  HeadlessConsole h;
  // The rows are lettered first, in the default colours, so that the cells next to the cleared
  // area can be recognised: F, G, L and M are rows 6, 7, 12 and 13.
  FillRows(h);
  h.console.SetForeground(kYellow);
  h.console.SetBackground(kMagenta);
  h.console.SetViewport(2, 7, 78, 12);
  // Moves the cursor off the corner, so that its return there is the work of ClearViewport and not
  // of SetViewport.
  h.console.MoveTo(5, 3);
  h.console.ClearViewport();
  EXPECT_EQ(h.console.CursorColumn(), 2);
  EXPECT_EQ(h.console.CursorRow(), 7);
  EXPECT_EQ(h.At(2, 7), (Cell{' ', {kYellow, kMagenta, false}}));
  EXPECT_EQ(h.At(78, 12), (Cell{' ', {kYellow, kMagenta, false}}));
  EXPECT_EQ(h.At(1, 7).ch, 'G');
  EXPECT_EQ(h.At(79, 12).ch, 'L');
  EXPECT_EQ(h.At(2, 6).ch, 'F');
  EXPECT_EQ(h.At(2, 13).ch, 'M');
}

// The limits are those of the viewport and not of the screen: 16 to 66 is 51 columns and 6 to 20
// is 15 rows, so column 52 and row 16 are the first ones refused.
TEST(ConsoleMoveTo, OutsideTheViewportIsIgnored) {
  struct Case {
    Rect view;
    int column, row;
  } cases[] = {
      {{1, 1, 79, 25}, 80, 5},  {{1, 1, 80, 25}, 0, 5},  {{1, 1, 80, 25}, 5, 0},
      {{1, 1, 80, 25}, 81, 1},  {{1, 1, 80, 25}, 1, 26}, {{16, 6, 66, 20}, 52, 1},
      {{16, 6, 66, 20}, 1, 16}, {{5, 11, 75, 12}, 1, 3},
  };
  for (const Case& c : cases) {
    HeadlessConsole h;
    h.console.SetViewport(c.view.x1, c.view.y1, c.view.x2, c.view.y2);
    // A valid move first: had the second one been clamped to an edge or sent to the corner, the
    // cursor would not still be at offset 1,1.
    h.console.MoveTo(2, 2);
    h.console.MoveTo(c.column, c.row);
    EXPECT_EQ(h.console.CursorColumn(), c.view.x1 + 1) << c.column << "," << c.row;
    EXPECT_EQ(h.console.CursorRow(), c.view.y1 + 1) << c.column << "," << c.row;
  }
}

// Coordinates are bytes: a value counts by its low eight bits, as the colours do.
TEST(ConsoleMoveTo, CoordinatesCountByTheirLowEightBits) {
  struct Case {
    const char* what;
    void (*act)(Console&);
    // view, column and row are what is expected after the call, in screen coordinates. An accepted
    // SetViewport puts the cursor on its corner; an ignored call leaves it at 2,2.
    Rect view;
    int column, row;
  } cases[] = {
      {"MoveTo(261, 3) is MoveTo(5, 3)",
       [](Console& c) { c.MoveTo(256 + 5, 3); },
       {1, 1, 80, 25},
       5,
       3},
      {"MoveTo(4, 258) is MoveTo(4, 2)",
       [](Console& c) { c.MoveTo(4, 256 + 2); },
       {1, 1, 80, 25},
       4,
       2},
      {"MoveTo(256, 3) is MoveTo(0, 3): ignored",
       [](Console& c) { c.MoveTo(256, 3); },
       {1, 1, 80, 25},
       2,
       2},
      {"MoveTo(-1, 3) is MoveTo(255, 3): ignored",
       [](Console& c) { c.MoveTo(-1, 3); },
       {1, 1, 80, 25},
       2,
       2},
      {"SetViewport(257, 2, 336, 24) is SetViewport(1, 2, 80, 24)",
       [](Console& c) { c.SetViewport(257, 2, 256 + 80, 24); },
       {1, 2, 80, 24},
       1,
       2},
      {"SetViewport(256, 1, 80, 3) is SetViewport(0, 1, 80, 3): ignored",
       [](Console& c) { c.SetViewport(256, 1, 80, 3); },
       {1, 1, 80, 25},
       2,
       2},
  };
  for (const Case& c : cases) {
    HeadlessConsole h;
    h.console.MoveTo(2, 2);
    c.act(h.console);
    EXPECT_EQ(h.console.Viewport(), c.view) << c.what;
    EXPECT_EQ(h.console.CursorColumn(), c.column) << c.what;
    EXPECT_EQ(h.console.CursorRow(), c.row) << c.what;
  }
}

// The colour is the value's low four bits, and blink depends on the value being 16 or more, not on
// one bit: 200 is 12 * 16 + 8 and blinks in colour 8 although its bit for 16 is clear. The
// background set before stays as it is.
TEST(ConsoleColours, ForegroundOfSixteenAndMoreBlinks) {
  struct Case {
    int value, fg;
    bool blink;
  } cases[] = {{0, 0, false},  {7, 7, false},  {15, 15, false}, {16, 0, true},
               {20, 4, true},  {21, 5, true},  {29, 13, true},  {30, 14, true},
               {31, 15, true}, {200, 8, true}, {255, 15, true}};
  for (const Case& c : cases) {
    HeadlessConsole h;
    h.console.SetBackground(kCyan);
    h.console.SetForeground(c.value);
    h.console.PutText("X");
    EXPECT_EQ(h.At(1, 1).attr, (Attribute{static_cast<uint8_t>(c.fg), kCyan, c.blink}))
        << "SetForeground(" << c.value << ")";
  }
}

// The attribute is stored with each cell when it is written, so A goes on blinking after the
// colour has changed for B.
TEST(ConsoleColours, ForegroundBelowSixteenTurnsBlinkOff) {
  HeadlessConsole h;
  h.console.SetForeground(kBlinkWhite);
  h.console.PutText("A");
  h.console.SetForeground(kWhite);
  h.console.PutText("B");
  EXPECT_TRUE(h.At(1, 1).attr.blink);
  EXPECT_EQ(h.At(2, 1).attr, (Attribute{kWhite, kBlack, false}));
}

TEST(ConsoleColours, BackgroundIsTheValueAndSeven) {
  // Only the low three bits count, as in 9 = 8 + 1, which gives 1; a high value does not switch
  // blink on. The blinking foreground set before must come through unchanged.
  const std::pair<int, int> cases[] = {{0, 0}, {4, 4}, {7, 7}, {9, 1}, {15, 7}, {255, 7}};
  for (auto [value, bg] : cases) {
    HeadlessConsole h;
    h.console.SetForeground(kBlinkYellow);
    h.console.SetBackground(value);
    h.console.PutText("X");
    EXPECT_EQ(h.At(1, 1).attr, (Attribute{kYellow, static_cast<uint8_t>(bg), true}))
        << "SetBackground(" << value << ")";
  }
}

TEST(ConsolePutText, WritesInTheCurrentAttributeAndWrapsAtTheViewportEdge) {
  HeadlessConsole h;
  h.console.SetForeground(kWhite);
  h.console.SetBackground(kBlue);
  // Five columns wide: ABCDE fills the first row, FG starts the second.
  h.console.SetViewport(10, 3, 14, 6);
  h.console.PutText("ABCDEFG");
  EXPECT_EQ(h.Text(10, 3, 5), "ABCDE");
  EXPECT_EQ(h.Text(10, 4, 2), "FG");
  EXPECT_EQ(h.At(15, 3).ch, ' ');  // nothing past the viewport's right column
  // The cell after G was not written, so it still has the default colours; wrapping does not paint
  // the rest of the row.
  EXPECT_EQ(h.At(12, 4).attr, (Attribute{kLightGrey, kBlack, false}));
  EXPECT_EQ(h.At(11, 4).attr, (Attribute{kWhite, kBlue, false}));
  EXPECT_EQ(h.console.CursorColumn(), 12);
  EXPECT_EQ(h.console.CursorRow(), 4);
  // Filling the row exactly puts the cursor on the next row's first column at once.
  h.console.PutText("HIJ");
  EXPECT_EQ(h.console.CursorColumn(), 10);
  EXPECT_EQ(h.console.CursorRow(), 5);
}

TEST(ConsolePutText, BottomRightCellOfTheScreenScrollsTheWholeScreen) {
  HeadlessConsole h;
  FillRows(h);
  h.console.SetBackground(kRed);
  // FillRows left this one cell unwritten, so a single character is enough to set off the scroll.
  h.console.MoveTo(80, 25);
  h.console.PutChar('Z');
  EXPECT_EQ(h.Row(1), std::string(80, 'B'));
  // The former bottom row, 79 Y's and the Z, has moved up by one. The cursor stays on row 25, now
  // in column 1.
  EXPECT_EQ(h.Text(1, 24, 80), std::string(79, 'Y') + "Z");
  EXPECT_EQ(h.Row(25), std::string(80, ' '));
  EXPECT_EQ(h.At(1, 25).attr.bg, kRed);  // the new row is blank in the current attribute
  EXPECT_EQ(h.console.CursorColumn(), 1);
  EXPECT_EQ(h.console.CursorRow(), 25);
}

TEST(ConsolePutText, ScrollingStaysInsideTheViewport) {
  HeadlessConsole h;
  FillRows(h);
  std::string before = Snapshot(h);
  h.console.SetViewport(5, 11, 75, 12);
  // Row 2 is the viewport's last, so the line end below has to scroll instead of moving down.
  h.console.MoveTo(1, 2);
  h.console.PutLine();
  // Columns 5 to 75 are 71 cells. The L's of row 12 move up over the K's of row 11, and row 12 is
  // left blank.
  EXPECT_EQ(h.Text(5, 11, 71), std::string(71, 'L'));
  EXPECT_EQ(h.Text(5, 12, 71), std::string(71, ' '));
  EXPECT_EQ(h.Text(1, 11, 4), "KKKK");
  EXPECT_EQ(h.Text(76, 12, 5), "LLLLL");
  EXPECT_EQ(h.Row(10), std::string(80, 'J'));
  EXPECT_EQ(h.Row(13), std::string(80, 'M'));
  EXPECT_EQ(h.console.CursorColumn(), 5);
  EXPECT_EQ(h.console.CursorRow(), 12);
  // Everything outside rows 11-12, columns 5-75 is as it was.
  std::string after = Snapshot(h);
  for (int row = 1; row <= kScreenRows; ++row)
    for (int column = 1; column <= kScreenColumns; ++column) {
      if (row >= 11 && row <= 12 && column >= 5 && column <= 75) continue;
      // Offset of a cell in Snapshot, two bytes each with both coordinates counted from 1: column
      // 5, row 11 is at 2 * (10 * 80 + 4) = 1608.
      size_t at = 2 * ((row - 1) * kScreenColumns + column - 1);
      ASSERT_EQ(after.substr(at, 2), before.substr(at, 2)) << column << "," << row;
    }
}

TEST(ConsolePutText, PutLineMovesToTheNextRowsLeftColumn) {
  HeadlessConsole h;
  h.console.SetViewport(16, 6, 66, 20);
  // This is screen cell 25,8, so the line end goes to row 9 and back to column 16, the viewport's
  // left edge and not the screen's.
  h.console.MoveTo(10, 3);
  h.console.PutLine();
  EXPECT_EQ(h.console.CursorColumn(), 16);
  EXPECT_EQ(h.console.CursorRow(), 9);
}

// The width is a minimum: shorter output gets blanks in front, and output longer than its field is
// written in full, as 12345 in a field of 2. The sign counts towards the width, so -42 in 6 has
// three blanks.
TEST(ConsolePutText, FieldWidthsAlignRight) {
  struct Case {
    const char* what;
    void (*put)(Console&);
    std::string expected;
  } cases[] = {
      {"text 10 in 20", [](Console& c) { c.PutText("ABCDEFGHIJ", 20); },
       std::string(10, ' ') + "ABCDEFGHIJ"},
      {"text 10 in 5", [](Console& c) { c.PutText("ABCDEFGHIJ", 5); }, "ABCDEFGHIJ"},
      {"text 3 in 3", [](Console& c) { c.PutText("ABC", 3); }, "ABC"},
      {"empty text in 4", [](Console& c) { c.PutText("", 4); }, "    "},
      {"character in 3", [](Console& c) { c.PutChar('X', 3); }, "  X"},
      {"character in 0", [](Console& c) { c.PutChar('X'); }, "X"},
      {"negative integer in 6", [](Console& c) { c.PutInt(-42, 6); }, "   -42"},
      {"zero", [](Console& c) { c.PutInt(0); }, "0"},
      {"integer wider than its field", [](Console& c) { c.PutInt(12345, 2); }, "12345"},
      {"smallest 16-bit integer", [](Console& c) { c.PutInt(-32768); }, "-32768"},
      {"integer in 4", [](Console& c) { c.PutInt(7, 4); }, "   7"},
  };
  for (const Case& c : cases) {
    HeadlessConsole h;
    h.console.MoveTo(3, 4);
    c.put(h.console);
    // One cell more than expected is read, and it must be blank, so that anything written after
    // the value is noticed.
    EXPECT_EQ(h.Text(3, 4, static_cast<int>(c.expected.size()) + 1), c.expected + " ") << c.what;
    EXPECT_EQ(h.console.CursorColumn(), 3 + static_cast<int>(c.expected.size())) << c.what;
  }
}

TEST(ConsolePutText, ControlCharactersMoveTheCursor) {
  HeadlessConsole h;
  h.console.SetViewport(10, 5, 20, 6);
  h.console.PutText("AB");
  // The bell is passed on as a beep, and neither takes a cell nor moves the cursor.
  h.console.PutChar(kBell);
  EXPECT_EQ(h.events.beeps, 1);
  EXPECT_EQ(h.console.CursorColumn(), 12);
  EXPECT_EQ(h.At(12, 5).ch, ' ');

  h.console.PutChar(kBackspace);
  EXPECT_EQ(h.console.CursorColumn(), 11);
  EXPECT_EQ(h.At(11, 5).ch, 'B');  // moves only, erases nothing
  h.console.PutText("\b\b\b");     // never left of the viewport's left column
  EXPECT_EQ(h.console.CursorColumn(), 10);

  // In this viewport 4,1 is screen cell 13,5, away from both the left column and the bottom row,
  // so each control character shows its own effect.
  h.console.MoveTo(4, 1);
  h.console.PutChar(kLineFeed);  // down one row, same column
  EXPECT_EQ(h.console.CursorColumn(), 13);
  EXPECT_EQ(h.console.CursorRow(), 6);
  h.console.PutChar(kEnter);  // to the left column, same row
  EXPECT_EQ(h.console.CursorColumn(), 10);
  EXPECT_EQ(h.console.CursorRow(), 6);

  // Starts at 10,6 and leaves the cursor at 12,6. The line feed then scrolls XY up to row 5 and
  // keeps column 12.
  h.console.PutText("XY");
  h.console.PutChar(kLineFeed);  // on the bottom row: the viewport scrolls
  EXPECT_EQ(h.Text(10, 5, 2), "XY");
  EXPECT_EQ(h.Text(10, 6, 2), "  ");
  EXPECT_EQ(h.console.CursorColumn(), 12);
  EXPECT_EQ(h.console.CursorRow(), 6);
}

TEST(ConsolePutText, OtherControlCharactersAreWrittenAsCells) {
  HeadlessConsole h;
  // The codes 7, 8, 10 and 13 are absent because they act on the cursor or the bell. The braced
  // list keeps the leading 0 as a character, where a C string would be empty, and the casts are
  // needed because 201 and 255 do not fit a signed char.
  const std::string written = {0,
                               1,
                               2,
                               3,
                               4,
                               5,
                               6,
                               9,
                               11,
                               12,
                               14,
                               26,
                               27,
                               31,
                               static_cast<char>(127),
                               static_cast<char>(201),
                               static_cast<char>(255)};
  h.console.PutText(written);
  EXPECT_EQ(h.Text(1, 1, static_cast<int>(written.size())), written);
  EXPECT_EQ(h.console.CursorColumn(), 1 + static_cast<int>(written.size()));
  EXPECT_EQ(h.events.beeps, 0);
}

// One key press takes two GetKey calls. The console holds the scan code back after returning the
// 0, and the count of waits shows that the second call does not go to the key source.
TEST(ConsoleGetKey, ExtendedKeyArrivesAsZeroThenItsScanCode) {
  HeadlessConsole h;
  h.PressExtended(kScanDown).Press('x');
  EXPECT_EQ(h.console.GetKey(), 0);
  EXPECT_EQ(h.keys.waits, 1);
  EXPECT_EQ(h.console.GetKey(), kScanDown);
  EXPECT_EQ(h.keys.waits, 1);  // the scan code came without waiting for a key
  EXPECT_EQ(h.console.GetKey(), 'x');
  EXPECT_EQ(h.keys.waits, 2);
}

TEST(ConsoleGetKey, OrdinaryKeysAndTheBreakKeyEvent) {
  HeadlessConsole h;
  // An event with both members 0 stands for the break key and is returned as kCtrlBreakCode,
  // unlike the 0 that announces a scan code. Code 130 checks that values above 127 do not turn
  // negative.
  h.Press(kEsc).Press(130).keys.keys.push_back(KeyEvent{0, 0});
  EXPECT_EQ(h.console.GetKey(), kEsc);
  EXPECT_EQ(h.console.GetKey(), 130);
  EXPECT_EQ(h.console.GetKey(), kCtrlBreakCode);
}

TEST(ConsoleGetKey, NoEcho) {
  HeadlessConsole h;
  h.Type("ab");
  h.console.GetKey();
  // Both keys are read, since the second could show an echo of the first.
  h.console.GetKey();
  EXPECT_EQ(h.Text(1, 1, 2), "  ");
  EXPECT_EQ(h.console.CursorColumn(), 1);
}

// Ctrl-Break: noticed by the next write or key read, wherever it came in.
TEST(ConsoleBreak, NextWriteOrKeyReadEndsWithCaretCAnd255) {
  struct Case {
    const char* what;
    void (*act)(HeadlessConsole&);
  } cases[] = {
      {"PutText", [](HeadlessConsole& h) { h.console.PutText("ABC"); }},
      {"PutChar", [](HeadlessConsole& h) { h.console.PutChar('A'); }},
      {"PutLine", [](HeadlessConsole& h) { h.console.PutLine(); }},
      {"ClearViewport", [](HeadlessConsole& h) { h.console.ClearViewport(); }},
      {"GetKey", [](HeadlessConsole& h) { h.console.GetKey(); }},
      {"GetLine", [](HeadlessConsole& h) { h.console.GetLine(10); }},
  };
  for (const Case& c : cases) {
    HeadlessConsole h;
    // Typed before the break, so it must be discarded: otherwise the keys would still be waiting
    // after the stop.
    h.Type("typed ahead");
    h.console.SetForeground(kYellow);
    h.console.MoveTo(5, 7);
    // Comes after the colour and the position are set; those calls do not look at the request, so
    // the act below is the first to meet it.
    h.keys.RequestBreak();
    try {
      c.act(h);
      // Reached only if the operation returned normally.
      ADD_FAILURE() << c.what << " did not stop the program";
    } catch (const ProgramStop& stop) {
      EXPECT_EQ(stop.exit_code, 255) << c.what;
      EXPECT_TRUE(stop.message.empty()) << c.what;
    }
    // The third cell is blank, so PutText has written none of ABC: the test for a break comes
    // before the output. The ^C stands at the old cursor in the current colour.
    EXPECT_EQ(h.Text(5, 7, 3), "^C ") << c.what;
    EXPECT_EQ(h.At(5, 7).attr.fg, kYellow) << c.what;
    EXPECT_EQ(h.console.CursorColumn(), 1) << c.what;  // a line end follows
    EXPECT_EQ(h.console.CursorRow(), 8) << c.what;
    EXPECT_TRUE(h.keys.keys.empty()) << c.what << ": type-ahead not emptied";
    // The request is used up by the stop; left standing, it would end the next write as well.
    EXPECT_FALSE(h.keys.break_requested) << c.what << ": the request was not taken";
  }
}

TEST(ConsoleBreak, BreakDuringAKeyWaitStopsBeforeTheKeyIsUsed) {
  // A key source that raises the flag while the program waits, as Ctrl-C in a terminal.
  struct BreakingKeys : KeySource {
    KeyEvent WaitKey() override {
      // The request appears only once GetKey is already waiting, so testing before the wait is not
      // enough. The event returned would by itself give kCtrlBreakCode; the stop has to win over
      // it.
      requested = true;
      return KeyEvent{0, 0};
    }
    StopRequest PendingStop() override {
      if (!requested) return {};
      // Each request is handed out once, so that writing the ^C does not meet it again.
      requested = false;
      return {StopRequest::kBreak, 0};
    }
    bool requested = false;
  } keys;
  // Declared after keys and therefore destroyed first, so the console does not outlive the source
  // it points to.
  HeadlessConsole h;
  h.console.SetKeySource(&keys);
  try {
    h.console.GetKey();
    ADD_FAILURE() << "GetKey returned";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.exit_code, 255);
  }
  EXPECT_EQ(h.Text(1, 1, 2), "^C");
}

TEST(ConsoleBreak, ACtrlBreakTypedDuringLongWorkStopsTheNextWrite) {
  // A key source that finds a Ctrl-C among the keys typed meanwhile, as the terminal does.
  struct TypedMeanwhile : KeySource {
    KeyEvent WaitKey() override { return CharKey('x'); }
    void PollBreak() override {
      ++polls;
      // Nothing is found at the first poll, so AB is written; the second PutText finds the
      // request.
      if (polls == 2) requested = true;
    }
    StopRequest PendingStop() override {
      if (!requested) return {};
      requested = false;
      return {StopRequest::kBreak, 0};
    }
    int polls = 0;
    bool requested = false;
  } keys;
  HeadlessConsole h;
  h.console.SetKeySource(&keys);
  h.console.PutText("AB");
  // One poll for the whole text, not one per character.
  EXPECT_EQ(keys.polls, 1);
  try {
    h.console.PutText("CD");
    ADD_FAILURE() << "PutText returned";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.exit_code, 255);
  }
  // PutText polls first and then asks for a pending stop, all before its first character, so ^C
  // stands where CD would have been.
  EXPECT_EQ(h.Text(1, 1, 4), "AB^C");
}

TEST(ConsoleBreak, PendingScanCodeIsStillTestedForBreak) {
  HeadlessConsole h;
  h.PressExtended(kScanHome);
  // After this 0 the scan code is held in the console. The next call would not wait for a key, yet
  // it must test for a break before giving the code out.
  EXPECT_EQ(h.console.GetKey(), 0);
  h.keys.RequestBreak();
  EXPECT_THROW(h.console.GetKey(), ProgramStop);
}

TEST(ConsoleBreak, TerminatingSignalEndsWithOneHundredTwentyEightPlusItsNumber) {
  HeadlessConsole h;
  h.keys.RequestTermination(15);
  try {
    h.console.PutText("A");
    ADD_FAILURE() << "PutText returned";
  } catch (const ProgramStop& stop) {
    // 128 + 15 = 143.
    EXPECT_EQ(stop.exit_code, 143);
  }
  EXPECT_EQ(h.At(1, 1).ch, ' ');  // no ^C for a signal
  // The signal has been taken, so a later write would not stop for it again.
  EXPECT_EQ(h.keys.terminate_signal, 0);
}

TEST(ConsoleBreak, ATerminationGoesFirstAndACtrlBreakStaysForTheNextWrite) {
  HeadlessConsole h;
  h.keys.RequestBreak();
  h.keys.RequestTermination(1);
  // With both pending, the signal wins and gives 128 + 1 = 129. Each stop takes just one request,
  // so the second write ends with the break's 255.
  EXPECT_EQ(testing::StopOf(h.console, [&] { h.console.PutText("A"); }).exit_code, 129);
  EXPECT_TRUE(h.keys.break_requested);
  EXPECT_EQ(testing::StopOf(h.console, [&] { h.console.PutText("A"); }).exit_code, 255);
  // The ^C is in the first cell, so the stop for the signal wrote nothing and left the cursor
  // where it was.
  EXPECT_EQ(h.Text(1, 1, 2), "^C");
}

// Changing viewport, position or colours neither throws nor takes the request; it stays raised
// until something is written, cleared or read.
TEST(ConsoleBreak, ModelOperationsWithoutOutputDoNotStop) {
  HeadlessConsole h;
  h.keys.RequestBreak();
  h.console.SetViewport(2, 2, 10, 10);
  h.console.MoveTo(2, 2);
  h.console.SetForeground(kRed);
  h.console.SetBackground(kBlue);
  EXPECT_TRUE(h.keys.break_requested);
}

}  // namespace
}  // namespace pwk
