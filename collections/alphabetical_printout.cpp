#include "collections/alphabetical_printout.hpp"

#include <string>

#include "collections/entry_store.hpp"
#include "collections/media.hpp"
#include "collections/printout_banner.hpp"
#include "collections/printout_order.hpp"
#include "profile/owner_profile.hpp"
#include "shell/console_ops.hpp"
#include "shell/dos_keys.hpp"
#include "shell/printer.hpp"
#include "shell/screen_kit.hpp"

namespace pwk {

namespace {

constexpr std::string_view kWishListName = "Wish List";

void ShowNotice(std::string_view display_name) {
  ClearViewport();
  SetForeground(kWhite);
  PaintBlock(15, 11, 65, 13, kRed);
  DrawFrame(15, 11, 65, 12);
  MoveTo(19, 12);
  PutText("Please wait, alphabetizing ");
  PutText(display_name);
  PutText("s ...");
  PutLine();
  MoveTo(63, 12);
  // A slow printer keeps the program here a while: the notice must be on the terminal.
  ShowScreen();
}

void PrintHeader() {
  PrinterStream& printer = Printer();
  const std::string rule(kScreenColumns, static_cast<char>(kBoxHorizontal));
  printer.WriteLine();
  printer.WriteLine(rule);
  printer.WriteLine(RightAligned("Artist", 25) + RightAligned("Title", 30));
  printer.WriteLine(rule);
}

// The entry lines go out in blocks: the same bytes in the same order, without a write
// for every line of a long listing.
void PrintEntries(int count) {
  constexpr size_t kBlockBytes = 1 << 16;
  const EntryStore& store = TheEntryStore();
  PrinterStream& printer = Printer();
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

void PrintFooter(int count, std::string_view display_name, const OwnerProfile& owner) {
  PrinterStream& printer = Printer();
  std::string total = "There is a total of " + std::to_string(count);
  if (display_name == kWishListName)
    total += " Wish List entries in this collection.";
  else
    total += " " + std::string(display_name) + "s in this collection.";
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

void AlphabeticalPrintout() {
  const OwnerProfile owner = ReadOwnerProfile();
  const int count = LoadCollection(StoreClearing::kTenBlanks);
  const std::string& name = CurrentMedia.display_name;
  ShowNotice(name);
  PrintBanner(name);
  PrintHeader();
  PrintEntries(count);
  PrintFooter(count, name, owner);
  Printer().EndJob();
}

}  // namespace pwk
