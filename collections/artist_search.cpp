/*
 * Runs the artist search screen: it asks for a name, reads the media's file for entries with
 * exactly that artist, shows them in pages and then offers to print them. The matches live in the
 * catalogue's shared store, in slots 1 to found, and both the pages and the printout read them
 * from there. The store must therefore stay untouched between the search and the end of the
 * screen.
 */
#include "collections/artist_search.hpp"

#include <string>

#include "collections/printout_banner.hpp"
#include "console/console.hpp"
#include "console/dos_keys.hpp"
#include "console/screen_kit.hpp"
#include "host/host_files.hpp"
#include "host/host_paths.hpp"
#include "host/printer.hpp"
#include "store/catalogue.hpp"
#include "store/entry_store.hpp"
#include "store/media.hpp"

namespace pwk {

namespace {

// Eleven rows from row 11 fill rows 11 to 21, inside the black block that spans rows 10 to 22.
constexpr int kPageRows = 11;
constexpr int kFirstResultRow = 11;
constexpr size_t kParameterLength = 30;

// The clears and blocks of both layouts set only their background: their blanks keep
// whatever foreground was set before.
void DrawTitleBand(Console& con) {
  con.SetBackground(kLightGrey);
  con.ClearViewport();
  TextAt(con, 32, 2, kBlue, kLightGrey, "Search for Artist");
  PaintBlock(con, 1, 4, 80, 25, kBlue);
}

void DrawMediaLine(Console& con, std::string_view display_name) {
  // The name carries on where this text leaves the cursor, so the two calls must stay together.
  TextAt(con, 6, 24, kYellow, kBlue, "Media: ");
  con.PutText(display_name);
}

void DrawInputScreen(Console& con, std::string_view display_name) {
  DrawTitleBand(con);
  TextAt(con, 13, 6, kWhite, kBlue, "  Enter the Artists Name you would like to search for. ");
  con.PutLine();
  TextAt(con, 11, 6, kBlinkWhite, kBlue, "**");
  TextAt(con, 70, 6, kBlinkWhite, kBlue, "**");
  DrawMediaLine(con, display_name);
  PaintBlock(con, 11, 10, 67, 11, kCyan);
  con.SetForeground(kWhite);
  DrawFrame(con, 11, 10, 67, 11);
  TextAt(con, 12, 11, kWhite, kCyan, "Search Parameter:---> ");
  PaintBlock(con, 2, 15, 78, 20, kGreen);
  con.SetForeground(kWhite);
  DrawFrame(con, 2, 15, 78, 20);
  CharAt(con, 5, 17, kBlinkWhite, kGreen, '*');
  TextAt(con, 8, 17, kWhite, kGreen, "Enter the Artists name and the Platterwick will search");
  TextAt(con, 8, 18, kWhite, kGreen, "the entire ");
  con.PutText(display_name);
  con.PutText(" file and print all Artist and Titles that");
  TextAt(con, 8, 19, kWhite, kGreen,
         "EXACTLY match your search parameter.  After you enter the Artists");
  TextAt(con, 8, 20, kWhite, kGreen, "Name, hit ENTER.");
}

std::string ReadParameter(Console& con) {
  con.SetForeground(kBlack);
  con.SetBackground(kCyan);
  con.MoveTo(34, 11);
  // FindMatches compares exactly, so upcasing lets a typed "abba" find a stored "ABBA". The
  // upcased text is then drawn over what was typed.
  std::string parameter = UpcaseText(con.GetLine(kParameterLength));
  TextAt(con, 34, 11, kBlack, kCyan, parameter);
  return parameter;
}

// The screen's own pass over the file, by the same reading rules as a load, keeping
// only the entries whose artist is the parameter exactly.
int FindMatches(Catalogue& cat, const MediaType& media, std::string_view parameter) {
  EntryStore& store = cat.store;
  host::TextReader file(cat.drives.HostPath(media.file));
  int found = 0;
  while (!file.AtEnd()) {
    std::string artist = file.ReadLine(kArtistWidth);
    // The title is read before the artist is tested: skipping it for a mismatch would make the
    // next pass take a title for an artist.
    std::string title = file.ReadLine(kTitleWidth);
    // Matches past the store's slots cannot be kept; the reading goes on to the end.
    if (artist != parameter || found == store.Capacity()) continue;
    // Counted first because slots start at 1; the number of matches is thus also the last slot
    // used.
    ++found;
    store.SetArtist(found, artist);
    store.SetTitle(found, title);
  }
  file.Close();
  return found;
}

void DrawResultFrame(Console& con, std::string_view display_name) {
  PaintBlock(con, 2, 7, 79, 9, kCyan);
  TextAt(con, 3, 8, kBlue, kCyan, "Artist Name");
  TextAt(con, 34, 8, kBlue, kCyan, display_name);
  con.PutText(" Title");
  DrawFrame(con, 2, 7, 78, 8);
  PaintBlock(con, 4, 10, 79, 22, kBlack);
  DrawMediaLine(con, display_name);
}

// Shows the matches a page at a time, waiting for Enter after each one, the last included. With 25
// matches the pages start at slots 1, 12 and 23, and the third has 3 entries and 8 blank rows.
// With none the loop is never entered and the action prompt follows at once.
void ShowPages(Console& con, const EntryStore& store, int found) {
  for (int start = 1; start <= found; start += kPageRows) {
    PaintBlock(con, 2, 10, 79, 22, kBlack);
    con.SetForeground(kWhite);
    for (int row = 0; row < kPageRows; ++row) {
      int slot = start + row;
      // Slots past the last match are not read from the store; their rows get empty text.
      std::string_view artist = slot <= found ? store.Artist(slot) : std::string_view();
      std::string_view title = slot <= found ? store.Title(slot) : std::string_view();
      con.MoveTo(3, kFirstResultRow + row);
      con.PutText(artist);
      con.PutLine();
      con.MoveTo(34, kFirstResultRow + row);
      con.PutText(title);
      con.PutLine();
    }
    TextAt(con, 53, 23, kBlinkWhite, kBlue, "Hit Enter for more...");
    AwaitEnter(con);
    // The hint reaches column 73 but the action prompt drawn later on this row ends at column 65,
    // so the hint's tail would remain if it were not painted over.
    PaintBlock(con, 53, 23, 74, 23, kBlue);
  }
}

void DrawActionPrompt(Console& con) {
  TextAt(con, 15, 23, kWhite, kBlue, "(Make Selection by entering the Highlighted Letter)");
  TextAt(con, 6, 25, kRed, kBlue, "Esc");
  TextAt(con, 10, 25, kWhite, kBlue, "= Exit");
  TextAt(con, 18, 25, kRed, kBlue, "P");
  TextAt(con, 20, 25, kWhite, kBlue, "= Print");
  con.MoveTo(6, 25);
}

// Prints from the store without searching again, as a job of its own each time. With no matches
// the banner and the results heading still go out.
void PrintResults(Catalogue& cat, const MediaType& media, std::string_view parameter, int found) {
  const EntryStore& store = cat.store;
  host::PrinterStream& printer = cat.printer;
  PrintBanner([&](std::string_view bytes) { printer.Write(bytes); }, cat.start_date,
              media.display_name);
  for (int i = 0; i < 3; ++i) printer.WriteLine();
  printer.WriteLine("Results of " + std::string(parameter) + " search.");
  printer.WriteLine();
  for (int slot = 1; slot <= found; ++slot)
    printer.WriteLine(std::string(store.Artist(slot)) + "   " + std::string(store.Title(slot)));
  printer.EndJob();
}

}  // namespace

void ArtistSearch(Catalogue& cat, const MediaType& media) {
  Console& con = cat.console;
  const std::string_view name = media.display_name;
  // Earlier screens share this store, so it is emptied before the matches are put in.
  cat.store.Clear({});
  DrawInputScreen(con, name);
  const std::string parameter = ReadParameter(con);
  DrawTitleBand(con);
  TextAt(con, 6, 5, kYellow, kBlue, "Search Parameter :  ");
  con.SetForeground(kBlinkWhite);
  con.PutText(parameter);
  // Must come before the pages and the printing, which rely on both this count and the slots it
  // fills.
  const int found = FindMatches(cat, media, parameter);
  DrawResultFrame(con, name);
  ShowPages(con, cat.store, found);
  for (;;) {
    DrawActionPrompt(con);
    int key = con.GetKey();
    // The key 0 leaves as Esc does, although the prompt names only Esc. A key other than these and
    // P just draws the prompt again.
    if (key == kEsc || key == '0') return;
    if (UpcaseKey(key) == 'P') PrintResults(cat, media, parameter, found);
  }
}

}  // namespace pwk
