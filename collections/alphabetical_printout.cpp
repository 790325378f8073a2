#include "collections/alphabetical_printout.hpp"

#include <string>

#include "collections/printout_banner.hpp"
#include "collections/printout_order.hpp"
#include "console/console.hpp"
#include "console/dos_keys.hpp"
#include "console/screen_kit.hpp"
#include "host/printer.hpp"
#include "profile/owner_profile.hpp"
#include "store/catalogue.hpp"
#include "store/entry_store.hpp"
#include "store/media.hpp"

namespace pwk {

namespace {

void ShowNotice(Console& con, std::string_view display_name) {
  con.ClearViewport();
  con.SetForeground(kWhite);
  PaintBlock(con, 15, 11, 65, 13, kRed);
  DrawFrame(con, 15, 11, 65, 12);
  con.MoveTo(19, 12);
  con.PutText("Please wait, alphabetizing ");
  con.PutText(display_name);
  con.PutText("s ...");
  con.PutLine();
  con.MoveTo(63, 12);
  // A slow printer keeps the program here a while: the notice must be on the terminal.
  con.Show();
}

void PrintHeader(PrinterStream& printer) {
  const std::string rule(kScreenColumns, static_cast<char>(kBoxHorizontal));
  printer.WriteLine();
  printer.WriteLine(rule);
  printer.WriteLine(RightAligned("Artist", 25) + RightAligned("Title", 30));
  printer.WriteLine(rule);
}

// The entry lines go out in blocks: the same bytes in the same order, without a write
// for every line of a long listing.
void PrintEntries(Catalogue& cat, int count) {
  constexpr size_t kBlockBytes = 1 << 16;
  const EntryStore& store = cat.store;
  PrinterStream& printer = cat.printer;
  std::string block;
  block.reserve(kBlockBytes + 128);
  for (int slot : PrintoutOrder(store, count)) {
    std::string_view artist = store.Artist(slot);
    block.append(kArtistWidth - artist.size(), ' ');
    block += artist;
    block += "    ";
    block += store.Title(slot);
    block += "\r\n";
    if (block.size() >= kBlockBytes) {
      printer.Write(block);
      block.clear();
    }
  }
  printer.Write(block);
}

void PrintFooter(PrinterStream& printer, int count, const MediaType& media,
                 const OwnerProfile& owner) {
  std::string total = "There is a total of " + std::to_string(count);
  if (media.letter == kWishListLetter)
    total += " Wish List entries in this collection.";
  else
    total += " " + std::string(media.display_name) + "s in this collection.";
  printer.WriteLine();
  printer.WriteLine();
  printer.WriteLine(total);
  printer.WriteLine();
  printer.WriteLine(owner.name);
  printer.WriteLine(owner.street + " " + owner.apt + " " + owner.city_town + " " + owner.state +
                    " " + owner.zip_code);
  printer.WriteLine();
  printer.WriteLine();
}

}  // namespace

void AlphabeticalPrintout(Catalogue& cat, const MediaType& media) {
  const OwnerProfile owner = ReadOwnerProfile(cat.drives);
  const int count =
      LoadCollection(cat, media, StoreClearing::kTenBlanks, nullptr, StoreUse::kReadOnly);
  const std::string_view name = media.display_name;
  ShowNotice(cat.console, name);
  PrintBanner(cat.printer, cat.StartDate, name);
  PrintHeader(cat.printer);
  PrintEntries(cat, count);
  PrintFooter(cat.printer, count, media, owner);
  cat.printer.EndJob();
  // The file's mapping goes with the screen: no later screen uses the entries.
  cat.store.Clear({});
}

}  // namespace pwk
