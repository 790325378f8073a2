// The artist search: exact matching, the pages of eleven, the prompt and the printout.
#include "collections/artist_search.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/program_stop.hpp"
#include "console/screen_kit.hpp"
#include "host/printer.hpp"
#include "store/media.hpp"
#include "tests/support/headless.hpp"

namespace pwk {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;
using testing::RunsToTheEnd;

// Runs ArtistSearch on a headless console with scripted keys and compares screen cells, cursor and
// printed bytes with the expected ones. The fixture writes CDDATA.DAT to a temporary drive, a test
// queues its keys, and the search then works through both and prints to LPT1.PRN on the same
// drive. When the keys run out before the search returns, RunsToTheEnd gives false; tests use this
// to halt at a chosen wait and look at the screen. File and keys must therefore be in place before
// the call.
std::string CollectionBytes(const Entries& entries) {
  std::string bytes;
  for (const auto& [artist, title] : entries) bytes += artist + "\r\n" + title + "\r\n";
  return bytes;
}

// Lines 1 to 9 of a search printout for the compact discs on Monday, March 2, 2026.
std::string PrintoutHead(std::string_view parameter) {
  // The name between the two bars is padded to the 24 columns of the rule, so the three box lines
  // end in the same column. The parameter goes in as given: callers pass it upper-cased, and an
  // empty one leaves two blanks between "of" and "search".
  const std::string box(27, ' ');
  const std::string rule(24, '\xCD');
  return box + "\xC9" + rule + "\xBB\r\n" + box + "\xBA  PLATTERWICK           \xBA\r\n" + box +
         "\xC8" + rule + "\xBC\r\n\r\n\r\n" +
         "              Monday, March 2, 2026 Compact Disc Collection\r\n\r\n\r\n\r\n" +
         "Results of " + std::string(parameter) + " search.\r\n\r\n";
}

// Surrounds the matches for BEATLES with near misses: a longer name, a trailing blank, a missing
// last letter and lower case. The parameter is upper-cased but the file's lines are not, so
// "beatles" in the file stays unmatched. LET IT BE is there twice because duplicates must both be
// listed, and the two entries without an artist serve the empty parameter.
const Entries kCollection = {
    {"BEATLES", "ABBEY ROAD"},      {"THE BEATLES", "NOT THIS"},
    {"BEATLES ", "TRAILING BLANK"}, {"BEATLE", "TOO SHORT"},
    {"beatles", "LOWER CASE"},      {"", "NO ARTIST"},
    {"BEATLES", "LET IT BE"},       {"ABBA", "GOLD"},
    {"BEATLES", "LET IT BE"},       {"", ""},
};

class ArtistSearchTest : public ::testing::Test {
 protected:
  void SetUp() override { drive.Write("CDDATA.DAT", CollectionBytes(kCollection)); }
  // Gives an empty string when no printer file exists, so a case that prints nothing can be
  // compared like the others.
  std::string Printed() const { return drive.Exists("LPT1.PRN") ? drive.Read("LPT1.PRN") : ""; }

  // The catalogue is built from the console and the drive, and members are built in the order they
  // are declared, so cat has to stay below both.
  testing::TempDrive drive;
  testing::HeadlessConsole screen;
  testing::TestCatalogue cat{screen.console, drive};
  const MediaType& media = MediaByLetter('D');
};

TEST_F(ArtistSearchTest, FindsTheExactArtistTypedInAnyCase) {
  screen.Type("beatles\r");
  ASSERT_FALSE(RunsToTheEnd([&] { ArtistSearch(cat, media); }));  // waits on the first page
  EXPECT_EQ(screen.Text(6, 5, 27), "Search Parameter :  BEATLES");
  // The label with its blanks takes 20 columns from column 6, so column 26 holds the first letter
  // of the parameter.
  EXPECT_EQ(screen.At(26, 5).attr, (Attribute{kWhite, kBlue, true}));
  EXPECT_EQ(screen.At(6, 5).attr, (Attribute{kYellow, kBlue, false}));
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"BEATLES", "ABBEY ROAD"}, {"BEATLES", "LET IT BE"}, {"BEATLES", "LET IT BE"}};
  // A page is the eleven rows 11 to 21. Rows past the three matches must be blank, so artist and
  // title start empty there and are padded to the full widths, 31 columns from 3 and 45 from 34.
  for (int row = 11; row <= 21; ++row) {
    SCOPED_TRACE(row);
    std::string artist, title;
    if (row - 11 < static_cast<int>(rows.size())) std::tie(artist, title) = rows[row - 11];
    artist.resize(31, ' ');
    title.resize(45, ' ');
    EXPECT_EQ(screen.Text(3, row, 31), artist);
    EXPECT_EQ(screen.Text(34, row, 45), title);
    if (row - 11 < static_cast<int>(rows.size())) {
      EXPECT_EQ(screen.At(3, row).attr, (Attribute{kWhite, kBlack, false}));
    }
  }
  // The page prompt comes even when one short page holds every match.
  EXPECT_EQ(screen.Text(53, 23, 21), "Hit Enter for more...");
  EXPECT_EQ(screen.At(53, 23).attr, (Attribute{kWhite, kBlue, true}));
  EXPECT_EQ(drive.Read("CDDATA.DAT"), CollectionBytes(kCollection));
}

// The first Enter ends the parameter, the second passes the single page of results.
TEST_F(ArtistSearchTest, ResultScreenFrameAndPrompt) {
  screen.Type("abba\r\r");
  ASSERT_FALSE(RunsToTheEnd([&] { ArtistSearch(cat, media); }));  // waits at the action prompt
  EXPECT_EQ(screen.Text(32, 2, 17), "Search for Artist");
  EXPECT_EQ(screen.At(1, 1).attr.bg, kLightGrey);
  EXPECT_EQ(screen.Text(3, 8, 11), "Artist Name");
  EXPECT_EQ(screen.Text(34, 8, 18), "Compact Disc Title");
  EXPECT_EQ(screen.At(34, 8).attr, (Attribute{kBlue, kCyan, false}));
  EXPECT_EQ(screen.At(2, 7), (Cell{kBoxTopLeft, {kBlue, kCyan, false}}));
  EXPECT_EQ(screen.At(79, 9), (Cell{kBoxBottomRight, {kBlue, kCyan, false}}));
  EXPECT_EQ(screen.Text(3, 11, 4), "ABBA");
  EXPECT_EQ(screen.Text(34, 11, 4), "GOLD");
  EXPECT_EQ(screen.At(2, 22).attr.bg, kBlack);
  EXPECT_EQ(screen.At(80, 22).attr.bg, kBlue);
  EXPECT_EQ(screen.Text(6, 24, 19), "Media: Compact Disc");
  EXPECT_EQ(screen.At(6, 24).attr, (Attribute{kYellow, kBlue, false}));
  EXPECT_EQ(screen.Text(15, 23, 51), "(Make Selection by entering the Highlighted Letter)");
  EXPECT_EQ(screen.Text(6, 25, 21), "Esc = Exit  P = Print");
  EXPECT_EQ(screen.At(6, 25).attr, (Attribute{kRed, kBlue, false}));
  // The line starts at column 6 and P is its thirteenth character, so the key letter is at column
  // 18 and the equals sign, back in white, at column 20.
  EXPECT_EQ(screen.At(18, 25).attr, (Attribute{kRed, kBlue, false}));
  EXPECT_EQ(screen.At(20, 25).attr, (Attribute{kWhite, kBlue, false}));
  EXPECT_EQ(screen.console.CursorColumn(), 6);
  EXPECT_EQ(screen.console.CursorRow(), 25);
}

// With no key queued, the search halts at its first wait, so the input screen is seen untouched.
// The prompt fills 22 columns from column 12, which puts the cursor at 34.
TEST_F(ArtistSearchTest, InputScreenAsDrawn) {
  ASSERT_FALSE(RunsToTheEnd([&] { ArtistSearch(cat, media); }));  // waits in the input field
  EXPECT_EQ(screen.Text(13, 6, 55), "  Enter the Artists Name you would like to search for. ");
  EXPECT_EQ(screen.At(11, 6), (Cell{'*', {kWhite, kBlue, true}}));
  EXPECT_EQ(screen.At(71, 6), (Cell{'*', {kWhite, kBlue, true}}));
  EXPECT_EQ(screen.Text(12, 11, 22), "Search Parameter:---> ");
  EXPECT_EQ(screen.At(68, 12), (Cell{kBoxBottomRight, {kWhite, kCyan, false}}));
  EXPECT_EQ(screen.At(5, 17), (Cell{'*', {kWhite, kGreen, true}}));
  EXPECT_EQ(screen.Text(8, 18, 65),
            "the entire Compact Disc file and print all Artist and Titles that");
  EXPECT_EQ(screen.Text(8, 20, 16), "Name, hit ENTER.");
  EXPECT_EQ(screen.At(79, 21), (Cell{kBoxBottomRight, {kWhite, kGreen, false}}));
  EXPECT_EQ(screen.Text(6, 24, 19), "Media: Compact Disc");
  EXPECT_EQ(screen.console.CursorColumn(), 34);
  EXPECT_EQ(screen.console.CursorRow(), 11);
  EXPECT_EQ(screen.console.CurrentAttribute(), (Attribute{kBlack, kCyan, false}));
}

// A clear or block names only its background; its blanks take the foreground set before:
// the menu's white, the media line's yellow, the parameter's blinking white.
TEST_F(ArtistSearchTest, BlanksKeepTheForegroundSetBefore) {
  // The top band is cleared before the search sets a foreground of its own, so the colour left
  // here shows up in the expected cells at 1,1 and 80,3.
  screen.console.SetForeground(kWhite);  // as the collection menu leaves it
  screen.console.SetBackground(kBlack);
  struct Case {
    int column, row;
    Attribute attr;
  };
  const Case input[] = {
      {1, 1, {kWhite, kLightGrey, false}}, {80, 3, {kWhite, kLightGrey, false}},
      {1, 4, {kBlue, kBlue, false}},       {50, 11, {kYellow, kCyan, false}},
      {40, 18, {kWhite, kGreen, false}},
  };
  ASSERT_FALSE(RunsToTheEnd([&] { ArtistSearch(cat, media); }));  // waits in the input field
  for (const Case& c : input)
    EXPECT_EQ(screen.At(c.column, c.row), (Cell{' ', c.attr})) << c.column << "," << c.row;
  screen.Type("abba\r");
  // The top band is black this time because the input field, typed in black on cyan, was the last
  // thing to set the foreground before the result screen was drawn.
  const Case result[] = {
      {1, 1, {kBlack, kLightGrey, false}}, {80, 3, {kBlack, kLightGrey, false}},
      {20, 8, {kWhite, kCyan, true}},      {80, 8, {kBlue, kBlue, false}},
      {2, 22, {kYellow, kBlack, false}},
  };
  ASSERT_FALSE(RunsToTheEnd([&] { ArtistSearch(cat, media); }));  // waits on the first page
  for (const Case& c : result)
    EXPECT_EQ(screen.At(c.column, c.row), (Cell{' ', c.attr})) << c.column << "," << c.row;
}

// Matches fill pages of eleven, and each page takes one Enter. The cases sit on both sides of the
// page limits: 11 matches still make one page, 12 make two, and none gives no page wait at all.
TEST_F(ArtistSearchTest, ElevenMatchesToAPage) {
  struct Case {
    int matches;
    int pages;
  };
  for (Case c : {Case{0, 0}, Case{1, 1}, Case{11, 1}, Case{12, 2}, Case{22, 2}, Case{23, 3}}) {
    SCOPED_TRACE(c.matches);
    Entries entries;
    for (int i = 1; i <= c.matches; ++i) {
      entries.push_back({"ABBA", "TITLE " + std::to_string(i)});
      // An entry that does not match follows each match, so a page that counted entries instead of
      // matches would come out wrong.
      entries.push_back({"OTHER", "X"});
    }
    drive.Write("CDDATA.DAT", CollectionBytes(entries));
    // One Enter fewer than pages: the search still waits at a page.
    if (c.pages > 0) {
      screen.keys.keys.clear();
      // The Esc is taken while the last page is shown, and the page must stay: Esc neither leaves
      // nor moves on there.
      screen.Type("abba\r").Type(std::string(c.pages - 1, '\r')).Press(kEsc);
      EXPECT_FALSE(RunsToTheEnd([&] { ArtistSearch(cat, media); }));
      EXPECT_EQ(screen.Text(53, 23, 21), "Hit Enter for more...");
      // With 23 matches on 3 pages, the last page starts at match 2 * 11 + 1 = 23 and holds 23 -
      // 22 = 1 match, in row 11. Row 12 must then be blank, which shows that the fuller page
      // before it was cleared.
      int last_page_first = (c.pages - 1) * 11 + 1;
      // The blank at the end keeps "TITLE 1" from also matching the start of "TITLE 12".
      std::string first_title = "TITLE " + std::to_string(last_page_first) + " ";
      EXPECT_EQ(screen.Text(34, 11, first_title.size()), first_title);
      int on_last = c.matches - (c.pages - 1) * 11;
      EXPECT_EQ(screen.Text(3, 10 + on_last, 4), "ABBA");
      if (on_last < 11) {
        EXPECT_EQ(screen.Text(1, 11 + on_last, 80), std::string(80, ' '));
      }
    }
    screen.keys.keys.clear();
    screen.Type("abba\r").Type(std::string(c.pages, '\r')).Press(kEsc);
    EXPECT_TRUE(RunsToTheEnd([&] { ArtistSearch(cat, media); }));
  }
}

// Enter alone gives an empty parameter, which is compared like any other and so matches just the
// two entries with an empty artist line. Each is printed as the empty artist, three blanks and the
// title.
TEST_F(ArtistSearchTest, EmptyParameterFindsEntriesWithAnEmptyArtist) {
  screen.Type("\r\rP").Press(kEsc);
  ASSERT_TRUE(RunsToTheEnd([&] { ArtistSearch(cat, media); }));
  EXPECT_EQ(Printed(), PrintoutHead("") + "   NO ARTIST\r\n   \r\n");
}

// The Down arrow arrives as 0 and then its scan code 80, which is the code of P, so it prints too.
// The leading 0 of an extended key does not end the prompt, while the digit 0 pressed last does.
TEST_F(ArtistSearchTest, PrintsTheMatchesEachTimePIsPressed) {
  const std::string listing = PrintoutHead("BEATLES") +
                              "BEATLES   ABBEY ROAD\r\nBEATLES   LET IT BE\r\n"
                              "BEATLES   LET IT BE\r\n";
  struct Case {
    std::string name;
    std::function<void(testing::HeadlessConsole&)> keys;
    int printouts;
  };
  const Case cases[] = {
      {"P", [](auto& s) { s.Type("P"); }, 1},
      {"p twice", [](auto& s) { s.Type("pP"); }, 2},
      {"the Down arrow", [](auto& s) { s.PressExtended(kScanDown); }, 1},
      {"other keys print nothing", [](auto& s) { s.Type("xq\r").PressExtended(kScanUp); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has to start without a printer file, because printouts add up in it: two presses
    // give the whole listing twice, head included.
    cat.printer.Close();
    std::filesystem::remove(drive.Data("LPT1.PRN"));
    screen.keys.keys.clear();
    screen.Type("Beatles\r\r");
    c.keys(screen);
    screen.Press('0');
    ASSERT_TRUE(RunsToTheEnd([&] { ArtistSearch(cat, media); }));
    std::string expected;
    for (int i = 0; i < c.printouts; ++i) expected += listing;
    EXPECT_EQ(Printed(), expected);
  }
}

// Without a match there is no page to pass, so one Enter leads straight to the prompt where P
// prints.
TEST_F(ArtistSearchTest, NoMatchPrintsTheHeadOnly) {
  screen.Type("nobody\rP").Press(kEsc);
  ASSERT_TRUE(RunsToTheEnd([&] { ArtistSearch(cat, media); }));
  EXPECT_EQ(Printed(), PrintoutHead("NOBODY"));
}

TEST_F(ArtistSearchTest, LongLinesAndLongInputCompareOnThirtyCharacters) {
  const std::string thirty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
  // The first artist has 34 characters and is cut to 30, which makes it equal to the parameter;
  // its title of 50 is cut to 45. The third has only 29 characters and must not match.
  drive.Write("CDDATA.DAT", CollectionBytes({{thirty + "MORE", std::string(50, 'T')},
                                             {thirty, "EXACT"},
                                             {thirty.substr(0, 29), "SHORT"}}));
  // The nine characters typed past the thirtieth are dropped, as the head of the printout shows.
  screen.Type(thirty + "typed too\r\rP").Press(kEsc);
  ASSERT_TRUE(RunsToTheEnd([&] { ArtistSearch(cat, media); }));
  EXPECT_EQ(Printed(), PrintoutHead(thirty) + thirty + "   " + std::string(45, 'T') + "\r\n" +
                           thirty + "   EXACT\r\n");
}

// Only a file written by other means holds more: the store keeps the first 500.
TEST_F(ArtistSearchTest, MatchesPastTheStoreAreNotKept) {
  Entries entries;
  for (int i = 1; i <= 520; ++i) entries.push_back({"ABBA", "T" + std::to_string(i)});
  drive.Write("CDDATA.DAT", CollectionBytes(entries));
  // 45 full pages take 495 matches and the last 5 need a 46th. Had all 520 been kept, there would
  // be 48 pages, and the waits left over would swallow the P and the Esc.
  screen.Type("abba\r").Type(std::string(46, '\r')).Type("P").Press(kEsc);  // 500 / 11 pages
  ASSERT_TRUE(RunsToTheEnd([&] { ArtistSearch(cat, media); }));
  std::string expected = PrintoutHead("ABBA");
  for (int i = 1; i <= 500; ++i) expected += "ABBA   T" + std::to_string(i) + "\r\n";
  EXPECT_EQ(Printed(), expected);
}

TEST_F(ArtistSearchTest, MissingFileStopsWithError2) {
  std::filesystem::remove(drive.Data("CDDATA.DAT"));
  screen.Type("abba\r");
  try {
    ArtistSearch(cat, media);
    // Reached when the search returns normally, which would otherwise let the test pass without
    // any stop.
    FAIL() << "the search went on without its file";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.exit_code, kErrFileNotFound);
  }
}

}  // namespace
}  // namespace pwk
