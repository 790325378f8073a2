#include "collections/view_collection.hpp"

#include <optional>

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

// What the view lists. The first page comes from a skim of the file, which keeps only
// the entries that page needs (and one more, to know whether another page follows); the
// whole store and its order are made only when the user pages on past it.
class ViewedEntries {
 public:
  ViewedEntries(Catalogue& cat, const MediaType& media) : cat_(cat), media_(media) {
    FirstEntries first(kPageRows + 1);
    const int count = SkimCollection(cat, media, first);
    const int chosen = first.Fill(page_);
    page_order_.Start(chosen);
    partial_ = chosen < count;
  }
  const EntryStore& Store() const { return whole_ ? cat_.store : page_; }
  int Next() { return whole_ ? whole_->Next() : page_order_.Next(); }
  // Past the first page: the entry after the `shown` first ones, as the whole order
  // lists it (the same entry the first page's order has just handed out).
  int GoOnPast(int shown, int step) {
    if (!partial_ || whole_) return step;
    // The order watches the load, so the entries of the first keys are ready as soon as
    // the file is read.
    whole_.emplace(cat_.store);
    whole_->Start(
        LoadCollection(cat_, media_, StoreClearing::kEmpty, &*whole_, StoreUse::kReadFew));
    // The group marks up to that entry were given with the first page's.
    for (int listed = 0; (step = whole_->Next()) != ViewOrder::kListed;)
      if (step != ViewOrder::kGroupDone && listed++ == shown) break;
    return step;
  }

 private:
  Catalogue& cat_;
  const MediaType& media_;
  EntryStore page_;
  ViewOrder page_order_{page_};
  bool partial_ = false;
  std::optional<ViewOrder> whole_;
};

// Lists the entries page by page; the notice follows every first character's group.
void ScanAndShow(Console& con, ViewedEntries& entries) {
  int page_row = 0;
  for (int step; (step = entries.Next()) != ViewOrder::kListed;) {
    if (step == ViewOrder::kGroupDone) {
      PleaseWait(con);
      continue;
    }
    if (page_row < kPageRows) {
      ShowEntry(con, entries.Store(), step, page_row++);
      continue;
    }
    if (!PagePrompt(con)) {
      con.SetForeground(kWhite);
      PaintBlock(con, 2, 7, 79, 22, kBlack);
      return;
    }
    step = entries.GoOnPast(kPageRows, step);
    con.SetForeground(kWhite);
    if (step == ViewOrder::kListed) {
      // The file lost entries since the first page was chosen: nothing is left to list.
      PaintBlock(con, 2, 7, 79, 22, kBlack);
      return;
    }
    PaintBlock(con, 1, 24, 79, 24, kBlue);
    PaintBlock(con, 2, 7, 79, 22, kBlack);
    ShowEntry(con, entries.Store(), step, 0);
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
  {
    ViewedEntries entries(cat, media);
    ScanAndShow(con, entries);
  }
  con.SetForeground(kWhite);
  PaintBlock(con, 1, 24, 79, 24, kBlue);
  do EndPromptTexts(con);
  while (con.GetKey() != kEsc);
  // The file's mapping goes with the screen: no later screen uses the entries.
  cat.store.Clear({});
}

}  // namespace pwk
