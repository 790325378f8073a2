#include "graph/collection_graph.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "console/dos_keys.hpp"
#include "console/screen_kit.hpp"
#include "store/catalogue.hpp"
#include "store/entry_store.hpp"
#include "store/media.hpp"

namespace pwk {

namespace {

constexpr int kLongestBar = 50;
// The count a full bar stands for at the default limit; the axis is marked at tenths of it.
constexpr long kDefaultScale = 500;

// Nearest whole number of cells, halves up; a non-empty collection shows one cell at least.
int BarLength(long count, long scale) {
  if (count <= 0) return 0;
  const long long cells = (static_cast<long long>(count) * kLongestBar + scale / 2) / scale;
  if (cells < 1) return 1;
  return cells > kLongestBar ? kLongestBar : static_cast<int>(cells);
}

// An axis mark in at most four characters, so a dash always parts two of them.
std::string AxisMark(long value) {
  if (value < 10000) return std::to_string(value);
  if (value < 999500) return std::to_string((value + 500) / 1000) + "k";
  const long tenths = (value + 50000) / 100000;  // of a million
  if (tenths < 100) return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "M";
  return std::to_string((value + 500000) / 1000000) + "M";
}

// The axis under the bars: each mark starts at the last cell of the bar it stands for.
std::string Axis(long scale) {
  std::string axis(kLongestBar + 4, '-');
  for (int tenth = 1; tenth <= 10; ++tenth) {
    const std::string mark = AxisMark((scale * tenth + 5) / 10);
    axis.replace(static_cast<size_t>(tenth) * 5 - 1, mark.size(), mark);
  }
  return axis;
}

void Repeat(Console& con, int ch, int times) {
  for (int i = 0; i < times; ++i) con.PutChar(ch);
}

void AxisRow(Console& con) {
  con.PutText("                ");
  con.PutChar(kBoxVertical);
  con.PutLine();
}

void BarRow(Console& con, std::string_view label, long count, long scale) {
  con.PutText(label);
  con.PutChar(kBoxVertical);
  DrawBar(con, count, scale);
}

void TotalLine(Console& con, int row, std::string_view label, long count) {
  con.MoveTo(23, row);
  con.PutText(label);
  con.PutInt(count);
}

}  // namespace

void DrawBar(Console& con, long count, long scale) {
  for (int i = BarLength(count, scale); i > 0; --i) {
    con.SetForeground(kYellow);
    con.PutChar(kDarkShade);
    con.SetForeground(kGreen);
  }
  con.PutLine();
}

void CollectionGraph(Catalogue& cat) {
  Console& con = cat.console;
  // Every file is counted before anything is drawn, so a missing one stops the program
  // with its message over the main menu. Only the counts are used: the store is left as
  // it is.
  std::array<long, kCollectionLetters.size()> counts{};
  for (size_t i = 0; i < kCollectionLetters.size(); ++i)
    counts[i] = CountCollection(cat, MediaByLetter(kCollectionLetters[i]).file);
  const long total = counts[0] + counts[1] + counts[2] + counts[3];
  // Collections allowed past 500 are drawn to the largest one, not cut at 500.
  long scale = kDefaultScale;
  if (cat.settings.max_entries > kDefaultScale)
    for (long count : counts) scale = std::max(scale, count);

  con.SetViewport(1, 1, kScreenColumns, kScreenRows);
  con.SetForeground(kWhite);
  con.SetBackground(kBlue);
  con.ClearViewport();
  con.MoveTo(13, 2);
  con.PutText("Graphical Representation of Entire Platterwick");
  con.PutLine();
  con.PutLine();
  con.PutLine();
  con.MoveTo(28, 4);
  DateLine(con, cat.start_date);
  TextAt(con, 31, 5, kBlinkMagenta, kBlue, "<Enter> to Continue.");
  con.SetForeground(kGreen);
  con.PutLine();
  con.PutLine();
  con.PutLine();
  AxisRow(con);
  BarRow(con, " Compact Discs  ", counts[0], scale);
  AxisRow(con);
  BarRow(con, " Cassette Tapes ", counts[1], scale);
  AxisRow(con);
  BarRow(con, " Albums         ", counts[2], scale);
  AxisRow(con);
  BarRow(con, " 8-Track Tapes  ", counts[3], scale);
  con.PutText("                ");
  con.PutChar(kBoxBottomLeft);
  con.PutLine();
  con.MoveTo(18, 16);
  Repeat(con, kBoxHorizontal, 55);
  con.PutLine();
  con.PutText("     " + Axis(scale), 71);
  con.PutLine();
  con.SetForeground(kRed);
  con.PutText(" Total Number of Entries ", 55);
  con.PutLine();
  con.SetForeground(kYellow);
  TotalLine(con, 20, "Total number of Compact Discs : ", counts[0]);
  TotalLine(con, 21, "Total number of Cassette Tapes: ", counts[1]);
  TotalLine(con, 22, "Total number of Albums        : ", counts[2]);
  TotalLine(con, 23, "Total number of 8-Track Tapes : ", counts[3]);
  con.MoveTo(19, 24);
  Repeat(con, kBoxHorizontal, 44);
  con.PutLine();
  // No line end after the grand total: on the last row it would scroll the screen.
  TotalLine(con, 25, "Total CDs,Cassettes,Albums,8-Tracks = ", total);
  AwaitEnter(con);
}

}  // namespace pwk
