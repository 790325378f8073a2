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

// One line and its line end, as the sink gets them.
void PrintLine(const ByteSink& sink, std::string text = {}) {
  text += "\r\n";
  sink(text);
}

void PrintHeader(const ByteSink& sink) {
  const std::string rule(kScreenColumns, static_cast<char>(kBoxHorizontal));
  PrintLine(sink);
  PrintLine(sink, rule);
  PrintLine(sink, RightAligned("Artist", 25) + RightAligned("Title", 30));
  PrintLine(sink, rule);
}

// The entry lines go out in blocks: the same bytes in the same order, without a write
// for every line of a long listing.
void PrintEntries(const EntryStore& store, int count, const ByteSink& sink) {
  constexpr size_t kBlockBytes = 1 << 16;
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
      sink(block);
      block.clear();
    }
  }
  if (!block.empty()) sink(block);
}

void PrintFooter(const ByteSink& sink, int count, const MediaType& media,
                 const OwnerProfile& owner) {
  std::string total = "There is a total of " + std::to_string(count);
  if (media.letter == kWishListLetter)
    total += " Wish List entries in this collection.";
  else
    total += " " + std::string(media.display_name) + "s in this collection.";
  PrintLine(sink);
  PrintLine(sink);
  PrintLine(sink, total);
  PrintLine(sink);
  PrintLine(sink, owner.name);
  PrintLine(sink, owner.street + " " + owner.apt + " " + owner.city_town + " " + owner.state + " " +
                      owner.zip_code);
  PrintLine(sink);
  PrintLine(sink);
}

}  // namespace

void WritePrintout(const EntryStore& store, int count, const MediaType& media, const Date& date,
                   const OwnerProfile& owner, const ByteSink& sink) {
  PrintBanner(sink, date, media.display_name);
  PrintHeader(sink);
  PrintEntries(store, count, sink);
  PrintFooter(sink, count, media, owner);
}

void AlphabeticalPrintout(Catalogue& cat, const MediaType& media) {
  const OwnerProfile owner = ReadOwnerProfile(cat.drives);
  const int count =
      LoadCollection(cat, media, StoreClearing::kTenBlanks, nullptr, StoreUse::kReadOnly);
  ShowNotice(cat.console, media.display_name);
  WritePrintout(cat.store, count, media, cat.start_date, owner,
                [&](std::string_view bytes) { cat.printer.Write(bytes); });
  cat.printer.EndJob();
  // The file's mapping goes with the screen: no later screen uses the entries.
  cat.store.Clear({});
}

}  // namespace pwk
