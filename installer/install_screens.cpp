/*
 * Paints the installer's three screens: the drive question, the copy notice and the completion
 * message. Each starts from a cleared blue viewport and lays the cyan box over it, since the
 * clearing would wipe whatever was drawn before. Nothing here waits for a key; the callers place
 * the cursor or read the answer once the screen is drawn.
 */
#include <string>

#include "console/console.hpp"
#include "console/dos_keys.hpp"
#include "console/screen_kit.hpp"
#include "installer/installer.hpp"

namespace pwk::install {

namespace {

void BlueScreen(Console& con) {
  con.SetForeground(kWhite);
  con.SetBackground(kBlue);
  con.ClearViewport();
}

// The cyan box with its frame and a title set into the frame's top edge.
void Box(Console& con, int title_column, int title_foreground, std::string_view title) {
  PaintBlock(con, 20, 6, 66, 16, kCyan);
  con.SetForeground(kWhite);
  con.SetBackground(kCyan);
  DrawFrame(con, 19, 6, 66, 15);
  // The title and the closing joint carry on from the position and colours set here, so nothing
  // may come between these calls.
  CharAt(con, title_column, 6, title_foreground, kCyan, kTitleLeftJoint);
  con.PutText(title);
  con.PutChar(kTitleRightJoint);
}

void TitleAndFooter(Console& con, const Date& date) {
  TextAt(con, 30, 2, kWhite, kBlue, "PLATTERWICK");
  PaintBlock(con, 1, 23, 80, 25, kBlack);
  TextAt(con, 7, 25, kWhite, kBlack, "");
  DateLine(con, date);
}

}  // namespace

void DrawDriveQuestion(Installation& setup) {
  Console& con = setup.console;
  BlueScreen(con);
  TitleAndFooter(con, setup.start_date);
  Box(con, 32, kWhite, " INSTALLATION ");
  TextAt(con, 18, 8, kYellow, kCyan, "Enter Destination Drive (C) or (D):");
  TextAt(con, 18, 9, kWhite, kCyan, "Destination Drive is the drive that you want to");
  TextAt(con, 18, 10, kWhite, kCyan, "install Platterwick TO!");
}

void DrawCopyScreen(Installation& setup) {
  Console& con = setup.console;
  BlueScreen(con);
  Box(con, 32, kWhite, " INSTALLATION ");
  // Row 8 keeps clear of the interpreter's output, which CopyProgramFiles starts at rows 10 and
  // 13.
  TextAt(con, 17, 8, kWhite, kCyan, "Copying files...");
}

void DrawCompletionScreen(Installation& setup, char drive) {
  Console& con = setup.console;
  // For drive 'C' this is "C:\", so the example below reads "C:\PWK\PWK".
  const std::string root_text = std::string(1, drive) + ":\\";
  BlueScreen(con);
  Box(con, 28, kBlinkWhite, " INSTALLATION COMPLETE");
  TextAt(con, 17, 8, kYellow, kCyan, "Installation is now Complete, to start program");
  TextAt(con, 17, 9, kYellow, kCyan, "type PWK from the " + root_text + "PWK directory");
  TextAt(con, 17, 12, kYellow, kCyan, "Example: " + root_text + "PWK\\PWK");
  CharAt(con, 28, 20, kWhite, kCyan, kTitleLeftJoint);
  con.PutText(" Hit any key to continue");
  con.PutChar(kTitleRightJoint);
  TitleAndFooter(con, setup.start_date);
}

}  // namespace pwk::install
