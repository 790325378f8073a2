/*
 * Paints a media's menu, reads one key and runs the matching screen, over and over until the user
 * leaves. Each pass starts with a full repaint, because a called screen such as the data entry
 * form draws over the same 80 by 25 area. The same catalogue and media are handed on, so the
 * chosen screen works on the collection whose name the menu shows.
 */
#include "collections/collection_menu.hpp"

#include <string_view>

#include "collections/alphabetical_printout.hpp"
#include "collections/artist_search.hpp"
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

// The letters given to HotkeyItem are the ones CollectionMenu switches on; a change to one needs
// the same change in the other.
void DrawCollectionMenu(Console& con, std::string_view name, const Date& date) {
  con.SetViewport(1, 1, 80, 25);
  con.SetForeground(kWhite);
  con.SetBackground(kBlue);
  con.ClearViewport();
  con.SetForeground(kBlue);
  PaintBlock(con, 1, 1, 80, 3, kLightGrey);
  DrawFrame(con, 1, 1, 79, 2);
  con.MoveTo(32, 2);
  con.PutText(name);
  con.PutText(" Collection ");
  con.SetForeground(kWhite);
  PaintBlock(con, 1, 4, 80, 25, kBlue);
  PaintBlock(con, 15, 6, 66, 19, kCyan);
  DrawFrame(con, 15, 6, 66, 19);
  con.MoveTo(25, 10);
  HotkeyItem(con, 10, 24, 'N', {"ew ", name, " Entry."});
  con.MoveTo(25, 12);
  HotkeyItem(con, 12, 24, 'S', {"earch for a Specific ", name});
  con.MoveTo(25, 14);
  HotkeyItem(con, 14, 24, 'V', {"iew ALL ", name, "s [Artist & Title]"});
  con.MoveTo(25, 16);
  HotkeyItem(con, 16, 24, 'P', {"rint ALL ", name, "s [Artist & Title]"});
  con.MoveTo(25, 18);
  HotkeyItem(con, 18, 24, 'E', {"dit ", name, "s [Artist & Title]"});
  TextAt(con, 16, 21, kWhite, kBlue, "(Make Selection by entering the Highlighted Letter)");
  MenuFooter(con, date);
  con.MoveTo(1, 23);
}

}  // namespace

void CollectionMenu(Catalogue& cat, const MediaType& media) {
  Console& con = cat.console;
  for (;;) {
    DrawCollectionMenu(con, media.display_name, cat.start_date);
    int key = con.GetKey();
    if (key == kEsc || key == '0') return;
    // Folding the case first lets n and N pick the same item; an unlisted key falls to default and
    // only causes a repaint.
    switch (UpcaseKey(key)) {
      case 'N':
        DataEntryScreen(cat, media);
        break;
      case 'S':
        ArtistSearch(cat, media);
        break;
      case 'P':
        AlphabeticalPrintout(cat, media);
        break;
      case 'V':
        ViewCollection(cat, media);
        break;
      case 'E':
        EditScreen(cat, media);
        break;
      default:
        break;
    }
  }
}

}  // namespace pwk
