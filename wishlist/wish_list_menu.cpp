#include "wishlist/wish_list_menu.hpp"

#include "collections/alphabetical_printout.hpp"
#include "collections/data_entry_screen.hpp"
#include "collections/edit_screen.hpp"
#include "collections/media.hpp"
#include "collections/view_collection.hpp"
#include "shell/console_ops.hpp"
#include "shell/dos_keys.hpp"
#include "shell/screen_kit.hpp"

namespace pwk {

namespace {

void DrawWishListMenu() {
  SetViewport(1, 1, kScreenColumns, kScreenRows);
  ClearViewport();
  PaintBlock(1, 1, 80, 3, kLightGrey);
  TextAt(25, 2, kBlue, kLightGrey, " Wish List Selection Screen");
  DrawFrame(1, 1, 79, 2);
  PaintBlock(1, 4, 80, 25, kBlue);
  PaintBlock(10, 6, 70, 10, kMagenta);
  SetForeground(kWhite);
  DrawFrame(10, 6, 70, 10);
  // Blue hot letters: this menu does not use the red HotkeyItem.
  CharAt(19, 7, kBlue, kMagenta, 'N');
  TextAt(20, 7, kWhite, kMagenta, "ew entry");
  CharAt(48, 7, kBlue, kMagenta, 'V');
  TextAt(49, 7, kWhite, kMagenta, "iew Wish List");
  CharAt(19, 9, kBlue, kMagenta, 'P');
  TextAt(20, 9, kWhite, kMagenta, "rint Wish List");
  CharAt(48, 9, kBlue, kMagenta, 'E');
  TextAt(49, 9, kWhite, kMagenta, "dit/Delete entry");
  TextAt(7, 15, kYellow, kBlue,
         "The wish list is a collection of Artists/Titles of CDs, Albums, or");
  TextAt(5, 16, kYellow, kBlue, "tapes that you want to eventually purchase.");
  MenuFooter();
}

// The display name stays as the main menu bound it; only the file is bound again.
void BindWishFile() {
  CurrentMedia.file = kWishListFile;
}

}  // namespace

void WishListMenu() {
  for (;;) {
    DrawWishListMenu();
    int key = GetKey();
    if (key == kEsc || key == '0') return;
    switch (UpcaseKey(key)) {
      case 'N':
        BindWishFile();
        DataEntryScreen();
        break;
      case 'V':
        BindWishFile();
        ViewCollection();
        break;
      case 'P':
        BindWishFile();
        AlphabeticalPrintout();
        break;
      case 'E':
        BindWishFile();
        EditScreen();
        break;
      default:
        break;
    }
  }
}

}  // namespace pwk
