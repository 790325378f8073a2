/*
 * Drawing helpers shared by the screens, built on the console calls. They work with the console's
 * current colours and cursor and often leave them changed, so the order of calls decides how the
 * next text looks. The date line reads StartDate, which must be set before a menu footer is drawn.
 */
#include "shell/screen_kit.hpp"

#include <string>

#include "shell/console_ops.hpp"
#include "shell/dos_keys.hpp"

namespace pwk {

Date StartDate;

// The right edge stands at x2 + 1 and the bottom edge at y2 + 1: DrawFrame(15, 6, 66, 19) covers
// columns 15 to 67 and rows 6 to 20. Colours are the current ones.
void DrawFrame(int x1, int y1, int x2, int y2) {
  MoveTo(x1, y1);
  PutChar(kBoxTopLeft);
  for (int i = 0; i < x2 - x1; ++i) PutChar(kBoxHorizontal);
  PutChar(kBoxTopRight);
  // Runs through the bottom row as well; the corners drawn afterwards replace the sides there.
  for (int r = y1 + 1; r <= y2 + 1; ++r) {
    MoveTo(x1, r);
    PutChar(kBoxVertical);
    MoveTo(x2 + 1, r);
    PutChar(kBoxVertical);
  }
  MoveTo(x1, y2 + 1);
  PutChar(kBoxBottomLeft);
  for (int i = 0; i < x2 - x1; ++i) PutChar(kBoxHorizontal);
  PutChar(kBoxBottomRight);
}

// Clearing a temporary viewport fills the block. Afterwards the viewport is the full screen,
// whatever it was before, and the background stays set for the text that follows.
void PaintBlock(int x1, int y1, int x2, int y2, int background) {
  SetBackground(background);
  SetViewport(x1, y1, x2, y2);
  ClearViewport();
  SetViewport(1, 1, kScreenColumns, kScreenRows);
}

void HotkeyItem(int row, int hot_column, char letter, std::string_view rest) {
  // The braces pick the list overload; a plain rest would make this function call itself.
  HotkeyItem(row, hot_column, letter, {rest});
}

void HotkeyItem(int row, int hot_column, char letter,
                std::initializer_list<std::string_view> rest) {
  for (std::string_view piece : rest) PutText(piece);
  PutLine();
  // The letter goes on last, over the text already printed; white is then restored for the next
  // item.
  SetForeground(kRed);
  MoveTo(hot_column, row);
  PutChar(letter);
  SetForeground(kWhite);
}

void DateLine() {
  PutText(WeekdayNames[StartDate.weekday]);
  PutText(", ");
  PutText(MonthNames[StartDate.month]);
  PutText(" ");
  PutInt(StartDate.day);
  PutText(", ");
  PutInt(StartDate.year);
}

std::string DateLineForPrinter(const Date& date) {
  std::string_view weekday = WeekdayNames[date.weekday];
  // Right-aligns the weekday in 20 columns: "Monday" gets 14 blanks, so the comma lands in column
  // 21 for every weekday.
  std::string line(20 - weekday.size(), ' ');
  line += weekday;
  line += ", ";
  line += MonthNames[date.month];
  line += ' ';
  line += std::to_string(date.day);
  line += ", ";
  line += std::to_string(date.year);
  return line;
}

void AwaitEnter() {
  while (GetKey() != kEnter) {
  }
}

void TextAt(int column, int row, int foreground, int background, std::string_view text) {
  SetForeground(foreground);
  SetBackground(background);
  MoveTo(column, row);
  PutText(text);
}

void CharAt(int column, int row, int foreground, int background, int ch) {
  SetForeground(foreground);
  SetBackground(background);
  MoveTo(column, row);
  PutChar(ch);
}

void MenuFooter() {
  PaintBlock(1, 23, 80, 25, kBlack);
  TextAt(1, 23, kRed, kBlack, "Esc");
  TextAt(5, 23, kWhite, kBlack, "= Exit");
  MoveTo(7, 25);
  DateLine();
}

}  // namespace pwk
