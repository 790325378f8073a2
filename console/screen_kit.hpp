#pragma once
// The routines and idioms every screen is drawn with.

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

#include "base/clock.hpp"
#include "console/console.hpp"

namespace pwk {

inline constexpr std::array<std::string_view, 7> kWeekdayNames = {
    "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
// Index 1 to 12; index 0 is unused.
inline constexpr std::array<std::string_view, 13> kMonthNames = {
    "",     "January", "February",  "March",   "April",    "May",     "June",
    "July", "August",  "September", "October", "November", "December"};

// Double-line frame over columns x1..x2+1 and rows y1..y2+1 in the current attribute.
void DrawFrame(Console& con, int x1, int y1, int x2, int y2);
// Clears a rectangle in a background; the foreground stays as set before.
void PaintBlock(Console& con, int x1, int y1, int x2, int y2, int background);
// With the cursor placed: the rest of the label, a line end, the red letter at its column.
void HotkeyItem(Console& con, int row, int hot_column, char letter, std::string_view rest);
void HotkeyItem(Console& con, int row, int hot_column, char letter,
                std::initializer_list<std::string_view> rest);
// The date spelt out at the cursor: "Monday, March 2, 2026".
void DateLine(Console& con, const Date& date);
// The printer form of the date line: the weekday right-aligned in 20.
std::string DateLineForPrinter(const Date& date);
// The menus' footer: rows 23-25 cleared black, "Esc" in red and "= Exit" on row 23, the
// date line at (7,25) in white on black.
void MenuFooter(Console& con, const Date& date);
// Reads keys until Enter; nothing is echoed.
void AwaitEnter(Console& con);

// A text at (column, row) in these colours: one line of a screen's layout table.
void TextAt(Console& con, int column, int row, int foreground, int background,
            std::string_view text);
// A single character at (column, row) in these colours.
void CharAt(Console& con, int column, int row, int foreground, int background, int ch);

}  // namespace pwk
