#include <string>

#include "installer/installer.hpp"
#include "shell/console_ops.hpp"
#include "shell/dos_keys.hpp"
#include "shell/screen_kit.hpp"

namespace pwk::install {

namespace {

void BlueScreen() {
  SetForeground(kWhite);
  SetBackground(kBlue);
  ClearViewport();
}

// The cyan box with its frame and a title set into the frame's top edge.
void Box(int title_column, int title_foreground, std::string_view title) {
  PaintBlock(20, 6, 66, 16, kCyan);
  SetForeground(kWhite);
  SetBackground(kCyan);
  DrawFrame(19, 6, 66, 15);
  CharAt(title_column, 6, title_foreground, kCyan, kTitleLeftJoint);
  PutText(title);
  PutChar(kTitleRightJoint);
}

void TitleAndFooter() {
  TextAt(30, 2, kWhite, kBlue, "PLATTERWICK");
  PaintBlock(1, 23, 80, 25, kBlack);
  TextAt(7, 25, kWhite, kBlack, "");
  DateLine();
}

}  // namespace

void DrawDriveQuestion() {
  BlueScreen();
  TitleAndFooter();
  Box(32, kWhite, " INSTALLATION ");
  TextAt(18, 8, kYellow, kCyan, "Enter Destination Drive (C) or (D):");
  TextAt(18, 9, kWhite, kCyan, "Destination Drive is the drive that you want to");
  TextAt(18, 10, kWhite, kCyan, "install Platterwick TO!");
}

void DrawCopyScreen() {
  BlueScreen();
  Box(32, kWhite, " INSTALLATION ");
  TextAt(17, 8, kWhite, kCyan, "Copying files...");
}

void DrawCompletionScreen(char drive) {
  const std::string root_text = std::string(1, drive) + ":\\";
  BlueScreen();
  Box(28, kBlinkWhite, " INSTALLATION COMPLETE");
  TextAt(17, 8, kYellow, kCyan, "Installation is now Complete, to start program");
  TextAt(17, 9, kYellow, kCyan, "type PWK from the " + root_text + "PWK directory");
  TextAt(17, 12, kYellow, kCyan, "Example: " + root_text + "PWK\\PWK");
  CharAt(28, 20, kWhite, kCyan, kTitleLeftJoint);
  PutText(" Hit any key to continue");
  PutChar(kTitleRightJoint);
  TitleAndFooter();
}

}  // namespace pwk::install
