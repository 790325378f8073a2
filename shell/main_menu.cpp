/*
 * Paints the main menu and hands each choice to its screen, in a loop that ends on Esc or 0. The
 * menu is redrawn in full on every pass, because the screen just left may have painted over it.
 * For a collection or the wish list, BindMedia gets the key's letter before the menu that works on
 * it opens.
 */
#include "shell/main_menu.hpp"

#include "collections/collection_menu.hpp"
#include "collections/media.hpp"
#include "graph/collection_graph.hpp"
#include "profile/initialization_menu.hpp"
#include "shell/console_ops.hpp"
#include "shell/dos_keys.hpp"
#include "shell/screen_kit.hpp"
#include "wishlist/wish_list_menu.hpp"

namespace pwk {

namespace {

void DrawMainMenu() {
  SetForeground(kWhite);
  SetBackground(kBlue);
  ClearViewport();
  SetForeground(kBlue);
  SetBackground(kLightGrey);
  ClearViewport();
  DrawFrame(1, 1, 79, 2);
  MoveTo(30, 2);
  PutText("PLATTERWICK");
  SetForeground(kWhite);
  PaintBlock(1, 4, 80, 25, kBlue);
  PaintBlock(16, 6, 66, 20, kCyan);
  DrawFrame(15, 6, 66, 19);
  MoveTo(34, 6);
  // The title covers part of the frame's top edge, so it must follow DrawFrame.
  PutChar(kTitleLeftJoint);
  PutText(" MAIN MENU ");
  PutChar(kTitleRightJoint);
  MoveTo(25, 18);
  // HotkeyItem prints the text at the cursor, so MoveTo comes first; the text starts at column 25,
  // right behind the red letter in column 24.
  HotkeyItem(18, 24, 'W', "ish List (CDs,Albums...you want to get)");
  MoveTo(24, 8);
  // Here the letter falls inside the text: "Compact" starts at column 24, and D fills the second
  // of the two blanks, column 32.
  HotkeyItem(8, 32, 'D', "Compact  isc Collection");
  MoveTo(25, 10);
  HotkeyItem(10, 24, 'C', "assette Tape Collection");
  MoveTo(25, 12);
  HotkeyItem(12, 24, '8', "-Track Tape Collection");
  MoveTo(25, 14);
  HotkeyItem(14, 24, 'A', "lbum Collection");
  MoveTo(25, 16);
  HotkeyItem(16, 24, 'I', "nitial Menu (Name,Address...)");
  MoveTo(25, 19);
  HotkeyItem(19, 24, 'G', "raphical Representation of the PWK.");
  TextAt(16, 21, kWhite, kBlue, "(Make selection by entering the highlighted letter)");
  MenuFooter();
  MoveTo(1, 23);
}

}  // namespace

void MainMenu() {
  for (;;) {
    DrawMainMenu();
    int key = GetKey();
    if (key == kEsc || key == '0') return;
    // Upcasing lets 'd' and 'D' choose the same entry.
    switch (UpcaseKey(key)) {
      case 'D':
      case 'C':
      case '8':
      case 'A':
        BindMedia(static_cast<char>(UpcaseKey(key)));
        CollectionMenu();
        break;
      case 'W':
        BindMedia('W');
        WishListMenu();
        break;
      case 'I':
        InitializationMenu(ProfileVisit::kFromMainMenu);
        break;
      case 'G':
        CollectionGraph();
        break;
      default:
        break;
    }
  }
}

}  // namespace pwk
