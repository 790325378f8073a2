#include "collections/data_entry_screen.hpp"

#include <string>

#include "collections/entry_store.hpp"
#include "collections/media.hpp"
#include "shell/console_ops.hpp"
#include "shell/dos_keys.hpp"
#include "shell/screen_kit.hpp"

namespace pwk {

namespace {

void DrawForm() {
  SetViewport(1, 1, 80, 25);
  ClearViewport();
  SetForeground(kBlue);
  PaintBlock(1, 1, 80, 3, kLightGrey);
  DrawFrame(1, 1, 79, 2);
  MoveTo(30, 2);
  PutText(" Data Entry Screen");
  PaintBlock(1, 4, 80, 25, kBlue);
  PaintBlock(5, 10, 75, 12, kCyan);
  DrawFrame(5, 10, 75, 12);
  SetForeground(kWhite);
  PaintBlock(5, 15, 75, 19, kGreen);
  DrawFrame(5, 15, 75, 19);
  TextAt(7, 16, kBlinkWhite, kGreen, "[*]");
  TextAt(13, 16, kWhite, kGreen, "To avoid operational errors, only enter letter characters or");
  TextAt(6, 17, kWhite, kGreen,
         "numbers when entering the Artists NAME! Do NOT use punctuation marks");
  TextAt(6, 18, kWhite, kGreen, "or any other symbols. Make sure you hit ENTER after your entry.");
  PaintBlock(1, 23, 80, 25, kBlack);
  SetForeground(kWhite);
  MoveTo(7, 25);
  DateLine();
  TextAt(3, 23, kYellow, kBlack, "Media: ");
  PutText(CurrentMedia.display_name);
}

// Reads one field in its one-row viewport and shows it as typed; returns it upper-cased.
std::string ReadField(int x1, int row, int x2, int max_length) {
  SetViewport(x1, row, x2, row);
  SetForeground(kWhite);
  std::string typed = GetLine(max_length);
  // Enter scrolled the row blank and left the cursor at its first column.
  PutText(typed);
  SetViewport(1, 1, 80, 25);
  return UpcaseText(typed);
}

// Reads keys at the choice bar until S (true) or Esc (false).
bool ChooseSave() {
  for (;;) {
    SetForeground(kWhite);
    PaintBlock(1, 24, 58, 24, kBlack);
    TextAt(3, 24, kRed, kBlack, "S");
    TextAt(4, 24, kWhite, kBlack, "ave");
    TextAt(9, 24, kRed, kBlack, "Esc");
    TextAt(13, 24, kWhite, kBlack, "= Abort ");
    MoveTo(3, 24);
    int key = GetKey();
    if (UpcaseKey(key) == 'S') return true;
    if (key == kEsc) return false;
  }
}

// The entry box of a collection that cannot take one more entry.
void RefuseFullCollection() {
  TextAt(7, 11, kBlue, kCyan, "This collection is full: it holds 500 entries, the most it can.");
  TextAt(7, 12, kBlue, kCyan, "Delete an entry with the Edit screen before adding a new one.");
}

// True to leave on Esc; any other key asks for another entry.
bool NextEntryPromptLeaves() {
  SetForeground(kWhite);
  PaintBlock(1, 24, 58, 24, kBlack);
  TextAt(3, 24, kRed, kBlack, "Esc");
  TextAt(7, 24, kWhite, kBlack, "= Exit");
  TextAt(17, 24, kWhite, kBlack, "any key for another entry... ");
  return GetKey() == kEsc;
}

}  // namespace

void DataEntryScreen() {
  do {
    const int count = LoadCollection(StoreClearing::kTenBlanks);
    DrawForm();
    if (count >= MaxEntries) {
      // A collection holds at most MaxEntries: the file takes no more.
      RefuseFullCollection();
      continue;
    }
    TextAt(7, 11, kBlue, kCyan, "Enter Artists name > ");
    Entry entry;
    entry.artist = ReadField(28, 11, 70, static_cast<int>(kArtistWidth));
    TextAt(7, 12, kBlue, kCyan, "Enter Title > ");
    entry.title = ReadField(20, 12, 70, static_cast<int>(kTitleWidth));
    if (ChooseSave()) AppendEntry(entry);
  } while (!NextEntryPromptLeaves());
}

}  // namespace pwk
