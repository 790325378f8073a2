/*
 * Paints the main menu and opens the screen for the key pressed, over and over until Esc or 0.
 * MainMenu draws everything through DrawMainMenu, waits for one key, then hands control to the
 * chosen screen until that returns. The screens work on the caller's Catalogue or on its console
 * and drives, so nothing is kept here between turns.
 */
#include "catalogue/main_menu.hpp"

#include "collections/collection_menu.hpp"
#include "console/console.hpp"
#include "console/dos_keys.hpp"
#include "console/screen_kit.hpp"
#include "graph/collection_graph.hpp"
#include "profile/initialization_menu.hpp"
#include "store/catalogue.hpp"
#include "store/media.hpp"
#include "wishlist/wish_list_menu.hpp"

namespace pwk {

namespace {

void DrawMainMenu(Console& con, const Date& date) {
  con.SetForeground(kWhite);
  con.SetBackground(kBlue);
  con.ClearViewport();
  con.SetForeground(kBlue);
  con.SetBackground(kLightGrey);
  con.ClearViewport();
  DrawFrame(con, 1, 1, 79, 2);
  con.MoveTo(30, 2);
  con.PutText("PLATTERWICK");
  con.SetForeground(kWhite);
  PaintBlock(con, 1, 4, 80, 25, kBlue);
  PaintBlock(con, 16, 6, 66, 20, kCyan);
  DrawFrame(con, 15, 6, 66, 19);
  con.MoveTo(34, 6);
  con.PutChar(kTitleLeftJoint);
  // The benchmarks wait for this title to tell that the menu is back, so its text must change in
  // both places.
  con.PutText(" MAIN MENU ");
  con.PutChar(kTitleRightJoint);
  con.MoveTo(25, 18);
  // HotkeyItem takes the row before the column, MoveTo the column before the row.
  HotkeyItem(con, 18, 24, 'W', "ish List (CDs,Albums...you want to get)");
  con.MoveTo(24, 8);
  // From column 24, "Compact " fills 24 to 31, so the second blank falls on 32, the column given
  // for the D.
  HotkeyItem(con, 8, 32, 'D', "Compact  isc Collection");
  con.MoveTo(25, 10);
  HotkeyItem(con, 10, 24, 'C', "assette Tape Collection");
  con.MoveTo(25, 12);
  HotkeyItem(con, 12, 24, '8', "-Track Tape Collection");
  con.MoveTo(25, 14);
  HotkeyItem(con, 14, 24, 'A', "lbum Collection");
  con.MoveTo(25, 16);
  HotkeyItem(con, 16, 24, 'I', "nitial Menu (Name,Address...)");
  con.MoveTo(25, 19);
  HotkeyItem(con, 19, 24, 'G', "raphical Representation of the PWK.");
  TextAt(con, 16, 21, kWhite, kBlue, "(Make selection by entering the highlighted letter)");
  MenuFooter(con, date);
  con.MoveTo(1, 23);
}

}  // namespace

void MainMenu(Catalogue& cat) {
  Console& con = cat.console;
  for (;;) {
    DrawMainMenu(con, cat.start_date);
    int key = con.GetKey();
    if (key == kEsc || key == '0') return;
    switch (UpcaseKey(key)) {
      case 'D':
      case 'C':
      case '8':
      case 'A':
        CollectionMenu(cat, MediaByLetter(static_cast<char>(UpcaseKey(key))));
        break;
      case 'W':
        WishListMenu(cat);
        break;
      case 'I':
        InitializationMenu(con, cat.drives, ProfileVisit::kFromMainMenu);
        break;
      case 'G':
        CollectionGraph(cat);
        break;
      // Another key only brings a full redraw, which startup_bench measures with x.
      default:
        break;
    }
  }
}

}  // namespace pwk
