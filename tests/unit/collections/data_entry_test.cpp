// The data entry screen: the form, the two fields, the choice bar and the saved bytes.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "base/program_stop.hpp"
#include "collections/data_entry_screen.hpp"
#include "console/screen_kit.hpp"
#include "host/host_files.hpp"
#include "store/entry_store.hpp"
#include "store/media.hpp"
#include "tests/support/collections_screen_keys.hpp"
#include "tests/support/headless.hpp"
#include "tests/support/screen_texts.hpp"

namespace pwk {
namespace {

using testing::ExpectTexts;

using testing::ScreenShot;
using testing::ShotKeys;

// Drives DataEntryScreen with scripted keys and checks the screen at each key wait, then the bytes
// left in the collection file. ShotKeys keeps one picture per wait, so shots[n] is the screen just
// before the key with index n is taken. A pass reads artist and title, asks at the choice bar
// whether to save, and then waits for Esc or any key for another pass. A full collection skips the
// form and goes directly to that last wait. Tests count keys to find their picture, so a changed
// key sequence moves the indices.
std::string Entries(int count) {
  std::string file;
  for (int i = 1; i <= count; ++i) file += "ARTIST " + std::to_string(i) + "\r\nTITLE\r\n";
  return file;
}

class DataEntryTest : public ::testing::Test {
 protected:
  // The file must exist even when it is empty, because a missing one stops the screen with an
  // error.
  DataEntryTest() { drive.Write("CDDATA.DAT", ""); }

  testing::HeadlessConsole h;
  testing::TempDrive drive;
  // Built from the console and the drive, so it has to be declared after them.
  testing::TestCatalogue cat{h.console, drive};
  const MediaType& media = MediaByLetter('D');
};

TEST_F(DataEntryTest, DrawsTheForm) {
  ShotKeys keys(h.console);
  // Two Enters leave both fields empty, the first Esc drops the entry at the choice bar and the
  // second leaves the screen.
  keys.Press(kEnter).Press(kEnter).Press(kEsc).Press(kEsc);
  DataEntryScreen(cat, media);
  const ScreenShot& form = keys.shots[0];  // waiting for the artist
  ExpectTexts(form, {
                        {30, 2, " Data Entry Screen", {kBlue, kLightGrey, false}},
                        {7, 16, "[*]", {kWhite, kGreen, true}},
                        {13,
                         16,
                         "To avoid operational errors, only enter letter characters or",
                         {kWhite, kGreen}},
                        {6,
                         17,
                         "numbers when entering the Artists NAME! Do NOT use punctuation marks",
                         {kWhite, kGreen}},
                        {6,
                         18,
                         "or any other symbols. Make sure you hit ENTER after your entry.",
                         {kWhite, kGreen}},
                        {7, 25, "Monday, March 2, 2026", {kWhite, kBlack}},
                        {3, 23, "Media: Compact Disc", {kYellow, kBlack}},
                        {7, 11, "Enter Artists name > ", {kBlue, kCyan}},
                    });
  struct Corner {
    int column, row;
    uint8_t ch;
    Attribute attr;
  } corners[] = {
      {1, 1, kBoxTopLeft, {kBlue, kLightGrey}}, {80, 3, kBoxBottomRight, {kBlue, kLightGrey}},
      {5, 10, kBoxTopLeft, {kBlue, kCyan}},     {76, 13, kBoxBottomRight, {kBlue, kCyan}},
      {5, 15, kBoxTopLeft, {kWhite, kGreen}},   {76, 20, kBoxBottomRight, {kWhite, kGreen}},
  };
  for (const Corner& c : corners) {
    EXPECT_EQ(form.At(c.column, c.row).ch, c.ch) << c.column << "," << c.row;
    EXPECT_EQ(form.At(c.column, c.row).attr, c.attr) << c.column << "," << c.row;
  }
  // Column 4 lies just outside the entry box, so the box colour must not spill over to it.
  EXPECT_EQ(form.At(4, 11).attr.bg, kBlue);
  EXPECT_EQ(form.At(40, 22).attr.bg, kBlue);
  EXPECT_EQ(form.At(80, 24).attr.bg, kBlack);
  // The artist prompt is 21 characters long from column 7, so typing starts right after it, at
  // column 28.
  EXPECT_EQ(form.cursor_column, 28);
  EXPECT_EQ(form.cursor_row, 11);
  // The title prompt comes once the artist is read; typing starts on its blank.
  EXPECT_EQ(form.Text(7, 12, 14), std::string(14, ' '));
  const ScreenShot& title = keys.shots[1];
  EXPECT_EQ(title.Text(7, 12, 14), "Enter Title > ");
  EXPECT_EQ(title.At(7, 12).attr, (Attribute{kBlue, kCyan, false}));
  // The title prompt covers columns 7 to 20, so here the first typed character replaces the
  // prompt's last blank.
  EXPECT_EQ(title.cursor_column, 20);
  EXPECT_EQ(title.cursor_row, 12);
}

// The screen keeps the text in the case it was typed, and only the stored bytes are upper-cased.
// The artist field takes 30 characters and the title field 45: the forty typed here end at "0123"
// and the fifty at "forty-five". Two empty fields are still an entry, stored as two empty lines.
TEST_F(DataEntryTest, ShowsWhatWasTypedAndStoresItUpperCased) {
  const std::string forty = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";
  const std::string fifty = "the title that runs on and on past forty-five char";
  struct Case {
    const char* name;
    std::string artist, title;
    std::string shown_artist, shown_title;
    std::string stored;
  } cases[] = {
      {"beatles", "beatles", "abbey road", "beatles", "abbey road", "BEATLES\r\nABBEY ROAD\r\n"},
      {"ac/dc", "ac/dc", "back in black", "ac/dc", "back in black", "AC/DC\r\nBACK IN BLACK\r\n"},
      {"cut to the field", forty, fifty, forty.substr(0, 30), fifty.substr(0, 45),
       "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123\r\n" + UpcaseText(fifty.substr(0, 45)) + "\r\n"},
      {"empty", "", "", "", "", "\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Saving appends, so the file is emptied for each case.
    drive.Write("CDDATA.DAT", "");
    ShotKeys keys(h.console);
    keys.Type(c.artist).Press(kEnter).Type(c.title).Press(kEnter).Press('S').Press(kEsc);
    DataEntryScreen(cat, media);
    // The last two waits are the choice bar and the prompt for another entry, which makes the bar
    // the last but one however long the typed texts are.
    const ScreenShot& bar = keys.shots[keys.shots.size() - 2];
    // Both checks run to column 70, 43 columns from 28 and 51 from 20, so the blanks behind the
    // text are compared as well and characters past the field's limit would show.
    EXPECT_EQ(bar.Text(28, 11, 43), c.shown_artist + std::string(43 - c.shown_artist.size(), ' '));
    EXPECT_EQ(bar.Text(20, 12, 51), c.shown_title + std::string(51 - c.shown_title.size(), ' '));
    EXPECT_EQ(bar.At(28, 11).attr, (Attribute{kWhite, kCyan, false}));
    EXPECT_EQ(bar.At(70, 12).attr, (Attribute{kWhite, kCyan, false}));
    EXPECT_EQ(drive.Read("CDDATA.DAT"), c.stored);
  }
}

// Only S, in either case, and Esc end the bar. The A of Abort is no key of its own and is passed
// over like x and Enter. Esc at the bar drops the entry but not the screen, so the prompt for
// another entry still follows.
TEST_F(DataEntryTest, ChoiceBarKeys) {
  const std::string old = "ABBA\r\nWATERLOO\r\n";
  struct Case {
    const char* name;
    std::vector<int> bar_keys;  // 256 + scan: an extended key
    std::string file_after;
  } cases[] = {
      {"Esc writes nothing", {kEsc}, old},
      {"s saves", {'s'}, old + "QUEEN\r\nJAZZ\r\n"},
      {"other keys are ignored", {'x', kEnter, 'A', 'S'}, old + "QUEEN\r\nJAZZ\r\n"},
      // Del arrives as 0 and then 83, the code of S.
      {"Del saves", {256 + kScanDel}, old + "QUEEN\r\nJAZZ\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    drive.Write("CDDATA.DAT", old);
    ShotKeys keys(h.console);
    keys.Type("queen").Press(kEnter).Type("jazz").Press(kEnter);
    // Numbers from 256 up stand for extended keys and are sent as their scan code: 256 + 83
    // becomes the extended key 83.
    for (int key : c.bar_keys) key >= 256 ? keys.PressExtended(key - 256) : keys.Press(key);
    keys.Press(kEsc);
    DataEntryScreen(cat, media);
    EXPECT_TRUE(keys.Done());
    EXPECT_EQ(drive.Read("CDDATA.DAT"), c.file_after);
    // "queen" and "jazz" with their Enters use up 6 + 5 = 11 keys, indices 0 to 10, so picture 11
    // is the bar at its first wait in every case.
    const ScreenShot& bar = keys.shots[11];
    EXPECT_EQ(bar.Text(3, 24, 18), "Save  Esc = Abort ");
    EXPECT_EQ(bar.At(3, 24).attr, (Attribute{kRed, kBlack, false}));
    EXPECT_EQ(bar.At(4, 24).attr, (Attribute{kWhite, kBlack, false}));
    // "Save" and two blanks fill columns 3 to 8, so the red of the Esc key starts at column 9.
    EXPECT_EQ(bar.At(9, 24).attr, (Attribute{kRed, kBlack, false}));
    EXPECT_EQ(bar.At(13, 24).attr, (Attribute{kWhite, kBlack, false}));
    EXPECT_EQ(bar.cursor_column, 3);
    const ScreenShot& next = keys.shots.back();
    // The thirteen blanks at the end make sure that the line holds nothing else after the prompt.
    EXPECT_EQ(next.Text(1, 24, 58),
              "  Esc = Exit    any key for another entry... " + std::string(13, ' '));
    EXPECT_EQ(next.At(3, 24).attr, (Attribute{kRed, kBlack, false}));
    EXPECT_EQ(next.At(17, 24).attr, (Attribute{kWhite, kBlack, false}));
  }
}

TEST_F(DataEntryTest, AnyKeyButEscStartsANewPassWithAnEmptyForm) {
  ShotKeys keys(h.console);
  keys.Type("queen").Press(kEnter).Type("jazz").Press(kEnter).Press('S').Press(kEnter);
  keys.Type("kiss").Press(kEnter).Type("alive").Press(kEnter).Press('S').Press(kEsc);
  DataEntryScreen(cat, media);
  EXPECT_TRUE(keys.Done());
  EXPECT_EQ(drive.Read("CDDATA.DAT"), "QUEEN\r\nJAZZ\r\nKISS\r\nALIVE\r\n");
  // The first pass takes 11 keys for the texts, one for S and one for the Enter that asks for
  // another entry, so index 13 is the first wait of the second pass. It must equal the first
  // picture in full: nothing typed or drawn by the first pass may remain.
  const ScreenShot& second_form = keys.shots[13];  // waiting for the second artist
  EXPECT_EQ(second_form, keys.shots[0]);
}

TEST_F(DataEntryTest, AFullCollectionTakesNoEntry) {
  const std::string full = Entries(host::kDefaultMaxEntries);
  drive.Write("CDDATA.DAT", full);
  ShotKeys keys(h.console);
  // No artist or title is asked for when the collection is full, so these keys go to the prompt
  // for another entry.
  keys.Press('x').Press(kEsc);  // another pass, refused again, then leave
  DataEntryScreen(cat, media);
  EXPECT_TRUE(keys.Done());
  EXPECT_EQ(drive.Read("CDDATA.DAT"), full);
  const ScreenShot& refused = keys.shots.back();
  EXPECT_EQ(refused.Text(7, 11, 63),
            "This collection holds 500 entries; PWK_MAX_ENTRIES allows 500. ");
  EXPECT_EQ(refused.Text(7, 12, 61),
            "Delete an entry with the Edit screen before adding a new one.");
  EXPECT_EQ(refused.At(7, 11).attr, (Attribute{kBlue, kCyan, false}));
  EXPECT_EQ(refused.Text(3, 24, 10), "Esc = Exit");
}

// Starts one below the limit: the entry that reaches 500 is still saved, and the limit is looked
// at again on the next pass, which has to count the entry just added.
TEST_F(DataEntryTest, TheFiveHundredthEntryIsTakenAndTheNextRefused) {
  drive.Write("CDDATA.DAT", Entries(host::kDefaultMaxEntries - 1));
  ShotKeys keys(h.console);
  keys.Type("last").Press(kEnter).Type("one").Press(kEnter).Press('S').Press(kEnter).Press(kEsc);
  DataEntryScreen(cat, media);
  EXPECT_TRUE(keys.Done());
  EXPECT_EQ(drive.Read("CDDATA.DAT"), Entries(host::kDefaultMaxEntries - 1) + "LAST\r\nONE\r\n");
  EXPECT_EQ(keys.shots.back().Text(7, 11, 25), "This collection holds 500");
}

// The first number is counted from the file and the second comes from the setting, so they can
// differ. A file that holds more than the limit, 38 against 4, is refused and keeps all its
// entries.
TEST_F(DataEntryTest, TheFullLineSaysWhatTheFileHoldsAndWhatTheSettingAllows) {
  struct Case {
    int held, max_entries;
    std::string line;  // from column 7, at most to 74: a blank column before the frame
  } cases[] = {
      {38, 4, "This collection holds 38 entries; PWK_MAX_ENTRIES allows 4."},
      {4, 4, "This collection holds 4 entries; PWK_MAX_ENTRIES allows 4."},
      // The longest numbers the sentence takes whole, then its shorter form.
      {100000, 100000, "This collection holds 100000 entries; PWK_MAX_ENTRIES allows 100000."},
      {1000000, 999999, "Holds 1000000 entries; PWK_MAX_ENTRIES allows 999999."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    testing::HeadlessConsole fresh;
    FixedClock clock(testing::kTestDay);
    // The limit comes in through the settings, so each case needs a catalogue of its own in place
    // of the fixture's. It uses the same temporary drive, which is why the file can be written
    // after it is built.
    Catalogue full_cat(fresh.console, clock,
                       host::Settings{.drives = drive.Drives(), .max_entries = c.max_entries});
    std::string bytes;
    for (int i = 0; i < c.held; ++i) bytes += "A\r\nB\r\n";
    drive.Write("CDDATA.DAT", bytes);
    ShotKeys keys(fresh.console);
    keys.Press(kEsc);
    DataEntryScreen(full_cat, media);
    EXPECT_TRUE(keys.Done());
    EXPECT_EQ(drive.Read("CDDATA.DAT"), bytes);
    const ScreenShot& refused = keys.shots.back();
    // Reads 69 columns, 7 to 75, so the blank column before the frame at 76 is checked too.
    EXPECT_EQ(refused.Text(7, 11, 69), c.line + std::string(69 - c.line.size(), ' '));
    EXPECT_EQ(refused.At(76, 11).ch, kBoxVertical) << "the frame was overwritten";
  }
}

// The media type passed in decides which file gets the entry: CDDATA.DAT stays as empty as the
// fixture wrote it.
TEST_F(DataEntryTest, SavesIntoTheBoundFile) {
  const MediaType& wishes = MediaByLetter('W');
  drive.Write("WISHFILE.DAT", "");
  ShotKeys keys(h.console);
  keys.Type("cher").Press(kEnter).Type("believe").Press(kEnter).Press('S').Press(kEsc);
  DataEntryScreen(cat, wishes);
  EXPECT_EQ(keys.shots[0].Text(3, 23, 16), "Media: Wish List");
  EXPECT_EQ(drive.Read("WISHFILE.DAT"), "CHER\r\nBELIEVE\r\n");
  EXPECT_EQ(drive.Read("CDDATA.DAT"), "");
}

TEST_F(DataEntryTest, FailuresStopAndKeepTheFile) {
  h.Type("a").Press(kEnter).Type("b").Press(kEnter).Press('S');
  drive.Write("CDDATA.DAT", "ABBA\r\nWATERLOO\r\n");
  // ENOSPC is the error of a full disk. It strikes during the save, after the entry was typed and
  // S pressed, and the earlier entry must still be in the file, byte for byte.
  EXPECT_EQ(testing::WithWriteFault(
                {4, ENOSPC},
                [&] {
                  return testing::StopOf(h.console, [&] { DataEntryScreen(cat, media); }).exit_code;
                }),
            kErrDiskWrite)
      << "the save did not stop";
  EXPECT_EQ(drive.Read("CDDATA.DAT"), "ABBA\r\nWATERLOO\r\n");
  // The message starts at column 3 of row 24, where the cursor waits in the choice bar.
  EXPECT_EQ(h.Text(3, 24, 18), "Runtime error 101 ");

  std::remove(drive.Data("CDDATA.DAT").c_str());
  // No keys are queued for this run: the file is loaded before the first key wait, so the stop
  // comes first.
  EXPECT_EQ(testing::StopOf(h.console, [&] { DataEntryScreen(cat, media); }).exit_code,
            kErrFileNotFound)
      << "a missing file did not stop";
}

}  // namespace
}  // namespace pwk
