/*
 * The Console keeps the cursor, colours and viewport, and these routines pass that state to one
 * another through it. TextAt and CharAt set both colours and the cursor themselves, while
 * DrawFrame, DateLine and HotkeyItem rely partly on what the caller has set. DateLineForPrinter
 * builds a string and needs no console.
 */
#include "console/screen_kit.hpp"

#include <string>

#include "console/console.hpp"
#include "console/dos_keys.hpp"

namespace pwk {

void DrawFrame(Console& con, int x1, int y1, int x2, int y2) {
  con.MoveTo(x1, y1);
  con.PutChar(kBoxTopLeft);
  for (int i = 0; i < x2 - x1; ++i) con.PutChar(kBoxHorizontal);
  con.PutChar(kBoxTopRight);
  // The sides run on into row y2 + 1, where the bottom corners then overwrite them, so the bottom
  // edge has to be drawn last.
  for (int r = y1 + 1; r <= y2 + 1; ++r) {
    con.MoveTo(x1, r);
    con.PutChar(kBoxVertical);
    con.MoveTo(x2 + 1, r);
    con.PutChar(kBoxVertical);
  }
  con.MoveTo(x1, y2 + 1);
  con.PutChar(kBoxBottomLeft);
  for (int i = 0; i < x2 - x1; ++i) con.PutChar(kBoxHorizontal);
  con.PutChar(kBoxBottomRight);
}

void PaintBlock(Console& con, int x1, int y1, int x2, int y2, int background) {
  con.SetBackground(background);
  con.SetViewport(x1, y1, x2, y2);
  con.ClearViewport();
  // The full screen comes back here, not the viewport the caller had before.
  con.SetViewport(1, 1, kScreenColumns, kScreenRows);
}

void HotkeyItem(Console& con, int row, int hot_column, char letter, std::string_view rest) {
  HotkeyItem(con, row, hot_column, letter, {rest});
}

void HotkeyItem(Console& con, int row, int hot_column, char letter,
                std::initializer_list<std::string_view> rest) {
  for (std::string_view piece : rest) con.PutText(piece);
  con.PutLine();
  con.SetForeground(kRed);
  // Written after the label, over whatever stands in that column; the cursor ends beside the
  // letter, not on the new line.
  con.MoveTo(hot_column, row);
  con.PutChar(letter);
  con.SetForeground(kWhite);
}

void DateLine(Console& con, const Date& date) {
  con.PutText(kWeekdayNames[date.weekday]);
  con.PutText(", ");
  con.PutText(kMonthNames[date.month]);
  con.PutText(" ");
  con.PutInt(date.day);
  con.PutText(", ");
  con.PutInt(date.year);
}

std::string DateLineForPrinter(const Date& date) {
  std::string_view weekday = kWeekdayNames[date.weekday];
  // Wednesday, the longest at 9 letters, still leaves 11 blanks, so the unsigned subtraction
  // cannot wrap; Monday gets 14.
  std::string line(20 - weekday.size(), ' ');
  line += weekday;
  line += ", ";
  line += kMonthNames[date.month];
  line += ' ';
  line += std::to_string(date.day);
  line += ", ";
  line += std::to_string(date.year);
  return line;
}

void AwaitEnter(Console& con) {
  while (con.GetKey() != kEnter) {
  }
}

void TextAt(Console& con, int column, int row, int foreground, int background,
            std::string_view text) {
  con.SetForeground(foreground);
  con.SetBackground(background);
  con.MoveTo(column, row);
  con.PutText(text);
}

void CharAt(Console& con, int column, int row, int foreground, int background, int ch) {
  con.SetForeground(foreground);
  con.SetBackground(background);
  con.MoveTo(column, row);
  con.PutChar(ch);
}

void MenuFooter(Console& con, const Date& date) {
  PaintBlock(con, 1, 23, 80, 25, kBlack);
  TextAt(con, 1, 23, kRed, kBlack, "Esc");
  TextAt(con, 5, 23, kWhite, kBlack, "= Exit");
  // White on black is still set from "= Exit", and DateLine sets no colours of its own.
  con.MoveTo(7, 25);
  DateLine(con, date);
}

}  // namespace pwk
