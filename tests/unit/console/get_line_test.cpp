// Line input: echo, editing keys, recall from the line buffer and the cut to n.
#include <gtest/gtest.h>

#include <string>

#include "console/console.hpp"
#include "tests/support/headless.hpp"

namespace pwk {
namespace {

using testing::HeadlessConsole;

// GetLine is driven with keys queued in advance, and the returned string, the screen cells and the
// cursor are then checked. A script must be queued before the call and end with Enter, since one
// call takes keys up to the first Enter and leaves later ones for the next. Each test builds its
// own console, so the line buffer starts unfilled. Calls on the same console share that buffer,
// which is how the recall tests hand text from one line to the next.
TEST(GetLine, EchoesAtTheCursorInTheCurrentAttributeAndEndsWithALineEnd) {
  HeadlessConsole h;
  h.console.SetForeground(kWhite);
  h.console.SetBackground(kCyan);
  h.console.MoveTo(25, 9);
  h.Type("Abc 1").Press(kEnter);
  EXPECT_EQ(h.console.GetLine(25), "Abc 1");
  EXPECT_EQ(h.Text(25, 9, 6), "Abc 1 ");
  EXPECT_EQ(h.At(29, 9).attr, (Attribute{kWhite, kCyan, false}));
  EXPECT_EQ(h.console.CursorColumn(), 1);
  EXPECT_EQ(h.console.CursorRow(), 10);
}

TEST(GetLine, ResultIsCutToNButEverythingTypedIsEchoed) {
  HeadlessConsole h;
  const std::string forty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd";
  h.Type(forty).Press(kEnter);
  EXPECT_EQ(h.console.GetLine(30), forty.substr(0, 30));
  EXPECT_EQ(h.Text(1, 1, 40), forty);
}

// The viewport is 31 columns by one row, so the line end has no lower row to move to. It scrolls
// the echo away and the cursor returns to column 27, the viewport's left edge in screen
// coordinates.
TEST(GetLine, EnterInAOneRowViewportScrollsTheRowBlank) {
  HeadlessConsole h;
  h.console.SetViewport(27, 11, 57, 11);
  h.Type("elm street").Press(kEnter);
  EXPECT_EQ(h.console.GetLine(30), "elm street");
  EXPECT_EQ(h.Text(27, 11, 31), std::string(31, ' '));
  EXPECT_EQ(h.console.CursorColumn(), 27);
  EXPECT_EQ(h.console.CursorRow(), 11);
}

TEST(GetLine, EchoWrapsAndScrollsLikePutText) {
  HeadlessConsole h;
  h.console.SetViewport(55, 13, 60, 13);
  h.Type("ABCDEFGH").Press(kEnter);
  EXPECT_EQ(h.console.GetLine(5), "ABCDE");
  // Six columns: "ABCDEF" filled the row and scrolled it away, "GH" stayed until Enter.
  EXPECT_EQ(h.Text(55, 13, 6), "      ");
  EXPECT_EQ(h.Text(55, 12, 6), "      ");  // nothing outside the viewport
}

TEST(GetLine, OneHundredTwentySixCharactersAtMost) {
  HeadlessConsole h;
  // XYZ arrives with the line full and is dropped, so Backspace removes the last 'a', not the Z.
  // That leaves 125 characters and room for the q. Asking for 255 keeps the cut to n from hiding
  // the limit.
  h.Type(std::string(126, 'a')).Type("XYZ").Press(kBackspace).Type("q").Press(kEnter);
  std::string line = h.console.GetLine(255);
  EXPECT_EQ(line, std::string(125, 'a') + "q");
  // 126 echoed on rows 1 and 2, the three extra keys were not.
  EXPECT_EQ(h.Text(1, 2, 47), std::string(45, 'a') + "q ");
}

TEST(GetLine, BackspaceAndCtrlSEraseTheLastCharacter) {
  for (int key : {kBackspace, kCtrlS}) {
    HeadlessConsole h;
    h.console.MoveTo(10, 3);
    h.Type("ABC").Press(key).Press(key).Type("Z").Press(kEnter);
    EXPECT_EQ(h.console.GetLine(10), "AZ") << key;
    // Z replaced B in column 11. The blank in column 12 shows that erasing also clears the cell
    // where C was echoed.
    EXPECT_EQ(h.Text(10, 3, 4), "AZ  ") << key;
  }
}

TEST(GetLine, BackspaceOnAnEmptyLineDoesNothing) {
  HeadlessConsole h;
  h.console.MoveTo(10, 3);
  h.console.PutText("<");
  h.Press(kBackspace).Press(kBackspace).Type("A").Press(kEnter);
  EXPECT_EQ(h.console.GetLine(10), "A");
  EXPECT_EQ(h.Text(10, 3, 3), "<A ");
}

TEST(GetLine, EscAndCtrlAEraseTheWholeLineAndKeepReading) {
  for (int key : {kEsc, kCtrlA}) {
    HeadlessConsole h;
    h.console.MoveTo(5, 5);
    h.Type("HELLO").Press(key).Type("NEW").Press(kEnter);
    EXPECT_EQ(h.console.GetLine(20), "NEW") << key;
    EXPECT_EQ(h.Text(5, 5, 6), "NEW   ") << key;
  }
}

TEST(GetLine, ExtendedKeysAndControlCodesNeverReachTheLine) {
  HeadlessConsole h;
  h.console.MoveTo(5, 5);
  // Down's scan code 80 is 'P' and Home's 71 is 'G': both must be dropped.
  h.Type("A").PressExtended(kScanDown).PressExtended(kScanHome).PressExtended(kScanLeft);
  // Codes with an editing role, such as 4 and 6, are left out of this list. The bell code is in it
  // because it must be dropped without sounding, which the beep count checks.
  for (int code : {kCtrlZ, 2, 3, 5, kBell, kTab, kLineFeed, 11, 12, 14, 31}) h.Press(code);
  h.Type("B").Press(kEnter);
  EXPECT_EQ(h.console.GetLine(20), "AB");
  EXPECT_EQ(h.Text(5, 5, 3), "AB ");
  EXPECT_EQ(h.events.beeps, 0);
}

TEST(GetLine, AScanCodeLeftPendingBeforeTheInputIsDiscarded) {
  HeadlessConsole h;
  h.PressExtended(kScanPgUp).Type("X").Press(kEnter);
  // An extended key is read as 0 followed by its scan code. Taking only the 0 leaves the scan code
  // pending, and it would otherwise be read as a character in front of X.
  EXPECT_EQ(h.console.GetKey(), 0);
  EXPECT_EQ(h.console.GetLine(5), "X");
  EXPECT_EQ(h.keys.keys.size(), 0u);
}

TEST(GetLine, CharactersAbove127AreTyped) {
  HeadlessConsole h;
  // Where char is signed these values are negative, so comparing them with a blank before
  // converting to unsigned would drop them as control codes. The final blank must survive as well.
  const std::string high = {static_cast<char>(130), static_cast<char>(201), static_cast<char>(255),
                            ' '};
  h.Type(high).Press(kEnter);
  EXPECT_EQ(h.console.GetLine(10), high);
}

// Recall: the buffer keeps what the previous line (or an erased character) left.
TEST(GetLineRecall, CtrlDAndCtrlFTakeFromThePreviousLine) {
  struct Case {
    const char* what;
    std::string previous;  // typed and ended with Enter first
    std::string keys;      // then these, ended with Enter
    std::string expected;
  } cases[] = {
      {"Ctrl-D one character", "HELLO", "\x04", "H"},
      {"Ctrl-D twice", "HELLO", "\x04\x04", "HE"},
      {"Ctrl-F the rest", "HELLO", "\x06", "HELLO"},
      {"typed over, then the rest", "HELLO", "J\x06", "JELLO"},
      {"Ctrl-F stops at the end of the previous line", "HI", "\x06\x04\x06", "HI"},
      {"past the previous line", "HI", "ABC\x04\x06", "ABC"},
      {"empty previous line", "", "\x04\x06", ""},
      {"after Ctrl-F, Ctrl-D finds the end", "AB", "\x06\x04Z", "ABZ"},
  };
  for (const Case& c : cases) {
    HeadlessConsole h;
    h.Type(c.previous).Press(kEnter);
    // This call only fills the buffer; its result does not matter here.
    h.console.GetLine(126);
    h.Type(c.keys).Press(kEnter);
    h.console.MoveTo(1, 10);
    EXPECT_EQ(h.console.GetLine(126), c.expected) << c.what;
    EXPECT_EQ(h.Text(1, 10, static_cast<int>(c.expected.size()) + 1), c.expected + " ")
        << c.what << ": the recalled characters are echoed";
  }
}

TEST(GetLineRecall, AnOlderLongerLineLiesBehindTheEndOfTheLastOne) {
  HeadlessConsole h;
  h.Type("ABCDEF").Press(kEnter).Type("XY").Press(kEnter);
  // After both calls the buffer holds X, Y, the end at position 3, then D, E, F from the older
  // line.
  h.console.GetLine(126);
  h.console.GetLine(126);
  // The last line ended at position 3: the recall stops there, not at "DEF".
  h.Type("12\x04\x06").Press(kEnter);
  EXPECT_EQ(h.console.GetLine(126), "12");
  // Typing over that end reaches what the older line left behind it.
  h.Type("123\x06").Press(kEnter);
  EXPECT_EQ(h.console.GetLine(126), "123DEF");
}

TEST(GetLineRecall, CharactersErasedInThisLineCanBeRecalled) {
  HeadlessConsole h;
  // Two erasures leave AB, but C and D stay in the buffer, so Ctrl-D at position 3 brings back C.
  h.Type("ABCD").Press(kBackspace).Press(kBackspace).Type("\x04").Press(kEnter);
  EXPECT_EQ(h.console.GetLine(20), "ABC");
  h.Type("WXYZ").Press(kEsc).Type("\x06").Press(kEnter);
  EXPECT_EQ(h.console.GetLine(20), "WXYZ");
}

TEST(GetLineRecall, ABufferNeverFilledRecallsNothing) {
  HeadlessConsole h;
  h.Type("\x04\x06").Type("Q").Press(kEnter);
  EXPECT_EQ(h.console.GetLine(20), "Q");
}

TEST(GetLineRecall, RecallRespectsTheLimitOf126) {
  HeadlessConsole h;
  h.Type(std::string(126, 'r')).Press(kEnter);
  EXPECT_EQ(h.console.GetLine(255), std::string(126, 'r'));
  // Ctrl-F alone fills the line to 126, so none of "more" is accepted.
  h.Type("\x06").Type("more").Press(kEnter);
  EXPECT_EQ(h.console.GetLine(255), std::string(126, 'r'));
}

TEST(GetLineRecall, RecalledLineIsCutToNToo) {
  HeadlessConsole h;
  h.Type("ABCDEFGHIJ").Press(kEnter);
  h.console.GetLine(126);
  h.Type("\x06").Press(kEnter);
  EXPECT_EQ(h.console.GetLine(3), "ABC");
}

}  // namespace
}  // namespace pwk
