// The edit and delete screen: finding a title, the choice keys, and the file they write.
#include "collections/edit_screen.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "base/program_stop.hpp"
#include "console/console.hpp"
#include "console/screen_kit.hpp"
#include "host/data_lock.hpp"
#include "host/host_files.hpp"
#include "store/media.hpp"
#include "tests/support/headless.hpp"
#include "tests/support/screen_texts.hpp"

namespace pwk {
namespace {

using testing::ExpectTexts;

// What the screen says when no entry has the title typed.
constexpr testing::Landmark kNoMatch{31, 12, "No Match Found!!!"};

using testing::HeadlessConsole;
using testing::OutOfKeys;
using testing::TempDrive;

using Entries = std::vector<std::pair<std::string, std::string>>;

// Each entry becomes two CR LF lines, artist first: {"U2", "WAR"} gives "U2\r\nWAR\r\n". An empty
// list gives an empty string, which is what the tests expect of a collection without entries.
std::string FileOf(const Entries& entries) {
  std::string bytes;
  for (const auto& [artist, title] : entries) bytes += artist + "\r\n" + title + "\r\n";
  return bytes;
}

class EditScreenTest : public ::testing::Test {
 protected:
  // Replaces the collection on the test drive; the tests with several cases call it again for each
  // case, because a save in one case changes the file for the next.
  void Store(const Entries& entries) { drive.Write("CDDATA.DAT", FileOf(entries)); }
  std::string File() const { return drive.Read("CDDATA.DAT"); }

  // Runs the screen until it waits for a key the script does not have.
  void RunUntilWaiting() { EXPECT_THROW(EditScreen(cat, media), OutOfKeys); }

  // True when the message stands at its exact place, column 31 of row 12.
  bool ShowsNoMatch() const { return testing::Shows(h, kNoMatch); }

  // Members are built in the order they are declared, and cat takes both the console and the
  // drive, so drive and h have to stay above it.
  TempDrive drive;
  HeadlessConsole h;
  testing::TestCatalogue cat{h.console, drive};
  const MediaType& media = MediaByLetter('D');
};

// Three entries, so that one stands first, one in the middle and one last; the delete test relies
// on this.
const Entries kThree = {{"ABBA", "WATERLOO"}, {"QUEEN", "INNUENDO"}, {"U2", "WAR"}};

// No key is scripted, so the screen stops at its first key read and the checks see it exactly as
// the user does before typing.
TEST_F(EditScreenTest, TitleInputLayout) {
  Store(kThree);
  RunUntilWaiting();
  const std::string box(1, static_cast<char>(kBoxTopLeft));
  ExpectTexts(
      h, {
             {35, 2, "Edit Screen", kRed, kLightGrey},
             {1, 1, box, kRed, kLightGrey},
             {30, 6, "Enter", kWhite, kRed},
             {36, 6, "TITLE", kYellow, kRed, true},
             {42, 6, "to Edit", kWhite, kRed},
             {5, 10, "Media Type: [Compact Disc]", kYellow, kRed},
             {5, 11, box, kWhite, kBlack},
             {6, 12, ">>>", kWhite, kBlack},
             {5, 15, box, kRed, kLightGrey},
             {6, 16, "[*]", kRed, kLightGrey},
             {6, 17, "   To find the Title you wish to EDIT, select media TYPE from the", kRed,
              kLightGrey},
             {6, 18, "first Menu screen and View All Title and Artists. You must enter the", kRed,
              kLightGrey},
             {6, 19, "TITLE exactly how it appears on the screen for the program to find it.", kRed,
              kLightGrey},
             {7, 25, "Monday, March 2, 2026", kWhite, kBlack},
         });
  // The list above fixes the top left corners at (5, 11) and (5, 15); these two fix the opposite
  // corners, and with them the size of the input box and of the help box.
  EXPECT_EQ(h.At(76, 13).ch, kBoxBottomRight);
  EXPECT_EQ(h.At(76, 21).ch, kBoxBottomRight);
  EXPECT_EQ(h.At(40, 4).attr.bg, kRed);
  EXPECT_EQ(h.At(40, 22).attr.bg, kRed);
  EXPECT_EQ(h.At(60, 12).attr.bg, kBlack);
  EXPECT_EQ(h.At(40, 24).attr.bg, kBlack);
  // ">>>" takes columns 6 to 8 and column 9 stays free, so typing starts at column 10.
  EXPECT_EQ(h.console.CursorColumn(), 10);
  EXPECT_EQ(h.console.CursorRow(), 12);
}

TEST_F(EditScreenTest, TitleBandIsClearedInTheCallersForeground) {
  // Both menus leave white on black after their date line; the clear sets the background only.
  for (int inherited : {kWhite, kGreen}) {
    SCOPED_TRACE(inherited);
    // The colours have to be set after the console is fresh and before the screen runs, since it
    // is the colour found on entry that the test follows.
    HeadlessConsole& fresh = h.Fresh();
    Store(kThree);
    fresh.console.SetForeground(inherited);
    fresh.console.SetBackground(kBlack);
    EXPECT_THROW(EditScreen(cat, media), OutOfKeys);
    // "Edit Screen" takes columns 35 to 45, so 34 and 46 are the cells right beside it; 2 and 79
    // are the ones next to the frame at columns 1 and 80.
    for (int x : {2, 34, 46, 79}) {
      SCOPED_TRACE(x);
      EXPECT_EQ(fresh.At(x, 2).ch, ' ');
      EXPECT_EQ(fresh.At(x, 2).attr, (Attribute{static_cast<uint8_t>(inherited), kLightGrey}));
    }
    // The heading and the frame set their own red, so these two cells are the same in both rounds.
    EXPECT_EQ(fresh.At(35, 2).attr, (Attribute{kRed, kLightGrey}));
    EXPECT_EQ(fresh.At(80, 2).attr, (Attribute{kRed, kLightGrey}));
    // Rows 4 to 25 are painted after the red frame, so their blanks are red on red.
    EXPECT_EQ(fresh.At(40, 4).attr, (Attribute{kRed, kRed}));
  }
}

TEST_F(EditScreenTest, FindsTheTitleOnlyWhenTypedExactly) {
  // The entries cover a plain title, one stored in lower case, one spelled "Invalid" for the empty
  // search, and one of 45 characters.
  const Entries file = {{"ABBA", "WATERLOO"},
                        {"lower", "kept as read"},
                        {"MIXED", "Invalid"},
                        {"LONG", std::string(45, 'X')}};
  // The artist is compared only when found is true; the cases that find nothing leave it empty.
  struct Case {
    std::string typed;
    bool found;
    std::string artist;
  } cases[] = {
      {"waterloo", true, "ABBA"},
      {"WaTeRlOo", true, "ABBA"},
      {"waterloo ", false, ""},
      {" waterloo", false, ""},
      {"water loo", false, ""},
      {"waterlo", false, ""},
      // Titles are compared as stored, so one read in lower case is never found.
      {"kept as read", false, ""},
      // An empty line searches for "Invalid" itself, not upper-cased.
      {"", true, "MIXED"},
      {std::string(45, 'x'), true, "LONG"},
      {std::string(46, 'x'), false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("typed \"" + c.typed + "\"");
    // Every case starts with a fresh console and a new file, so a message or key left by the case
    // before can't decide the next one.
    HeadlessConsole& fresh = h.Fresh();
    Store(file);
    fresh.Type(c.typed).Press(kEnter);
    EXPECT_THROW(EditScreen(cat, media), OutOfKeys);
    // The "A" of "Artist" is a choice letter in column 6 with its own colour, so the text is read
    // from column 7. "rtist >> " is nine characters, which puts the artist itself at column 16.
    EXPECT_EQ(fresh.Text(7, 12, 9) == "rtist >> ", c.found);
    // Checked in both directions, so a screen that shows neither the entry nor the message fails
    // as well.
    EXPECT_EQ(testing::Shows(fresh, kNoMatch), !c.found);
    if (c.found) {
      EXPECT_EQ(fresh.Text(16, 12, static_cast<int>(c.artist.size())), c.artist);
    }
    // Searching, with or without a match, must not write the file; even the lower-case entry stays
    // as it was.
    EXPECT_EQ(File(), FileOf(file));
  }
}

TEST_F(EditScreenTest, EmptyCollectionFindsNothing) {
  Store({});
  // Enter alone searches for "Invalid", which a file without entries can't hold.
  h.Press(kEnter);
  RunUntilWaiting();
  EXPECT_TRUE(ShowsNoMatch());
  EXPECT_EQ(File(), "");
}

TEST_F(EditScreenTest, NoMatchLayoutAndOnlyEscLeaves) {
  Store(kThree);
  h.Type("help").Press(kEnter);
  RunUntilWaiting();
  ExpectTexts(h, {
                     {31, 12, "No Match Found!!!", kWhite, kBlack},
                     {1, 23, "Esc", kRed, kBlack},
                     {5, 23, "= Exit", kWhite, kBlack},
                 });
  // Columns 6 to 30 are the part of the input box left of the message. The prompt and the typed
  // "help" both stood there and have to be blanked.
  EXPECT_EQ(h.Text(6, 12, 25), std::string(25, ' ')) << "the typed title stays";
  EXPECT_EQ(h.At(5, 13).ch, kBoxBottomLeft);
  // The request to enter a title stood on row 6; the whole row has to be blank now, still on red.
  for (int x = 1; x <= 80; ++x) {
    EXPECT_EQ(h.At(x, 6).ch, ' ');
    EXPECT_EQ(h.At(x, 6).attr.bg, kRed);
  }
  EXPECT_EQ(h.console.CursorColumn(), 1);
  EXPECT_EQ(h.console.CursorRow(), 23);

  // The second run answers the message with several wrong keys and then Esc. EditScreen is called
  // directly, so a key read after Esc would throw OutOfKeys and fail the test, while leaving too
  // early would leave keys in the script.
  HeadlessConsole& again = h.Fresh();
  again.Type("help").Press(kEnter).Press('0').Press(kEnter).Type("sx").Press(kEsc);
  EditScreen(cat, media);
  EXPECT_TRUE(again.keys.keys.empty()) << "a key other than Esc left the screen";
  EXPECT_EQ(File(), FileOf(kThree));
}

TEST_F(EditScreenTest, EntryLayout) {
  Store(kThree);
  // Typed in lower case, but the layout below shows the title as the file has it.
  h.Type("innuendo").Press(kEnter);
  RunUntilWaiting();
  const std::string top(1, static_cast<char>(kBoxTopLeft));
  const std::string bottom(1, static_cast<char>(kBoxBottomRight));
  ExpectTexts(h, {
                     {13, 6, "Choose HighLighted Letter for EDIT/DELETE Selection", kWhite, kRed},
                     {28, 7, "Enter A,T,D or Esc >>>", kWhite, kRed},
                     {5, 11, top, kBlack, kLightGrey},
                     {76, 13, bottom, kBlack, kLightGrey},
                     {5, 15, top, kBlack, kLightGrey},
                     {76, 17, bottom, kBlack, kLightGrey},
                     {6, 12, "A", kRed, kLightGrey},
                     {7, 12, "rtist >> QUEEN", kBlack, kLightGrey},
                     {6, 16, "T", kRed, kLightGrey},
                     {7, 16, "itle >> INNUENDO", kBlack, kLightGrey},
                     {2, 23, "S", kRed, kBlack},
                     {3, 23, "ave", kWhite, kBlack},
                     {8, 23, "Esc", kRed, kBlack},
                     {11, 23, "ape = Abort", kWhite, kBlack},
                     {24, 23, "D", kRed, kBlack},
                     {25, 23, "elete Entry", kWhite, kBlack},
                 });
  // The help box is gone, its frame included.
  for (int row = 18; row <= 21; ++row)
    for (int x = 5; x <= 76; ++x) {
      // The help box ran from row 15 to row 21. The title's box now takes rows 15 to 17, so these
      // four rows are what is left of it.
      EXPECT_EQ(h.At(x, row).ch, ' ');
      EXPECT_EQ(h.At(x, row).attr.bg, kRed);
    }
  EXPECT_EQ(h.console.CursorColumn(), 1);
  EXPECT_EQ(h.console.CursorRow(), 23);
}

TEST_F(EditScreenTest, DeleteLeavesTheOthersInOrder) {
  // "TWO" stands in the second and fourth entries. Deleting by that title must take the second, B,
  // and leave D.
  const Entries four = {{"A", "ONE"}, {"B", "TWO"}, {"C", "THREE"}, {"D", "TWO"}};
  struct Case {
    std::string name;
    Entries file;
    std::string typed;
    Entries left;
  } cases[] = {
      {"first", kThree, "waterloo", {kThree[1], kThree[2]}},
      {"middle", kThree, "innuendo", {kThree[0], kThree[2]}},
      {"last", kThree, "war", {kThree[0], kThree[1]}},
      {"only", {{"SOLO", "ALONE"}}, "alone", {}},
      {"first of equal titles", four, "two", {four[0], four[2], four[3]}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessConsole& fresh = h.Fresh();
    Store(c.file);
    // The delete key writes the file at once; Esc afterwards only ends the screen. The call has to
    // return by itself, without running out of keys.
    fresh.Type(c.typed).Press(kEnter).Press('d').Press(kEsc);
    EditScreen(cat, media);
    EXPECT_EQ(File(), FileOf(c.left));
  }
}

TEST_F(EditScreenTest, ChoiceKeysWriteTheFile) {
  // Both lines are five characters over what a save keeps, which is 30 for the artist and 45 for
  // the title. They belong to an entry that no case selects, because a save writes all the entries
  // back and so shortens this one too.
  const std::string long_artist(35, 'L');
  const std::string long_title(50, 'T');
  const Entries file = {{"ABBA", "WATERLOO"}, {long_artist, long_title}, {"U2", "WAR"}};
  const Entries cut = {
      {"ABBA", "WATERLOO"}, {long_artist.substr(0, 30), long_title.substr(0, 45)}, {"U2", "WAR"}};
  // Starts from the shortened entries, not from those in the file: every case that uses it saves,
  // and the long entry is cut on the way.
  auto with_first = [&](std::string artist, std::string title) {
    Entries e = cut;
    e[0] = {std::move(artist), std::move(title)};
    return e;
  };
  struct Case {
    std::string name;
    std::vector<KeyEvent> keys;  // after the title is found
    std::string after;
  } cases[] = {
      {"esc at once", {}, FileOf(file)},
      {"artist edited, then esc", {CharKey('A'), CharKey('x'), CharKey(kEnter)}, FileOf(file)},
      {"save without edits cuts long lines", {CharKey('S')}, FileOf(cut)},
      {"empty artist saved as an empty line",
       {CharKey('A'), CharKey(kEnter), CharKey('S')},
       FileOf(with_first("", "WATERLOO"))},
      {"empty title saved as an empty line",
       {CharKey('t'), CharKey(kEnter), CharKey('s')},
       FileOf(with_first("ABBA", ""))},
      {"lower-case artist upper-cased",
       {CharKey('a'), CharKey('b'), CharKey('-'), CharKey('e'), CharKey(kEnter), CharKey('S')},
       FileOf(with_first("B-E", "WATERLOO"))},
      {"delete twice writes the same file", {CharKey('D'), CharKey('D')}, FileOf({cut[1], cut[2]})},
      {"delete then save writes the edited entry back",
       {CharKey('T'), CharKey('n'), CharKey('u'), CharKey(kEnter), CharKey('D'), CharKey('S')},
       FileOf(with_first("ABBA", "NU"))},
      {"the digit 0 does not leave", {CharKey('0'), CharKey('S')}, FileOf(cut)},
      // An extended key is 0, which nothing knows, then its scan code as a key.
      {"Del is S", {ExtendedKey(kScanDel)}, FileOf(cut)},
      {"F10 is D", {ExtendedKey(kScanF10)}, FileOf({cut[1], cut[2]})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessConsole& fresh = h.Fresh();
    Store(file);
    fresh.Type("waterloo").Press(kEnter);
    // Keys are queued as events because the table mixes characters with extended keys. The scan
    // code of Del is 83, the character S, and that of F10 is 68, the character D, so they end up
    // as save and delete.
    for (KeyEvent key : c.keys) fresh.keys.keys.push_back(key);
    fresh.Press(kEsc);
    EditScreen(cat, media);
    // With Esc queued last, an empty script shows that each key before it, such as the digit 0 or
    // a second D, was read without ending the screen.
    EXPECT_TRUE(fresh.keys.keys.empty());
    EXPECT_EQ(File(), c.after);
  }
}

TEST_F(EditScreenTest, ReenteredArtistIsShownUpperCasedWithItsHint) {
  // The stored artist has 24 characters and the new one three, so anything not cleared behind
  // "YES" would show. The list below checks the blanks from column 19 to column 75, just inside
  // the box.
  Store({{"THE ALAN PARSONS PROJECT", "EYE IN THE SKY"}});
  h.Type("eye in the sky").Press(kEnter).Press('a').Type("yes").Press(kEnter);
  RunUntilWaiting();
  ExpectTexts(h, {
                     {16, 12, "YES", kBlack, kLightGrey},
                     {19, 12, std::string(57, ' '), kBlack, kLightGrey},
                     {25, 7, "Edit again, Select \"A\" or \"T\"", kYellow, kRed},
                     {24, 8, "Save, Delete or Escape to Abort", kYellow, kRed},
                 });
  // The hint is 29 characters long and covers columns 25 to 53. These are the 5 columns before it
  // and the 22 after it, where the longer line could have left text.
  EXPECT_EQ(h.Text(20, 7, 5) + h.Text(54, 7, 22), std::string(27, ' ')) << "the key prompt stays";
  EXPECT_EQ(h.At(20, 7).attr.bg, kRed);
  // The whole screen has to be the viewport again once the typing is over.
  EXPECT_EQ(h.console.Viewport(), (Rect{1, 1, 80, 25}));
}

TEST_F(EditScreenTest, SaveAndDeleteMessages) {
  struct Case {
    int key;
    std::string message;
  } cases[] = {{'s', "<< Changes have been Saved >>"}, {'d', "<< Deletions have been Saved >>"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    HeadlessConsole& fresh = h.Fresh();
    Store(kThree);
    // No Esc follows, so the screen is still waiting after its save and the message can be read.
    fresh.Type("war").Press(kEnter).Press(c.key);
    EXPECT_THROW(EditScreen(cat, media), OutOfKeys);
    // 71 blanks fill columns 5 to 75, the inside of the frame's width on row 7.
    const std::string blank(71, ' ');
    EXPECT_EQ(fresh.Text(26, 8, static_cast<int>(c.message.size())), c.message);
    const Attribute& attr = fresh.At(26, 8).attr;
    EXPECT_EQ(attr, (Attribute{kWhite, kRed, true}));
    EXPECT_EQ(fresh.Text(5, 7, 71), blank) << "the key prompt stays";
    EXPECT_EQ(fresh.Text(1, 23, 3), "Esc");
    EXPECT_EQ(fresh.At(1, 23).attr.fg, kRed);
    // Seven characters of " = Exit" and 40 blanks reach from column 4 to column 50. The footer
    // before the save ended at column 35, so all of it has to be gone.
    EXPECT_EQ(fresh.Text(4, 23, 47), " = Exit" + std::string(40, ' '));
  }
}

TEST_F(EditScreenTest, TitleReentryAfterASaveRewritesOnlyItsFooterPieces) {
  Store(kThree);
  // By column, the footer ends up as the E of "Esc" in 1, "Save" in 2 to 5, a blank, the E of
  // "Exit" in 7, then "Escape = Abort" from 8 to 21. The delete choice is not written again.
  h.Type("war").Press(kEnter).Press('s').Press('t').Type("october").Press(kEnter);
  RunUntilWaiting();
  ExpectTexts(h, {{15, 16, "OCTOBER", kBlack, kLightGrey}});
  // "Esc = Exit" of the save stays under the pieces the title key writes.
  EXPECT_EQ(h.Text(1, 23, 22), "ESave EEscape = Abort ");
  // Typing a new title does not clear the message of the earlier save on row 8.
  EXPECT_EQ(h.Text(26, 8, 29), "<< Changes have been Saved >>");
}

TEST_F(EditScreenTest, FullDiskKeepsTheOldFileWhole) {
  Store(kThree);
  h.Type("war").Press(kEnter).Press('T').Type("new").Press(kEnter).Press('S');
  const ProgramStop stop = testing::WithWriteFault(
      {10, ENOSPC}, [&] { return testing::StopOf(h.console, [&] { EditScreen(cat, media); }); });
  // The inner wrapper hands the stop back as a value, so its code and message can be compared; the
  // text after "at " is left out of the comparison.
  EXPECT_EQ(stop.exit_code, kErrDiskWrite) << "the save did not stop the program";
  EXPECT_EQ(stop.message.substr(0, 21), "Runtime error 101 at ");
  // A save that wrote over the file in place would leave it short or mixed here.
  EXPECT_EQ(File(), FileOf(kThree));
  // Counting as well as naming the files catches both faults: a temporary file left behind and a
  // data file that has gone.
  int files = 0;
  for (const auto& item : std::filesystem::directory_iterator(drive.Root() + "/PWK")) {
    if (item.path().filename() == host::kLockFileName) continue;  // made by the save, kept
    EXPECT_EQ(item.path().filename(), "CDDATA.DAT") << "a temporary file stayed";
    ++files;
  }
  EXPECT_EQ(files, 1);
}

TEST_F(EditScreenTest, MissingFileStopsWithErrorTwo) {
  h.Type("war").Press(kEnter);
  // ADD_FAILURE is reached only if the screen returns normally. OutOfKeys is not caught here, so
  // waiting for another key would fail the test too.
  try {
    EditScreen(cat, media);
    ADD_FAILURE() << "no stop";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.exit_code, kErrFileNotFound);
  }
  // Looking for a title must not create an empty collection as a side effect.
  EXPECT_FALSE(drive.Exists("CDDATA.DAT"));
}

TEST_F(EditScreenTest, EntriesPastTheFiveHundredthAreKept) {
  // Titles run from T1 to T620, each used once. T1 is also the start of T10 and T100, so the
  // search has to compare whole titles.
  Entries many;
  for (int i = 1; i <= 620; ++i)
    many.push_back({"ARTIST " + std::to_string(i), "T" + std::to_string(i)});
  struct Case {
    std::string typed;
    std::vector<int> keys;
    Entries after;
  } cases[] = {
      {"t1", {'S'}, many},
      {"t2", {'D'}, {}},
      {"t555", {'A', 'x', kEnter, 'S'}, {}},
  };
  // Filled in after the table because they are copies of many with one change. Indexes start at 0,
  // so T2 is element 1 and T555 is element 554.
  cases[1].after = many;
  cases[1].after.erase(cases[1].after.begin() + 1);
  cases[2].after = many;
  cases[2].after[554].first = "X";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    HeadlessConsole& fresh = h.Fresh();
    Store(many);
    fresh.Type(c.typed).Press(kEnter);
    for (int key : c.keys) fresh.Press(key);
    fresh.Press(kEsc);
    EditScreen(cat, media);
    // The whole file is compared, so the entries after the 500th are checked even where the change
    // was to the first or second one.
    EXPECT_EQ(File(), FileOf(c.after));
  }
}

}  // namespace
}  // namespace pwk
