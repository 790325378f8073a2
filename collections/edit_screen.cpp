#include "collections/edit_screen.hpp"

#include <string>
#include <string_view>

#include "collections/entry_store.hpp"
#include "collections/media.hpp"
#include "shell/console_ops.hpp"
#include "shell/dos_keys.hpp"
#include "shell/screen_kit.hpp"

namespace pwk {

namespace {

constexpr int kTitleInputMax = 255;

void DrawTitleInput() {
  SetViewport(1, 1, kScreenColumns, kScreenRows);
  // The title band is cleared in the caller's foreground; the red comes with the title.
  SetBackground(kLightGrey);
  ClearViewport();
  TextAt(35, 2, kRed, kLightGrey, "Edit Screen");
  DrawFrame(1, 1, 79, 2);
  PaintBlock(1, 4, 80, 25, kRed);
  TextAt(30, 6, kWhite, kRed, "Enter");
  TextAt(36, 6, kBlinkYellow, kRed, "TITLE");
  TextAt(42, 6, kWhite, kRed, "to Edit");
  TextAt(5, 10, kYellow, kRed, "Media Type: [");
  PutText(CurrentMedia.display_name);
  PutText("]");
  PaintBlock(5, 11, 75, 12, kBlack);
  SetForeground(kWhite);
  DrawFrame(5, 11, 75, 12);
  TextAt(6, 12, kWhite, kBlack, ">>>");
  PaintBlock(5, 15, 75, 20, kLightGrey);
  SetForeground(kRed);
  DrawFrame(5, 15, 75, 20);
  TextAt(6, 16, kRed, kLightGrey, "[*]");
  TextAt(6, 17, kRed, kLightGrey,
         "   To find the Title you wish to EDIT, select media TYPE from the");
  TextAt(6, 18, kRed, kLightGrey,
         "first Menu screen and View All Title and Artists. You must enter the");
  TextAt(6, 19, kRed, kLightGrey,
         "TITLE exactly how it appears on the screen for the program to find it.");
  PaintBlock(1, 23, 80, 25, kBlack);
  SetForeground(kWhite);
  MoveTo(7, 25);
  DateLine();
}

// Only the first 45 characters are upper-cased: a longer text cannot match a title anyway.
std::string SearchText(const std::string& typed) {
  if (typed.empty()) return "Invalid";
  std::string text = UpcaseText(std::string_view(typed).substr(0, kTitleWidth));
  if (typed.size() > kTitleWidth) text += typed.substr(kTitleWidth);
  return text;
}

int FindTitle(int count, std::string_view title) {
  const EntryStore& store = TheEntryStore();
  for (int slot = 1; slot <= count; ++slot)
    if (store.Title(slot) == title) return slot;
  return 0;
}

void ShowNoMatch() {
  PaintBlock(5, 12, 75, 13, kBlack);
  SetForeground(kWhite);
  DrawFrame(5, 11, 75, 12);
  TextAt(31, 12, kWhite, kBlack, "No Match Found!!!");
  TextAt(1, 23, kRed, kBlack, "Esc");
  TextAt(5, 23, kWhite, kBlack, "= Exit");
  PaintBlock(1, 6, 80, 6, kRed);
  MoveTo(1, 23);
  while (GetKey() != kEsc) {
  }
}

void ShowEntry(int slot) {
  const EntryStore& store = TheEntryStore();
  PaintBlock(5, 15, 76, 21, kRed);
  TextAt(13, 6, kWhite, kRed, "Choose HighLighted Letter for EDIT/DELETE Selection");
  TextAt(28, 7, kWhite, kRed, "Enter A,T,D or Esc >>>");
  PaintBlock(5, 12, 75, 13, kLightGrey);
  PaintBlock(5, 15, 75, 16, kLightGrey);
  SetForeground(kBlack);
  DrawFrame(5, 11, 75, 12);
  DrawFrame(5, 15, 75, 16);
  CharAt(6, 12, kRed, kLightGrey, 'A');
  TextAt(7, 12, kBlack, kLightGrey, "rtist >> ");
  PutText(store.Artist(slot));
  CharAt(6, 16, kRed, kLightGrey, 'T');
  TextAt(7, 16, kBlack, kLightGrey, "itle >> ");
  PutText(store.Title(slot));
  CharAt(2, 23, kRed, kBlack, 'S');
  TextAt(3, 23, kWhite, kBlack, "ave");
  TextAt(8, 23, kRed, kBlack, "Esc");
  TextAt(11, 23, kWhite, kBlack, "ape = Abort");
  CharAt(24, 23, kRed, kBlack, 'D');
  TextAt(25, 23, kWhite, kBlack, "elete Entry");
}

// Typed straight into the slot's field in a one-row viewport; the line end of GetLine
// scrolls that row blank, and the upper-cased value is written back in place.
std::string ReadField(int x1, int row, int max_length) {
  SetForeground(kBlack);
  SetBackground(kLightGrey);
  SetViewport(x1, row, 75, row);
  ClearViewport();
  std::string value = UpcaseText(GetLine(max_length));
  ClearViewport();
  PutText(value);
  SetViewport(1, 1, kScreenColumns, kScreenRows);
  return value;
}

void ReenterArtist(int slot) {
  TheEntryStore().SetArtist(slot, ReadField(16, 12, kArtistWidth));
  PaintBlock(20, 7, 75, 7, kRed);
  TextAt(25, 7, kYellow, kRed, "Edit again, Select \"A\" or \"T\"");
  TextAt(24, 8, kYellow, kRed, "Save, Delete or Escape to Abort");
}

void ReenterTitle(int slot) {
  TheEntryStore().SetTitle(slot, ReadField(15, 16, kTitleWidth));
  TextAt(8, 23, kRed, kBlack, "Esc");
  CharAt(2, 23, kRed, kBlack, 'S');
  TextAt(11, 23, kWhite, kBlack, "ape = Abort");
  TextAt(3, 23, kWhite, kBlack, "ave");
}

void MessageTail(std::string_view message) {
  PaintBlock(1, 23, 50, 23, kBlack);
  TextAt(1, 23, kRed, kBlack, "Esc");
  TextAt(5, 23, kWhite, kBlack, "= Exit");
  PaintBlock(5, 7, 75, 7, kRed);
  PaintBlock(5, 8, 75, 8, kRed);
  TextAt(26, 8, kBlinkWhite, kRed, message);
}

// Only Esc leaves. A delete keeps the entry in memory, so a later save writes it back.
void ChoiceLoop(int count, int slot) {
  for (;;) {
    MoveTo(1, 23);
    int key = GetKey();
    if (key == kEsc) return;
    switch (UpcaseKey(key)) {
      case 'A':
        ReenterArtist(slot);
        break;
      case 'T':
        ReenterTitle(slot);
        break;
      case 'S':
        RewriteCollection(count);
        MessageTail("<< Changes have been Saved >>");
        break;
      case 'D':
        RewriteCollection(count, slot);
        MessageTail("<< Deletions have been Saved >>");
        break;
      default:
        break;
    }
  }
}

}  // namespace

void EditScreen() {
  DrawTitleInput();
  const int count = LoadCollection(StoreClearing::kEmpty);
  SetForeground(kWhite);
  SetBackground(kBlack);
  MoveTo(10, 12);
  const int slot = FindTitle(count, SearchText(GetLine(kTitleInputMax)));
  if (slot == 0) {
    ShowNoMatch();
    return;
  }
  ShowEntry(slot);
  ChoiceLoop(count, slot);
}

}  // namespace pwk
