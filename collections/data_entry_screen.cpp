#include "collections/data_entry_screen.hpp"

#include <string>

#include "console/console.hpp"
#include "console/dos_keys.hpp"
#include "console/screen_kit.hpp"
#include "store/catalogue.hpp"
#include "store/entry_store.hpp"
#include "store/media.hpp"

namespace pwk {

namespace {

void DrawForm(Console& con, const Date& date, std::string_view display_name) {
  con.SetViewport(1, 1, 80, 25);
  con.ClearViewport();
  con.SetForeground(kBlue);
  PaintBlock(con, 1, 1, 80, 3, kLightGrey);
  DrawFrame(con, 1, 1, 79, 2);
  con.MoveTo(30, 2);
  con.PutText(" Data Entry Screen");
  PaintBlock(con, 1, 4, 80, 25, kBlue);
  PaintBlock(con, 5, 10, 75, 12, kCyan);
  DrawFrame(con, 5, 10, 75, 12);
  con.SetForeground(kWhite);
  PaintBlock(con, 5, 15, 75, 19, kGreen);
  DrawFrame(con, 5, 15, 75, 19);
  TextAt(con, 7, 16, kBlinkWhite, kGreen, "[*]");
  TextAt(con, 13, 16, kWhite, kGreen,
         "To avoid operational errors, only enter letter characters or");
  TextAt(con, 6, 17, kWhite, kGreen,
         "numbers when entering the Artists NAME! Do NOT use punctuation marks");
  TextAt(con, 6, 18, kWhite, kGreen,
         "or any other symbols. Make sure you hit ENTER after your entry.");
  PaintBlock(con, 1, 23, 80, 25, kBlack);
  con.SetForeground(kWhite);
  con.MoveTo(7, 25);
  DateLine(con, date);
  TextAt(con, 3, 23, kYellow, kBlack, "Media: ");
  con.PutText(display_name);
}

// Reads one field in its one-row viewport and shows it as typed; returns it upper-cased.
std::string ReadField(Console& con, int x1, int row, int x2, int max_length) {
  con.SetViewport(x1, row, x2, row);
  con.SetForeground(kWhite);
  std::string typed = con.GetLine(max_length);
  // Enter scrolled the row blank and left the cursor at its first column.
  con.PutText(typed);
  con.SetViewport(1, 1, 80, 25);
  return UpcaseText(typed);
}

// Reads keys at the choice bar until S (true) or Esc (false).
bool ChooseSave(Console& con) {
  for (;;) {
    con.SetForeground(kWhite);
    PaintBlock(con, 1, 24, 58, 24, kBlack);
    TextAt(con, 3, 24, kRed, kBlack, "S");
    TextAt(con, 4, 24, kWhite, kBlack, "ave");
    TextAt(con, 9, 24, kRed, kBlack, "Esc");
    TextAt(con, 13, 24, kWhite, kBlack, "= Abort ");
    con.MoveTo(3, 24);
    int key = con.GetKey();
    if (UpcaseKey(key) == 'S') return true;
    if (key == kEsc) return false;
  }
}

// The entry box of a collection that cannot take one more entry: what the file holds and
// what PWK_MAX_ENTRIES allows, which differ when the file was filled another way.
void RefuseFullCollection(Console& con, long held, int max_entries) {
  constexpr size_t kBoxWidth = 68;  // columns 7 to 74, inside the frame
  const std::string numbers = std::to_string(held) + " entries; PWK_MAX_ENTRIES allows " +
                              std::to_string(max_entries) + ".";
  std::string line = "This collection holds " + numbers;
  if (line.size() > kBoxWidth) line = "Holds " + numbers;
  TextAt(con, 7, 11, kBlue, kCyan, line);
  TextAt(con, 7, 12, kBlue, kCyan, "Delete an entry with the Edit screen before adding a new one.");
}

// True to leave on Esc; any other key asks for another entry.
bool NextEntryPromptLeaves(Console& con) {
  con.SetForeground(kWhite);
  PaintBlock(con, 1, 24, 58, 24, kBlack);
  TextAt(con, 3, 24, kRed, kBlack, "Esc");
  TextAt(con, 7, 24, kWhite, kBlack, "= Exit");
  TextAt(con, 17, 24, kWhite, kBlack, "any key for another entry... ");
  return con.GetKey() == kEsc;
}

}  // namespace

void DataEntryScreen(Catalogue& cat, const MediaType& media) {
  Console& con = cat.console;
  do {
    const int count = LoadCollection(cat, media, StoreClearing::kTenBlanks);
    DrawForm(con, cat.start_date, media.display_name);
    if (count >= cat.settings.max_entries) {
      // A collection holds at most PWK_MAX_ENTRIES (500 unless set): the file takes no more.
      RefuseFullCollection(con, count, cat.settings.max_entries);
      continue;
    }
    TextAt(con, 7, 11, kBlue, kCyan, "Enter Artists name > ");
    Entry entry;
    entry.artist = ReadField(con, 28, 11, 70, static_cast<int>(kArtistWidth));
    TextAt(con, 7, 12, kBlue, kCyan, "Enter Title > ");
    entry.title = ReadField(con, 20, 12, 70, static_cast<int>(kTitleWidth));
    // The count above may be old: another window can have filled the file since.
    if (ChooseSave(con) && !AppendEntry(cat, media, entry))
      RefuseFullCollection(con, CountCollection(cat, media.file), cat.settings.max_entries);
  } while (!NextEntryPromptLeaves(con));
}

}  // namespace pwk
