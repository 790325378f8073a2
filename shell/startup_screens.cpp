/*
 * Paints the two screens shown before the catalogue starts, each holding until AwaitEnter sees
 * Enter. StartupNotice resets the viewport to the full screen and WelcomeScreen relies on that, so
 * the notice comes first. Text carries its own colours through TextAt, while frames and rules take
 * whatever colours were set last.
 */
#include "shell/startup_screens.hpp"

#include "shell/console_ops.hpp"
#include "shell/dos_keys.hpp"
#include "shell/screen_kit.hpp"

namespace pwk {

void StartupNotice() {
  SetViewport(1, 1, kScreenColumns, kScreenRows);
  SetForeground(kWhite);
  SetBackground(kBlue);
  ClearViewport();
  TextAt(30, 2, kWhite, kBlue, "PLATTERWICK");
  SetForeground(kYellow);
  // Leaves magenta as the background for DrawFrame, whose right and bottom edges, column 79 and
  // row 13, lie one cell outside this block.
  PaintBlock(2, 7, 78, 12, kMagenta);
  DrawFrame(2, 7, 78, 12);
  TextAt(5, 8, kYellow, kMagenta, "Kestrivane provides this software for your enjoyment and");
  TextAt(3, 9, kYellow, kMagenta,
         "encourages replies if problems are discovered, although all users of this");
  TextAt(3, 10, kYellow, kMagenta, "software package do so at there own risk!");
  TextAt(29, 22, kWhite, kBlue, "<Enter> to continue > ");
  AwaitEnter();
}

void WelcomeScreen() {
  SetForeground(kWhite);
  SetBackground(kBlue);
  ClearViewport();
  PaintBlock(2, 2, 38, 23, kMagenta);
  TextAt(10, 4, kWhite, kMagenta, "Platterwick");
  MoveTo(5, 6);
  // Draws a rule over columns 5 to 36, in the white on magenta left by the TextAt above.
  for (int i = 0; i < 32; ++i) PutChar(kSingleHorizontal);
  DrawFrame(2, 2, 38, 23);
  TextAt(4, 7, kWhite, kMagenta, "* Capcity:");
  TextAt(12, 10, kWhite, kMagenta, "* Compact Discs");
  TextAt(12, 11, kWhite, kMagenta, "* Cassette Tapes");
  TextAt(12, 12, kWhite, kMagenta, "* Albums");
  TextAt(12, 13, kWhite, kMagenta, "* 8-Track Tapes");
  TextAt(4, 15, kWhite, kMagenta, "* Prints alphabetical list for ");
  TextAt(6, 16, kWhite, kMagenta, "each Media Type and more...");
  TextAt(4, 18, kWhite, kMagenta, "* View Collection,Edit,Delete...");
  TextAt(4, 20, kWhite, kMagenta, "* Create,View and Print Wish List.");
  TextAt(4, 22, kWhite, kMagenta, "* Graphical Representation of PWK.");
  TextAt(44, 4, kYellow, kBlue, "This Platterwick program");
  TextAt(43, 5, kYellow, kBlue, "was written as an aid to better");
  TextAt(43, 6, kYellow, kBlue, "organize an audio collection. This");
  TextAt(57, 25, kYellow, kBlue, "Hit <ENTER> to cont...");
  AwaitEnter();
  // The prompt left blue as the background, so the whole screen, panel included, turns blue.
  ClearViewport();
}

}  // namespace pwk
