#include "graph/collection_graph.hpp"

#include <array>
#include <string_view>

#include "collections/entry_store.hpp"
#include "collections/media.hpp"
#include "shell/console_ops.hpp"
#include "shell/dos_keys.hpp"
#include "shell/screen_kit.hpp"

namespace pwk {

namespace {

constexpr int kLongestBar = 50;

// Nearest whole number of cells, halves up; a non-empty collection shows one cell at least.
int BarLength(int count) {
  if (count <= 0) return 0;
  if (count < 10) return 1;
  int cells = (count + 5) / 10;
  return cells > kLongestBar ? kLongestBar : cells;
}

void Repeat(int ch, int times) {
  for (int i = 0; i < times; ++i) PutChar(ch);
}

void AxisRow() {
  PutText("                ");
  PutChar(kBoxVertical);
  PutLine();
}

void BarRow(std::string_view label, int count) {
  PutText(label);
  PutChar(kBoxVertical);
  DrawBar(count);
}

void TotalLine(int row, std::string_view label, int count) {
  MoveTo(23, row);
  PutText(label);
  PutInt(count);
}

}  // namespace

void DrawBar(int count) {
  for (int i = BarLength(count); i > 0; --i) {
    SetForeground(kYellow);
    PutChar(kDarkShade);
    SetForeground(kGreen);
  }
  PutLine();
}

void CollectionGraph() {
  // Every file is counted before anything is drawn, so a missing one stops the program
  // with its message over the main menu. The store is emptied before each count: it keeps
  // its texts in one growing buffer, which loads on top of each other would grow with
  // every visit of this screen.
  std::array<int, kCollectionLetters.size()> counts{};
  for (size_t i = 0; i < kCollectionLetters.size(); ++i)
    counts[i] = LoadCollection(MediaByLetter(kCollectionLetters[i]).file, StoreClearing::kEmpty);
  const int total = counts[0] + counts[1] + counts[2] + counts[3];

  SetViewport(1, 1, kScreenColumns, kScreenRows);
  SetForeground(kWhite);
  SetBackground(kBlue);
  ClearViewport();
  MoveTo(13, 2);
  PutText("Graphical Representation of Entire Platterwick");
  PutLine();
  PutLine();
  PutLine();
  MoveTo(28, 4);
  DateLine();
  TextAt(31, 5, kBlinkMagenta, kBlue, "<Enter> to Continue.");
  SetForeground(kGreen);
  PutLine();
  PutLine();
  PutLine();
  AxisRow();
  BarRow(" Compact Discs  ", counts[0]);
  AxisRow();
  BarRow(" Cassette Tapes ", counts[1]);
  AxisRow();
  BarRow(" Albums         ", counts[2]);
  AxisRow();
  BarRow(" 8-Track Tapes  ", counts[3]);
  PutText("                ");
  PutChar(kBoxBottomLeft);
  PutLine();
  MoveTo(18, 16);
  Repeat(kBoxHorizontal, 55);
  PutLine();
  PutText("     ----50---100--150--200--250--300--350--400--450--500--", 71);
  PutLine();
  SetForeground(kRed);
  PutText(" Total Number of Entries ", 55);
  PutLine();
  SetForeground(kYellow);
  TotalLine(20, "Total number of Compact Discs : ", counts[0]);
  TotalLine(21, "Total number of Cassette Tapes: ", counts[1]);
  TotalLine(22, "Total number of Albums        : ", counts[2]);
  TotalLine(23, "Total number of 8-Track Tapes : ", counts[3]);
  MoveTo(19, 24);
  Repeat(kBoxHorizontal, 44);
  PutLine();
  // No line end after the grand total: on the last row it would scroll the screen.
  TotalLine(25, "Total CDs,Cassettes,Albums,8-Tracks = ", total);
  AwaitEnter();
}

}  // namespace pwk
