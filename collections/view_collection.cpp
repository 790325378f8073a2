#include "collections/view_collection.hpp"

#include "collections/view_order.hpp"
#include "console/console.hpp"
#include "console/dos_keys.hpp"
#include "console/screen_kit.hpp"
#include "store/catalogue.hpp"
#include "store/entry_store.hpp"
#include "store/media.hpp"

namespace pwk {

namespace {

constexpr int kPageRows = 16;
constexpr int kFirstListRow = 7;

void DrawViewScreen(Console& con, const Date& date, std::string_view name) {
  con.SetViewport(1, 1, 80, 25);
  con.ClearViewport();
  con.SetForeground(kBlue);
  con.SetBackground(kLightGrey);
  con.SetViewport(1, 1, 80, 3);
  con.ClearViewport();
  con.SetViewport(1, 1, 80, 25);
  con.MoveTo(33, 2);
  con.PutText("View Collection");
  con.SetForeground(kYellow);
  PaintBlock(con, 1, 4, 80, 25, kBlue);
  TextAt(con, 3, 23, kYellow, kBlue, "Media: ");
  con.PutText(name);
  TextAt(con, 3, 5, kYellow, kBlue, "Artist Name");
  TextAt(con, 34, 5, kYellow, kBlue, name);
  con.PutText(" Title");
  con.MoveTo(3, 25);
  DateLine(con, date);
  DrawFrame(con, 1, 4, 79, 5);
  con.SetForeground(kWhite);
  PaintBlock(con, 2, 7, 79, 22, kBlack);
}

void ShowEntry(Console& con, const EntryStore& store, int slot, int page_row) {
  TextAt(con, 3, kFirstListRow + page_row, kWhite, kBlack, store.Artist(slot));
  TextAt(con, 34, kFirstListRow + page_row, kWhite, kBlack, store.Title(slot));
  con.PutLine();
}

void PleaseWait(Console& con) {
  TextAt(con, 63, 24, kBlinkWhite, kBlue, "Please Wait...");
  con.MoveTo(77, 24);
  con.SetForeground(kWhite);
  con.SetBackground(kBlack);
}

void PagePromptTexts(Console& con) {
  TextAt(con, 3, 24, kRed, kBlue, "Esc");
  TextAt(con, 6, 24, kWhite, kBlue, "ape = Exit");
  TextAt(con, 18, 24, kRed, kBlue, "C");
  TextAt(con, 19, 24, kWhite, kBlue, "ontinue");
  con.MoveTo(3, 24);
}

// True to go on to the next page, false on Escape.
bool PagePrompt(Console& con) {
  con.SetForeground(kWhite);
  PaintBlock(con, 1, 24, 79, 24, kBlue);
  for (;;) {
    PagePromptTexts(con);
    int key = con.GetKey();
    if (UpcaseKey(key) == 'C') return true;
    if (key == kEsc) return false;
  }
}

// Lists the entries page by page; the notice follows every first character's group.
void ScanAndShow(Console& con, const EntryStore& store, ViewOrder& order) {
  int page_row = 0;
  for (int step; (step = order.Next()) != ViewOrder::kListed;) {
    if (step == ViewOrder::kGroupDone) {
      PleaseWait(con);
      continue;
    }
    if (page_row < kPageRows) {
      ShowEntry(con, store, step, page_row++);
      continue;
    }
    if (!PagePrompt(con)) {
      con.SetForeground(kWhite);
      PaintBlock(con, 2, 7, 79, 22, kBlack);
      return;
    }
    con.SetForeground(kWhite);
    PaintBlock(con, 1, 24, 79, 24, kBlue);
    PaintBlock(con, 2, 7, 79, 22, kBlack);
    ShowEntry(con, store, step, 0);
    page_row = 1;
  }
}

void EndPromptTexts(Console& con) {
  TextAt(con, 55, 24, kWhite, kBlue, "Hit");
  TextAt(con, 59, 24, kRed, kBlue, "Esc");
  TextAt(con, 63, 24, kWhite, kBlue, "to Exit...");
}

}  // namespace

void ViewCollection(Catalogue& cat, const MediaType& media) {
  Console& con = cat.console;
  DrawViewScreen(con, cat.start_date, media.display_name);
  // The order watches the load, so the first page is ready as soon as the file is read.
  ViewOrder order(cat.store);
  order.Start(LoadCollection(cat, media, StoreClearing::kEmpty, &order, StoreUse::kReadOnly));
  ScanAndShow(con, cat.store, order);
  con.SetForeground(kWhite);
  PaintBlock(con, 1, 24, 79, 24, kBlue);
  do EndPromptTexts(con);
  while (con.GetKey() != kEsc);
  // The file's mapping goes with the screen: no later screen uses the entries.
  cat.store.Clear({});
}

}  // namespace pwk
