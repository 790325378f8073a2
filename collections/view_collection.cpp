#include "collections/view_collection.hpp"

#include "collections/entry_store.hpp"
#include "collections/media.hpp"
#include "collections/view_order.hpp"
#include "shell/console_ops.hpp"
#include "shell/dos_keys.hpp"
#include "shell/screen_kit.hpp"

namespace pwk {

namespace {

constexpr int kPageRows = 16;
constexpr int kFirstListRow = 7;

void DrawViewScreen() {
  SetViewport(1, 1, 80, 25);
  ClearViewport();
  SetForeground(kBlue);
  SetBackground(kLightGrey);
  SetViewport(1, 1, 80, 3);
  ClearViewport();
  SetViewport(1, 1, 80, 25);
  MoveTo(33, 2);
  PutText("View Collection");
  SetForeground(kYellow);
  PaintBlock(1, 4, 80, 25, kBlue);
  const std::string& name = CurrentMedia.display_name;
  TextAt(3, 23, kYellow, kBlue, "Media: ");
  PutText(name);
  TextAt(3, 5, kYellow, kBlue, "Artist Name");
  TextAt(34, 5, kYellow, kBlue, name);
  PutText(" Title");
  MoveTo(3, 25);
  DateLine();
  DrawFrame(1, 4, 79, 5);
  SetForeground(kWhite);
  PaintBlock(2, 7, 79, 22, kBlack);
}

void ShowEntry(int slot, int page_row) {
  const EntryStore& store = TheEntryStore();
  TextAt(3, kFirstListRow + page_row, kWhite, kBlack, store.Artist(slot));
  TextAt(34, kFirstListRow + page_row, kWhite, kBlack, store.Title(slot));
  PutLine();
}

void PleaseWait() {
  TextAt(63, 24, kBlinkWhite, kBlue, "Please Wait...");
  MoveTo(77, 24);
  SetForeground(kWhite);
  SetBackground(kBlack);
}

void PagePromptTexts() {
  TextAt(3, 24, kRed, kBlue, "Esc");
  TextAt(6, 24, kWhite, kBlue, "ape = Exit");
  TextAt(18, 24, kRed, kBlue, "C");
  TextAt(19, 24, kWhite, kBlue, "ontinue");
  MoveTo(3, 24);
}

// True to go on to the next page, false on Escape.
bool PagePrompt() {
  SetForeground(kWhite);
  PaintBlock(1, 24, 79, 24, kBlue);
  for (;;) {
    PagePromptTexts();
    int key = GetKey();
    if (UpcaseKey(key) == 'C') return true;
    if (key == kEsc) return false;
  }
}

// Lists the entries page by page; the notice follows every first character's group.
void ScanAndShow(int count) {
  const ViewOrder order = OrderForView(TheEntryStore(), count);
  int page_row = 0;
  size_t next = 0;
  for (int group_end : order.group_end) {
    for (; next < static_cast<size_t>(group_end); ++next) {
      if (page_row < kPageRows) {
        ShowEntry(order.slots[next], page_row++);
        continue;
      }
      if (!PagePrompt()) {
        SetForeground(kWhite);
        PaintBlock(2, 7, 79, 22, kBlack);
        return;
      }
      SetForeground(kWhite);
      PaintBlock(1, 24, 79, 24, kBlue);
      PaintBlock(2, 7, 79, 22, kBlack);
      ShowEntry(order.slots[next], 0);
      page_row = 1;
    }
    PleaseWait();
  }
}

void EndPromptTexts() {
  TextAt(55, 24, kWhite, kBlue, "Hit");
  TextAt(59, 24, kRed, kBlue, "Esc");
  TextAt(63, 24, kWhite, kBlue, "to Exit...");
}

}  // namespace

void ViewCollection() {
  DrawViewScreen();
  const int count = LoadCollection(StoreClearing::kEmpty);
  ScanAndShow(count);
  SetForeground(kWhite);
  PaintBlock(1, 24, 79, 24, kBlue);
  do EndPromptTexts();
  while (GetKey() != kEsc);
}

}  // namespace pwk
