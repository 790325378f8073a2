/*
 * Draws the two full-screen pages shown before the catalogue opens, each held until AwaitEnter
 * returns. Positions are column then row, counted from 1 and written out for an 80x25 screen, so a
 * changed text has to be measured against the frame around it. StartupNotice comes first: it sets
 * the viewport to the whole screen, and WelcomeScreen draws in that viewport without setting one
 * of its own.
 */
#include "catalogue/startup_screens.hpp"

#include "console/console.hpp"
#include "console/dos_keys.hpp"
#include "console/screen_kit.hpp"

namespace pwk {

void StartupNotice(Console& con) {
  con.SetViewport(1, 1, kScreenColumns, kScreenRows);
  con.SetForeground(kWhite);
  con.SetBackground(kBlue);
  con.ClearViewport();
  TextAt(con, 30, 2, kWhite, kBlue, "PLATTERWICK");
  con.SetForeground(kYellow);
  PaintBlock(con, 2, 7, 78, 12, kMagenta);
  DrawFrame(con, 2, 7, 78, 12);
  TextAt(con, 5, 8, kYellow, kMagenta, "Kestrivane provides this software for your enjoyment and");
  // The longest line, 73 characters from column 3, ends at column 75, inside the frame's edge at
  // 78.
  TextAt(con, 3, 9, kYellow, kMagenta,
         "encourages replies if problems are discovered, although all users of this");
  TextAt(con, 3, 10, kYellow, kMagenta, "software package do so at there own risk!");
  TextAt(con, 29, 22, kWhite, kBlue, "<Enter> to continue > ");
  AwaitEnter(con);
}

void WelcomeScreen(Console& con) {
  con.SetForeground(kWhite);
  con.SetBackground(kBlue);
  con.ClearViewport();
  PaintBlock(con, 2, 2, 38, 23, kMagenta);
  TextAt(con, 10, 4, kWhite, kMagenta, "Platterwick");
  con.MoveTo(5, 6);
  // 32 characters from column 5 end at column 36, short of the frame's edge at 38.
  for (int i = 0; i < 32; ++i) con.PutChar(kSingleHorizontal);
  DrawFrame(con, 2, 2, 38, 23);
  TextAt(con, 4, 7, kWhite, kMagenta, "* Capcity:");
  TextAt(con, 12, 10, kWhite, kMagenta, "* Compact Discs");
  TextAt(con, 12, 11, kWhite, kMagenta, "* Cassette Tapes");
  TextAt(con, 12, 12, kWhite, kMagenta, "* Albums");
  TextAt(con, 12, 13, kWhite, kMagenta, "* 8-Track Tapes");
  TextAt(con, 4, 15, kWhite, kMagenta, "* Prints alphabetical list for ");
  TextAt(con, 6, 16, kWhite, kMagenta, "each Media Type and more...");
  TextAt(con, 4, 18, kWhite, kMagenta, "* View Collection,Edit,Delete...");
  // 34 characters from column 4 end at column 37, the last one before the frame, so a longer text
  // would run into it.
  TextAt(con, 4, 20, kWhite, kMagenta, "* Create,View and Print Wish List.");
  TextAt(con, 4, 22, kWhite, kMagenta, "* Graphical Representation of PWK.");
  TextAt(con, 44, 4, kYellow, kBlue, "This Platterwick program");
  TextAt(con, 43, 5, kYellow, kBlue, "was written as an aid to better");
  TextAt(con, 43, 6, kYellow, kBlue, "organize an audio collection. This");
  TextAt(con, 57, 25, kYellow, kBlue, "Hit <ENTER> to cont...");
  AwaitEnter(con);
  con.ClearViewport();
}

}  // namespace pwk
