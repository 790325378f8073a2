#pragma once
// Texts expected on a screen, said once for every screen's tests: where each starts, what
// it says, and how each of its cells looks.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "console/console.hpp"

namespace pwk::testing {

struct ExpectedText {
  int column, row;
  std::string text;
  Attribute attr;
};

// Checks each text of the table on the screen (a ScreenShot, or a HeadlessConsole as it
// is now): its characters, and the attribute of every one of its cells.
template <class Screen>
void ExpectTexts(const Screen& screen, const std::vector<ExpectedText>& table) {
  for (const ExpectedText& expected : table) {
    SCOPED_TRACE(expected.text + " at " + std::to_string(expected.column) + "," +
                 std::to_string(expected.row));
    const int length = static_cast<int>(expected.text.size());
    EXPECT_EQ(screen.Text(expected.column, expected.row, length), expected.text);
    for (int i = 0; i < length; ++i)
      EXPECT_EQ(screen.At(expected.column + i, expected.row).attr, expected.attr)
          << "column " << expected.column + i;
  }
}

// A text that marks where a program is: where it starts and what it says.
struct Landmark {
  int column, row;
  std::string_view text;
};

// Checks that the screen shows the landmark.
template <class Screen>
void ExpectShown(const Screen& screen, const Landmark& mark) {
  EXPECT_EQ(screen.Text(mark.column, mark.row, static_cast<int>(mark.text.size())), mark.text)
      << "at " << mark.column << "," << mark.row;
}
// Whether the screen shows the landmark.
template <class Screen>
bool Shows(const Screen& screen, const Landmark& mark) {
  return screen.Text(mark.column, mark.row, static_cast<int>(mark.text.size())) == mark.text;
}

// The title band of INSTALL.EXE and README.EXE.
inline constexpr Landmark kProgramTitle{30, 2, "PLATTERWICK"};
// The date line of the tests' day, testing::kTestDay, at the foot of the menus.
inline constexpr Landmark kTestDayFooter{7, 25, "Monday, March 2, 2026"};

}  // namespace pwk::testing
