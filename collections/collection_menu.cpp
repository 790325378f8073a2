#include "collections/collection_menu.hpp"

#include <string_view>

#include "collections/alphabetical_printout.hpp"
#include "collections/artist_search.hpp"
#include "collections/data_entry_screen.hpp"
#include "collections/edit_screen.hpp"
#include "collections/media.hpp"
#include "collections/view_collection.hpp"
#include "shell/console_ops.hpp"
#include "shell/dos_keys.hpp"
#include "shell/screen_kit.hpp"

namespace pwk {

namespace {

void DrawCollectionMenu() {
  const std::string_view name = CurrentMedia.display_name;
  SetViewport(1, 1, 80, 25);
  SetForeground(kWhite);
  SetBackground(kBlue);
  ClearViewport();
  SetForeground(kBlue);
  PaintBlock(1, 1, 80, 3, kLightGrey);
  DrawFrame(1, 1, 79, 2);
  MoveTo(32, 2);
  PutText(name);
  PutText(" Collection ");
  SetForeground(kWhite);
  PaintBlock(1, 4, 80, 25, kBlue);
  PaintBlock(15, 6, 66, 19, kCyan);
  DrawFrame(15, 6, 66, 19);
  MoveTo(25, 10);
  HotkeyItem(10, 24, 'N', {"ew ", name, " Entry."});
  MoveTo(25, 12);
  HotkeyItem(12, 24, 'S', {"earch for a Specific ", name});
  MoveTo(25, 14);
  HotkeyItem(14, 24, 'V', {"iew ALL ", name, "s [Artist & Title]"});
  MoveTo(25, 16);
  HotkeyItem(16, 24, 'P', {"rint ALL ", name, "s [Artist & Title]"});
  MoveTo(25, 18);
  HotkeyItem(18, 24, 'E', {"dit ", name, "s [Artist & Title]"});
  TextAt(16, 21, kWhite, kBlue, "(Make Selection by entering the Highlighted Letter)");
  MenuFooter();
  MoveTo(1, 23);
}

}  // namespace

void CollectionMenu() {
  for (;;) {
    DrawCollectionMenu();
    int key = GetKey();
    if (key == kEsc || key == '0') return;
    switch (UpcaseKey(key)) {
      case 'N':
        DataEntryScreen();
        break;
      case 'S':
        ArtistSearch();
        break;
      case 'P':
        AlphabeticalPrintout();
        break;
      case 'V':
        ViewCollection();
        break;
      case 'E':
        EditScreen();
        break;
      default:
        break;
    }
  }
}

}  // namespace pwk
