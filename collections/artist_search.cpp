#include "collections/artist_search.hpp"

#include <string>

#include "collections/entry_store.hpp"
#include "collections/media.hpp"
#include "collections/printout_banner.hpp"
#include "shell/console_ops.hpp"
#include "shell/dos_keys.hpp"
#include "shell/host_files.hpp"
#include "shell/host_paths.hpp"
#include "shell/printer.hpp"
#include "shell/screen_kit.hpp"

namespace pwk {

namespace {

constexpr int kPageRows = 11;
constexpr int kFirstResultRow = 11;
constexpr size_t kParameterLength = 30;

// The clears and blocks of both layouts set only their background: their blanks keep
// whatever foreground was set before.
void DrawTitleBand() {
  SetBackground(kLightGrey);
  ClearViewport();
  TextAt(32, 2, kBlue, kLightGrey, "Search for Artist");
  PaintBlock(1, 4, 80, 25, kBlue);
}

void DrawMediaLine(std::string_view display_name) {
  TextAt(6, 24, kYellow, kBlue, "Media: ");
  PutText(display_name);
}

void DrawInputScreen(std::string_view display_name) {
  DrawTitleBand();
  TextAt(13, 6, kWhite, kBlue, "  Enter the Artists Name you would like to search for. ");
  PutLine();
  TextAt(11, 6, kBlinkWhite, kBlue, "**");
  TextAt(70, 6, kBlinkWhite, kBlue, "**");
  DrawMediaLine(display_name);
  PaintBlock(11, 10, 67, 11, kCyan);
  SetForeground(kWhite);
  DrawFrame(11, 10, 67, 11);
  TextAt(12, 11, kWhite, kCyan, "Search Parameter:---> ");
  PaintBlock(2, 15, 78, 20, kGreen);
  SetForeground(kWhite);
  DrawFrame(2, 15, 78, 20);
  CharAt(5, 17, kBlinkWhite, kGreen, '*');
  TextAt(8, 17, kWhite, kGreen, "Enter the Artists name and the Platterwick will search");
  TextAt(8, 18, kWhite, kGreen, "the entire ");
  PutText(display_name);
  PutText(" file and print all Artist and Titles that");
  TextAt(8, 19, kWhite, kGreen,
         "EXACTLY match your search parameter.  After you enter the Artists");
  TextAt(8, 20, kWhite, kGreen, "Name, hit ENTER.");
}

std::string ReadParameter() {
  SetForeground(kBlack);
  SetBackground(kCyan);
  MoveTo(34, 11);
  std::string parameter = UpcaseText(GetLine(kParameterLength));
  TextAt(34, 11, kBlack, kCyan, parameter);
  return parameter;
}

// The screen's own pass over the file, by the same reading rules as a load, keeping
// only the entries whose artist is the parameter exactly.
int FindMatches(std::string_view parameter) {
  EntryStore& store = TheEntryStore();
  host::TextReader file(host::HostPath(CurrentMedia.file));
  int found = 0;
  while (!file.AtEnd()) {
    std::string artist = file.ReadLine(kArtistWidth);
    std::string title = file.ReadLine(kTitleWidth);
    // Matches past the store's slots cannot be kept; the reading goes on to the end.
    if (artist != parameter || found == store.Capacity()) continue;
    ++found;
    store.SetArtist(found, artist);
    store.SetTitle(found, title);
  }
  file.Close();
  return found;
}

void DrawResultFrame(std::string_view display_name) {
  PaintBlock(2, 7, 79, 9, kCyan);
  TextAt(3, 8, kBlue, kCyan, "Artist Name");
  TextAt(34, 8, kBlue, kCyan, display_name);
  PutText(" Title");
  DrawFrame(2, 7, 78, 8);
  PaintBlock(4, 10, 79, 22, kBlack);
  DrawMediaLine(display_name);
}

void ShowPages(int found) {
  const EntryStore& store = TheEntryStore();
  for (int start = 1; start <= found; start += kPageRows) {
    PaintBlock(2, 10, 79, 22, kBlack);
    SetForeground(kWhite);
    for (int row = 0; row < kPageRows; ++row) {
      int slot = start + row;
      std::string_view artist = slot <= found ? store.Artist(slot) : std::string_view();
      std::string_view title = slot <= found ? store.Title(slot) : std::string_view();
      MoveTo(3, kFirstResultRow + row);
      PutText(artist);
      PutLine();
      MoveTo(34, kFirstResultRow + row);
      PutText(title);
      PutLine();
    }
    TextAt(53, 23, kBlinkWhite, kBlue, "Hit Enter for more...");
    AwaitEnter();
    PaintBlock(53, 23, 74, 23, kBlue);
  }
}

void DrawActionPrompt() {
  TextAt(15, 23, kWhite, kBlue, "(Make Selection by entering the Highlighted Letter)");
  TextAt(6, 25, kRed, kBlue, "Esc");
  TextAt(10, 25, kWhite, kBlue, "= Exit");
  TextAt(18, 25, kRed, kBlue, "P");
  TextAt(20, 25, kWhite, kBlue, "= Print");
  MoveTo(6, 25);
}

void PrintResults(std::string_view parameter, int found) {
  const EntryStore& store = TheEntryStore();
  PrinterStream& printer = Printer();
  PrintBanner(CurrentMedia.display_name);
  for (int i = 0; i < 3; ++i) printer.WriteLine();
  printer.WriteLine("Results of " + std::string(parameter) + " search.");
  printer.WriteLine();
  for (int slot = 1; slot <= found; ++slot)
    printer.WriteLine(std::string(store.Artist(slot)) + "   " + std::string(store.Title(slot)));
  printer.EndJob();
}

}  // namespace

void ArtistSearch() {
  const std::string& name = CurrentMedia.display_name;
  TheEntryStore().Clear({});
  DrawInputScreen(name);
  const std::string parameter = ReadParameter();
  DrawTitleBand();
  TextAt(6, 5, kYellow, kBlue, "Search Parameter :  ");
  SetForeground(kBlinkWhite);
  PutText(parameter);
  const int found = FindMatches(parameter);
  DrawResultFrame(name);
  ShowPages(found);
  for (;;) {
    DrawActionPrompt();
    int key = GetKey();
    if (key == kEsc || key == '0') return;
    if (UpcaseKey(key) == 'P') PrintResults(parameter, found);
  }
}

}  // namespace pwk
