/*
 * Asks for a title, looks it up in a freshly loaded store and lets the user retype, save or delete
 * the entry found. Retyped fields go into the store in memory only; the file changes when S or D
 * reaches SaveEdit. An EditedFile carries the path, stamp and slot from the load through every
 * save, so it must be filled by LoadForEdit and then ChooseEntry before the choice loop starts.
 */
#include "collections/edit_screen.hpp"

#include <string>
#include <string_view>

#include "collections/edit_session.hpp"
#include "console/console.hpp"
#include "console/dos_keys.hpp"
#include "console/screen_kit.hpp"
#include "store/catalogue.hpp"
#include "store/entry_store.hpp"
#include "store/media.hpp"

namespace pwk {

namespace {

constexpr int kTitleInputMax = 255;

void DrawTitleInput(Console& con, const Date& date, std::string_view display_name) {
  con.SetViewport(1, 1, kScreenColumns, kScreenRows);
  // The title band is cleared in the caller's foreground; the red comes with the title.
  con.SetBackground(kLightGrey);
  con.ClearViewport();
  TextAt(con, 35, 2, kRed, kLightGrey, "Edit Screen");
  DrawFrame(con, 1, 1, 79, 2);
  PaintBlock(con, 1, 4, 80, 25, kRed);
  TextAt(con, 30, 6, kWhite, kRed, "Enter");
  TextAt(con, 36, 6, kBlinkYellow, kRed, "TITLE");
  TextAt(con, 42, 6, kWhite, kRed, "to Edit");
  TextAt(con, 5, 10, kYellow, kRed, "Media Type: [");
  con.PutText(display_name);
  con.PutText("]");
  PaintBlock(con, 5, 11, 75, 12, kBlack);
  con.SetForeground(kWhite);
  DrawFrame(con, 5, 11, 75, 12);
  TextAt(con, 6, 12, kWhite, kBlack, ">>>");
  PaintBlock(con, 5, 15, 75, 20, kLightGrey);
  con.SetForeground(kRed);
  DrawFrame(con, 5, 15, 75, 20);
  TextAt(con, 6, 16, kRed, kLightGrey, "[*]");
  TextAt(con, 6, 17, kRed, kLightGrey,
         "   To find the Title you wish to EDIT, select media TYPE from the");
  TextAt(con, 6, 18, kRed, kLightGrey,
         "first Menu screen and View All Title and Artists. You must enter the");
  TextAt(con, 6, 19, kRed, kLightGrey,
         "TITLE exactly how it appears on the screen for the program to find it.");
  PaintBlock(con, 1, 23, 80, 25, kBlack);
  con.SetForeground(kWhite);
  con.MoveTo(7, 25);
  DateLine(con, date);
}

// Only the first 45 characters are upper-cased: a longer text cannot match a title anyway.
std::string SearchText(const std::string& typed) {
  // Bare Enter searches for this mixed-case word instead of an empty text, so it does not pick an
  // entry whose title is blank.
  if (typed.empty()) return "Invalid";
  std::string text = UpcaseText(std::string_view(typed).substr(0, kTitleWidth));
  // The tail is kept so that the text stays too long to match: 50 typed characters give 45
  // upper-cased plus 5 as typed, where a cut to 45 could hit a wrong title.
  if (typed.size() > kTitleWidth) text += typed.substr(kTitleWidth);
  return text;
}

// The comparison is exact, and among equal titles the lowest slot wins. Slots count from 1, which
// leaves 0 free for "not found".
int FindTitle(const EntryStore& store, int count, std::string_view title) {
  for (int slot = 1; slot <= count; ++slot)
    if (store.Title(slot) == title) return slot;
  return 0;
}

void ShowNoMatch(Console& con) {
  PaintBlock(con, 5, 12, 75, 13, kBlack);
  con.SetForeground(kWhite);
  DrawFrame(con, 5, 11, 75, 12);
  TextAt(con, 31, 12, kWhite, kBlack, "No Match Found!!!");
  TextAt(con, 1, 23, kRed, kBlack, "Esc");
  TextAt(con, 5, 23, kWhite, kBlack, "= Exit");
  PaintBlock(con, 1, 6, 80, 6, kRed);
  con.MoveTo(1, 23);
  while (con.GetKey() != kEsc) {
  }
}

void ShowEntry(Console& con, const EntryStore& store, int slot) {
  PaintBlock(con, 5, 15, 76, 21, kRed);
  TextAt(con, 13, 6, kWhite, kRed, "Choose HighLighted Letter for EDIT/DELETE Selection");
  TextAt(con, 28, 7, kWhite, kRed, "Enter A,T,D or Esc >>>");
  PaintBlock(con, 5, 12, 75, 13, kLightGrey);
  PaintBlock(con, 5, 15, 75, 16, kLightGrey);
  con.SetForeground(kBlack);
  DrawFrame(con, 5, 11, 75, 12);
  DrawFrame(con, 5, 15, 75, 16);
  CharAt(con, 6, 12, kRed, kLightGrey, 'A');
  TextAt(con, 7, 12, kBlack, kLightGrey, "rtist >> ");
  // The value starts where the label ends: 9 characters from column 7 put the artist at column 16,
  // and the 8 of the title label put the title at 15. ReenterArtist and ReenterTitle pass these
  // columns to ReadField, so labels and columns must change together.
  con.PutText(store.Artist(slot));
  CharAt(con, 6, 16, kRed, kLightGrey, 'T');
  TextAt(con, 7, 16, kBlack, kLightGrey, "itle >> ");
  con.PutText(store.Title(slot));
  CharAt(con, 2, 23, kRed, kBlack, 'S');
  TextAt(con, 3, 23, kWhite, kBlack, "ave");
  TextAt(con, 8, 23, kRed, kBlack, "Esc");
  TextAt(con, 11, 23, kWhite, kBlack, "ape = Abort");
  CharAt(con, 24, 23, kRed, kBlack, 'D');
  TextAt(con, 25, 23, kWhite, kBlack, "elete Entry");
}

// Typed straight into the slot's field in a one-row viewport; the line end of GetLine
// scrolls that row blank, and the upper-cased value is written back in place.
std::string ReadField(Console& con, int x1, int row, int max_length) {
  con.SetForeground(kBlack);
  con.SetBackground(kLightGrey);
  con.SetViewport(x1, row, 75, row);
  con.ClearViewport();
  std::string value = UpcaseText(con.GetLine(max_length));
  con.ClearViewport();
  con.PutText(value);
  // The other drawing here uses full-screen coordinates, so the one-row viewport must not outlive
  // the field.
  con.SetViewport(1, 1, kScreenColumns, kScreenRows);
  return value;
}

// An empty line is stored as an empty artist; the old text is not kept.
void ReenterArtist(Console& con, EntryStore& store, int slot) {
  store.SetArtist(slot, ReadField(con, 16, 12, kArtistWidth));
  PaintBlock(con, 20, 7, 75, 7, kRed);
  TextAt(con, 25, 7, kYellow, kRed, "Edit again, Select \"A\" or \"T\"");
  TextAt(con, 24, 8, kYellow, kRed, "Save, Delete or Escape to Abort");
}

void ReenterTitle(Console& con, EntryStore& store, int slot) {
  store.SetTitle(slot, ReadField(con, 15, 16, kTitleWidth));
  // MessageTail wipes row 23 after a save, so the Save and Escape hints are drawn again here.
  TextAt(con, 8, 23, kRed, kBlack, "Esc");
  CharAt(con, 2, 23, kRed, kBlack, 'S');
  TextAt(con, 11, 23, kWhite, kBlack, "ape = Abort");
  TextAt(con, 3, 23, kWhite, kBlack, "ave");
}

// The column lets a long message fit: the 65 characters of kRefusal from column 8 end at 72, but
// from the default 26 they would run to 90, past the 80-column screen.
void MessageTail(Console& con, std::string_view message, int column = 26) {
  PaintBlock(con, 1, 23, 50, 23, kBlack);
  TextAt(con, 1, 23, kRed, kBlack, "Esc");
  TextAt(con, 5, 23, kWhite, kBlack, "= Exit");
  PaintBlock(con, 5, 7, 75, 7, kRed);
  PaintBlock(con, 5, 8, 75, 8, kRed);
  TextAt(con, column, 8, kBlinkWhite, kRed, message);
}

// Where another window changed the entry (or deleted it) since this screen loaded it.
constexpr std::string_view kRefusal =
    "This collection was changed in another window: nothing was saved.";

// A refusal leaves the store and the EditedFile untouched, so the retyped text is still there for
// another try.
void Save(Catalogue& cat, EditedFile& file, bool leave_out, std::string_view saved) {
  if (SaveEdit(cat.store, file, leave_out) == EditSave::kSaved)
    MessageTail(cat.console, saved);
  else
    MessageTail(cat.console, kRefusal, 8);
}

// Only Esc leaves. A delete keeps the entry in memory, so a later save writes it back.
void ChoiceLoop(Catalogue& cat, EditedFile& file) {
  Console& con = cat.console;
  for (;;) {
    con.MoveTo(1, 23);
    int key = con.GetKey();
    if (key == kEsc) return;
    switch (UpcaseKey(key)) {
      case 'A':
        // The slot is read from file at each key, because a save that merges another program's
        // changes can move the entry.
        ReenterArtist(con, cat.store, file.slot);
        break;
      case 'T':
        ReenterTitle(con, cat.store, file.slot);
        break;
      case 'S':
        Save(cat, file, false, "<< Changes have been Saved >>");
        break;
      case 'D':
        Save(cat, file, true, "<< Deletions have been Saved >>");
        break;
      default:
        break;
    }
  }
}

}  // namespace

void EditScreen(Catalogue& cat, const MediaType& media) {
  Console& con = cat.console;
  DrawTitleInput(con, cat.start_date, media.display_name);
  // Loaded before the title is typed: a change made by another program during that wait shows up
  // as a different stamp at the save.
  EditedFile file = LoadForEdit(cat.store, cat.drives.HostPath(media.file));
  con.SetForeground(kWhite);
  con.SetBackground(kBlack);
  con.MoveTo(10, 12);
  const int slot = FindTitle(cat.store, file.count, SearchText(con.GetLine(kTitleInputMax)));
  if (slot == 0) {
    ShowNoMatch(con);
    return;
  }
  // Must come before the first retyping, since it copies the entry's text as the file holds it.
  ChooseEntry(cat.store, file, slot);
  ShowEntry(con, cat.store, slot);
  ChoiceLoop(cat, file);
}

}  // namespace pwk
