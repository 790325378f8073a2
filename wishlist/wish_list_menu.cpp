/*
 * Runs the wish list's menu: a loop paints the whole screen, waits for a key and opens the
 * matching collection screen, handing it the wish list's media type so that it works on that list.
 * When the screen returns, the loop paints the menu again over whatever was left. Unknown keys
 * only cause a repaint, and Esc or '0' returns to the caller.
 */
#include "wishlist/wish_list_menu.hpp"

#include "collections/alphabetical_printout.hpp"
#include "collections/data_entry_screen.hpp"
#include "collections/edit_screen.hpp"
#include "collections/view_collection.hpp"
#include "console/console.hpp"
#include "console/dos_keys.hpp"
#include "console/screen_kit.hpp"
#include "store/catalogue.hpp"
#include "store/media.hpp"

namespace pwk {

namespace {

void DrawWishListMenu(Console& con, const Date& date) {
  con.SetViewport(1, 1, kScreenColumns, kScreenRows);
  con.ClearViewport();
  PaintBlock(con, 1, 1, 80, 3, kLightGrey);
  TextAt(con, 25, 2, kBlue, kLightGrey, " Wish List Selection Screen");
  DrawFrame(con, 1, 1, 79, 2);
  PaintBlock(con, 1, 4, 80, 25, kBlue);
  PaintBlock(con, 10, 6, 70, 10, kMagenta);
  // DrawFrame is given no colours, so white has to be set first or the frame would not be white.
  con.SetForeground(kWhite);
  DrawFrame(con, 10, 6, 70, 10);
  // Blue hot letters: this menu does not use the red HotkeyItem.
  CharAt(con, 19, 7, kBlue, kMagenta, 'N');
  TextAt(con, 20, 7, kWhite, kMagenta, "ew entry");
  CharAt(con, 48, 7, kBlue, kMagenta, 'V');
  TextAt(con, 49, 7, kWhite, kMagenta, "iew Wish List");
  CharAt(con, 19, 9, kBlue, kMagenta, 'P');
  TextAt(con, 20, 9, kWhite, kMagenta, "rint Wish List");
  CharAt(con, 48, 9, kBlue, kMagenta, 'E');
  TextAt(con, 49, 9, kWhite, kMagenta, "dit/Delete entry");
  TextAt(con, 7, 15, kYellow, kBlue,
         "The wish list is a collection of Artists/Titles of CDs, Albums, or");
  TextAt(con, 5, 16, kYellow, kBlue, "tapes that you want to eventually purchase.");
  // Comes after the blue block, which reaches down to row 25 and would otherwise paint over the
  // footer.
  MenuFooter(con, date);
}

}  // namespace

void WishListMenu(Catalogue& cat) {
  Console& con = cat.console;
  const MediaType& wishes = MediaByLetter(kWishListLetter);
  for (;;) {
    DrawWishListMenu(con, cat.start_date);
    int key = con.GetKey();
    if (key == kEsc || key == '0') return;
    // Upcasing lets 'n' and 'N' share a case.
    switch (UpcaseKey(key)) {
      case 'N':
        DataEntryScreen(cat, wishes);
        break;
      case 'V':
        ViewCollection(cat, wishes);
        break;
      case 'P':
        AlphabeticalPrintout(cat, wishes);
        break;
      case 'E':
        EditScreen(cat, wishes);
        break;
      default:
        break;
    }
  }
}

}  // namespace pwk
