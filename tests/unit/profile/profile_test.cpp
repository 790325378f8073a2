// The owner profile: CONFIG.DAT, the start-up test and the Initialization Menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "base/program_stop.hpp"
#include "host/host_files.hpp"
#include "profile/initialization_menu.hpp"
#include "profile/owner_profile.hpp"
#include "tests/support/headless.hpp"
#include "tests/support/screen_texts.hpp"

namespace pwk {
namespace {

using testing::RunsToTheEnd;

// The choice bar under the fields, and the line that says how to leave.
constexpr testing::Landmark kChoiceBar{33, 18, "Save   Modify   >>>"};
constexpr testing::Landmark kMustSave{29, 23, "You must Save To Exit"};

// What the first pass types, in its order: Name, Street, City/Town, Apt, State, ZipCode.
constexpr std::string_view kTyped = "jane owner\r12 elm st\rspringfield\r4b\ril\r62701\r";
// The file's order is not the typing order: Apt is typed fourth but stored third, ahead of
// City/Town. The byte 0xEB on line seven marks a completed profile.
constexpr std::string_view kSaved =
    "JANE OWNER\r\n12 ELM ST\r\n4B\r\nSPRINGFIELD\r\nIL\r\n62701\r\n\xEB\r\n";

// At the first run the menu can be left only after a save; Esc and 0 are ignored until then.
void FirstRunMenu(Catalogue& cat) {
  InitializationMenu(cat.console, cat.drives, ProfileVisit::kFirstRun);
}
// From the main menu, Esc or 0 at the choice bar also leaves, without writing anything.
void MainMenuVisit(Catalogue& cat) {
  InitializationMenu(cat.console, cat.drives, ProfileVisit::kFromMainMenu);
}

// Each test starts with an empty CONFIG.DAT. The file has to exist, because neither the start-up
// check nor a save creates it. cat is built from screen and drive, so it must stay declared after
// them.
class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override { drive.Write("CONFIG.DAT", ""); }
  std::string Config() const { return drive.Read("CONFIG.DAT"); }
  testing::TempDrive drive;
  testing::HeadlessConsole screen;
  testing::TestCatalogue cat{screen.console, drive};
};

TEST_F(ProfileTest, FirstPassUpcasesAndSaveWritesTheSevenLinesInFileOrder) {
  // S only saves; the menu then waits in its exit phase, so the Esc is needed for it to return.
  screen.Type(kTyped).Type("S").Press(kEsc);
  ASSERT_TRUE(RunsToTheEnd([&] { FirstRunMenu(cat); }));
  EXPECT_EQ(Config(), kSaved);
  // It returns with the whole screen cleared in white on blue.
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column)
      ASSERT_EQ(screen.At(column, row), (Cell{' ', {kWhite, kBlue, false}}))
          << column << "," << row;
}

TEST_F(ProfileTest, ScreenAfterTheFirstPassShowsTheUpcasedValues) {
  screen.Type(kTyped);
  // RunsToTheEnd is false when the menu asks for a key and the queue is empty. The tests use this
  // to stop the menu at a chosen point and look at the screen it left.
  ASSERT_FALSE(RunsToTheEnd([&] { FirstRunMenu(cat); }));
  EXPECT_EQ(screen.Text(30, 2, 19), "Initialization Menu");
  EXPECT_EQ(screen.At(30, 2).attr, (Attribute{kBlue, kLightGrey, false}));
  EXPECT_EQ(screen.At(1, 3).attr.bg, kLightGrey);
  EXPECT_EQ(screen.At(1, 4).attr.bg, kBlue);
  EXPECT_EQ(screen.At(1, 24).attr.bg, kBlack);
  EXPECT_EQ(screen.At(17, 7).ch, kBoxTopLeft);
  EXPECT_EQ(screen.At(65, 21).ch, kBoxBottomRight);
  EXPECT_EQ(screen.At(64, 21).attr, (Attribute{kWhite, kCyan, false}));
  EXPECT_EQ(screen.At(24, 5), (Cell{'*', {kWhite, kBlue, true}}));
  EXPECT_EQ(screen.At(55, 5), (Cell{'*', {kWhite, kBlue, true}}));
  EXPECT_EQ(screen.Text(26, 5, 28), "Please enter ALL information");
  const Attribute label{kBlue, kCyan, false};
  // The texts below end in a blank that is checked in this colour too, so the value's attribute
  // must reach past its last letter.
  const Attribute value{kWhite, kCyan, false};
  testing::ExpectTexts(screen, {
                                   {19, 9, "Name:", label},
                                   {25, 9, "JANE OWNER ", value},
                                   {19, 11, "Street:", label},
                                   {27, 11, "12 ELM ST ", value},
                                   {19, 13, "City/Town:", label},
                                   {30, 13, "SPRINGFIELD ", value},
                                   {50, 13, "Apt:", label},
                                   {55, 13, "4B ", value},
                                   {19, 15, "State:", label},
                                   {26, 15, "IL ", value},
                                   {37, 15, "ZipCode:", label},
                                   {46, 15, "62701 ", value},
                               });
  EXPECT_EQ(screen.Text(16, 22, 51), "(Make Selection by entering the Highlighted Letter)");
  testing::ExpectShown(screen, kChoiceBar);
  // Only the hot letters are red: S in column 33 and, seven columns on, M in column 40.
  EXPECT_EQ(screen.At(33, 18).attr, (Attribute{kRed, kCyan, false}));
  EXPECT_EQ(screen.At(40, 18).attr, (Attribute{kRed, kCyan, false}));
  EXPECT_EQ(screen.At(34, 18).attr, label);
  testing::ExpectShown(screen, kMustSave);
  EXPECT_EQ(screen.At(29, 23).attr, (Attribute{kWhite, kBlue, true}));
  EXPECT_EQ(screen.console.Viewport(), (Rect{1, 1, 80, 25}));
  // The choice bar's 19 characters start in column 33, so the cursor waits directly behind them in
  // column 52.
  EXPECT_EQ(screen.console.CursorColumn(), 52);
  EXPECT_EQ(screen.console.CursorRow(), 18);
}

// The screen's clears name only their background: at the first run the title band keeps
// the welcome screen's yellow, the rest the title's blue, the footer the frame's white.
TEST_F(ProfileTest, BlanksKeepTheForegroundSetBefore) {
  // Colours set before the menu starts, which its first clear must carry over into the title band.
  screen.console.SetForeground(kYellow);
  screen.console.SetBackground(kBlue);
  ASSERT_FALSE(RunsToTheEnd([&] { FirstRunMenu(cat); }));  // waits in the Name field
  struct Case {
    int column, row;
    Attribute attr;
  };
  // Samples the opposite corners of the three bands, rows 1 to 3, 4 to 23 and 24 to 25, and two
  // blank cells inside the box.
  const Case cases[] = {
      {1, 1, {kYellow, kLightGrey, false}}, {80, 3, {kYellow, kLightGrey, false}},
      {1, 4, {kBlue, kBlue, false}},        {80, 23, {kBlue, kBlue, false}},
      {40, 10, {kBlue, kCyan, false}},      {60, 20, {kBlue, kCyan, false}},
      {1, 24, {kWhite, kBlack, false}},     {80, 25, {kWhite, kBlack, false}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(screen.At(c.column, c.row), (Cell{' ', c.attr})) << c.column << "," << c.row;
}

// Unlike the first pass, modify mode keeps the letters' case. Each case changes one field, and the
// other five must keep their upcased values.
TEST_F(ProfileTest, ModifyStoresTheValueAsTyped) {
  struct Case {
    // The hot letter works in either case. State answers to T, because S already selects Street.
    int key;
    int line;  // of CONFIG.DAT, 0-based
    std::string typed;
    // Characters beyond the field's width are dropped, not wrapped or refused: the name is cut at
    // 25 characters, the town at 15, Apt and ZipCode at 5.
    std::string stored;
  };
  const Case cases[] = {
      {'N', 0, "Jane Owner", "Jane Owner"},
      {'n', 0, "A name of thirty characters!!!", "A name of thirty characte"},
      {'S', 1, "12 elm street", "12 elm street"},
      {'s', 1, "lower street", "lower street"},
      {'C', 3, "springfield", "springfield"},
      {'c', 3, "a town too long to fit", "a town too long"},
      {'T', 4, "il", "il"},
      {'t', 4, "nyc", "nyc"},
      {'A', 2, "4b", "4b"},
      {'a', 2, "apt 12", "apt 1"},
      {'Z', 5, "k1a0b", "k1a0b"},
      {'z', 5, "1234567", "12345"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, static_cast<char>(c.key)) + " " + c.typed);
    drive.Write("CONFIG.DAT", "");
    // The keys in order: the first pass, M for modify, the field's letter, the new value, Enter, a
    // lowercase s to save, and Esc to leave.
    screen.Type(kTyped).Type("M").Press(c.key).Type(c.typed).Type("\rs").Press(kEsc);
    ASSERT_TRUE(RunsToTheEnd([&] { FirstRunMenu(cat); }));
    std::string expected(kSaved);
    size_t start = 0;
    for (int i = 0; i < c.line; ++i) start = expected.find("\r\n", start) + 2;
    expected.replace(start, expected.find("\r\n", start) - start, c.stored);
    EXPECT_EQ(Config(), expected);
  }
}

TEST_F(ProfileTest, ModifyShowsHotLettersAndTheNewValueInPlace) {
  screen.Type(kTyped).Type("M");
  ASSERT_FALSE(RunsToTheEnd([&] { FirstRunMenu(cat); }));
  // State's hot letter is its second one, in column 20, while the other five are the first letters
  // of their labels.
  for (auto [column, row, letter] : {std::tuple{19, 9, 'N'},
                                     {19, 11, 'S'},
                                     {19, 13, 'C'},
                                     {20, 15, 't'},
                                     {50, 13, 'A'},
                                     {37, 15, 'Z'}}) {
    EXPECT_EQ(screen.At(column, row), (Cell{static_cast<uint8_t>(letter), {kRed, kCyan, false}}));
  }
  EXPECT_EQ(screen.Text(19, 18, 45), "Select highlighted letter of entry to modify,");
  EXPECT_EQ(screen.Text(26, 19, 35), "make changes, then hit <enter> >>> ");
  // The prompt's 35 characters fill columns 26 to 60, but the cursor waits in column 63, not
  // directly behind them.
  EXPECT_EQ(screen.console.CursorColumn(), 63);
  EXPECT_EQ(screen.console.CursorRow(), 19);
}

TEST_F(ProfileTest, ModifyIgnoresOtherKeysUntilAFieldIsChosen) {
  // Esc and 0 do not cancel modify mode either; the menu goes on waiting until the c selects a
  // field.
  screen.Type(kTyped).Type("M").Press(kEsc).Type("xq0").PressExtended(kScanUp);
  screen.Type("c").Type("boston\r");
  ASSERT_FALSE(RunsToTheEnd([&] { FirstRunMenu(cat); }));
  // The new value is shorter than the SPRINGFIELD it replaces, so the blanks prove that no old
  // letters remain behind it.
  EXPECT_EQ(screen.Text(30, 13, 17), "boston           ");
  EXPECT_EQ(screen.Text(19, 19, 46), std::string(46, ' '));         // the prompt is gone
  EXPECT_EQ(screen.At(19, 13), (Cell{'C', {kRed, kCyan, false}}));  // still red
  testing::ExpectShown(screen, kChoiceBar);
}

TEST_F(ProfileTest, OnlySaveLeavesTheChoiceLoop) {
  screen.Type(kTyped).Press(kEsc).Type("0x").Press(kEsc).PressExtended(kScanF1);
  ASSERT_FALSE(RunsToTheEnd([&] { FirstRunMenu(cat); }));
  // The first pass alone writes nothing: without S the file stays as empty as SetUp left it.
  EXPECT_EQ(Config(), "");
  testing::ExpectShown(screen, kMustSave);
}

TEST_F(ProfileTest, ExitPhaseRestoresTheLabelsAndOffersEsc) {
  screen.Type(kTyped).Type("M").Type("N").Type("x\r").Type("S");
  ASSERT_FALSE(RunsToTheEnd([&] { FirstRunMenu(cat); }));
  // No exit key was given and the menu is still waiting, so the file was written at the S and not
  // on leaving.
  EXPECT_EQ(Config().substr(0, 3), "x\r\n");
  EXPECT_EQ(screen.At(19, 9), (Cell{'N', {kBlue, kCyan, false}}));
  EXPECT_EQ(screen.At(20, 15), (Cell{'t', {kBlue, kCyan, false}}));
  // The choice bar and the "You must Save" line are wiped, each in the background of its own area:
  // cyan inside the box, blue below it.
  EXPECT_EQ(screen.Text(29, 18, 28), std::string(28, ' '));
  EXPECT_EQ(screen.At(29, 18).attr.bg, kCyan);
  EXPECT_EQ(screen.Text(25, 23, 36), std::string(36, ' '));
  EXPECT_EQ(screen.At(25, 23).attr.bg, kBlue);
  EXPECT_EQ(screen.Text(6, 24, 3), "Esc");
  EXPECT_EQ(screen.At(6, 24).attr, (Attribute{kRed, kBlack, false}));
  EXPECT_EQ(screen.Text(10, 24, 6), "= Exit");
  EXPECT_EQ(screen.At(10, 24).attr, (Attribute{kWhite, kBlack, false}));
  EXPECT_EQ(screen.console.CursorColumn(), 6);
  EXPECT_EQ(screen.console.CursorRow(), 24);
}

TEST_F(ProfileTest, ReturnsOnEscOrZeroOnlyAfterSaving) {
  for (int exit_key : {kEsc, static_cast<int>('0')}) {
    SCOPED_TRACE(exit_key);
    // The first exit key comes before the save and must be ignored. After the S, the letters M, S
    // and x do nothing, so only the second exit key ends the menu.
    screen.Type(kTyped).Press(exit_key).Type("S").Type("MSx").Press(exit_key);
    ASSERT_TRUE(RunsToTheEnd([&] { FirstRunMenu(cat); }));
    // An empty queue shows that the menu did not return early on one of the ignored keys.
    EXPECT_TRUE(screen.keys.keys.empty());
    EXPECT_EQ(Config(), kSaved);
  }
}

TEST_F(ProfileTest, FromTheMainMenuEscOrZeroAtTheChoiceBarLeavesTheProfileAsItWas) {
  // Not even a line end is added to a file written elsewhere.
  constexpr std::string_view kKept = "OLD NAME\r\nSTREET\r\n\r\nTOWN\r\nST\r\n99999\r\n\xEB";
  struct Case {
    const char* what;
    // The keys pressed at the choice bar. In the last case M opens modify mode, n picks Name, "new
    // name" and Enter change it on the screen, and 0 leaves without saving.
    std::string_view keys;
  } cases[] = {
      {"Esc", "\x1b"},
      {"0", "0"},
      {"ignored keys, then Esc", "xq\x1b"},
      {"after a change in modify mode", "Mnnew name\r0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    drive.Write("CONFIG.DAT", kKept);
    // Six Enters pass the first pass with every field empty; even these blanks must not reach the
    // file.
    screen.Type("\r\r\r\r\r\r").Type(c.keys);
    ASSERT_TRUE(RunsToTheEnd([&] { MainMenuVisit(cat); }));
    EXPECT_TRUE(screen.keys.keys.empty());
    EXPECT_EQ(Config(), kKept);
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column)
        ASSERT_EQ(screen.At(column, row), (Cell{' ', {kWhite, kBlue, false}}))
            << column << "," << row;
  }
}

TEST_F(ProfileTest, FromTheMainMenuTheChoiceBarIsDrawnAsAtTheFirstRun) {
  screen.Type(kTyped);
  ASSERT_FALSE(RunsToTheEnd([&] { MainMenuVisit(cat); }));
  testing::ExpectShown(screen, kChoiceBar);
  testing::ExpectShown(screen, kMustSave);
  EXPECT_EQ(screen.At(29, 23).attr, (Attribute{kWhite, kBlue, true}));
  // The "Esc = Exit" hint is not shown at the choice bar, although Esc does leave from here on
  // this visit.
  EXPECT_EQ(screen.Text(6, 24, 10), std::string(10, ' '));
  EXPECT_EQ(screen.console.CursorColumn(), 52);
  EXPECT_EQ(screen.console.CursorRow(), 18);
}

TEST_F(ProfileTest, FromTheMainMenuASaveEndsAsAtTheFirstRun) {
  drive.Write("CONFIG.DAT", kSaved);
  // Only Name gets a letter; the first Enter ends it and the other five pass the remaining fields.
  // The x after the save is not an exit key, so the menu goes on waiting.
  screen.Type("n\r\r\r\r\r\rSx");
  ASSERT_FALSE(RunsToTheEnd([&] { MainMenuVisit(cat); }));  // the exit phase waits for Esc or 0
  // The values saved before are not merged in: a field left empty is stored as an empty line, even
  // where the old profile had text.
  EXPECT_EQ(Config(), "N\r\n\r\n\r\n\r\n\r\n\r\n\xEB\r\n");
  EXPECT_EQ(screen.Text(10, 24, 6), "= Exit");
  EXPECT_EQ(screen.console.CursorColumn(), 6);
  screen.Type("\r\r\r\r\r\rS0");
  ASSERT_TRUE(RunsToTheEnd([&] { MainMenuVisit(cat); }));
  EXPECT_EQ(Config(), "\r\n\r\n\r\n\r\n\r\n\r\n\xEB\r\n");
}

TEST_F(ProfileTest, OpenedAgainTheFieldsStartEmpty) {
  drive.Write("CONFIG.DAT", kSaved);
  ASSERT_FALSE(RunsToTheEnd([&] { FirstRunMenu(cat); }));  // waits in the Name field
  for (auto [column, row, length] :
       {std::tuple{25, 9, 26}, {27, 11, 31}, {30, 13, 16}, {55, 13, 6}, {26, 15, 3}, {46, 15, 7}})
    EXPECT_EQ(screen.Text(column, row, length), std::string(length, ' ')) << column << "," << row;
  // Saving six empty fields is accepted and writes the marker all the same, so the next start-up
  // check takes this profile as complete.
  screen.Type("\r\r\r\r\r\rS").Press(kEsc);
  ASSERT_TRUE(RunsToTheEnd([&] { FirstRunMenu(cat); }));
  EXPECT_EQ(Config(), "\r\n\r\n\r\n\r\n\r\n\r\n\xEB\r\n");
}

// Only line seven decides, and it must be exactly the one byte 0xEB. The values in the six lines
// before it are not examined, so empty ones pass.
TEST_F(ProfileTest, CheckSetupRunsTheMenuUnlessLineSevenIsTheMarker) {
  struct Case {
    std::string config;
    bool menu_runs;
  };
  const Case cases[] = {
      {"", true},
      {std::string(kSaved), false},
      {"A\r\nB\r\nC\r\nD\r\nE\r\nF\r\n\xEB", false},  // no line end after the marker
      {"\r\n\r\n\r\n\r\n\r\n\r\n\xEB\r\n", false},
      {"A\r\nB\r\nC\r\nD\r\nE\r\nF\r\n\xEBX\r\n", true},
      {"A\r\nB\r\nC\r\nD\r\nE\r\nF\r\n\xEB\xEB\r\n", true},
      {"A\r\nB\r\nC\r\nD\r\nE\r\n\xEB\r\n", true},  // the marker on line 6
      {"A\r\nB\r\nC\r\nD\r\nE\r\nF\r\n \xEB\r\n", true},
      {"A\r\nB\r\nC\r\nD\r\nE\r\nF\r\n\x1A\xEB\r\n", true},  // after the end of the data
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config);
    drive.Write("CONFIG.DAT", c.config);
    // Drops any keys left over from the case before. With an empty queue, a menu that opens stops
    // at its first field, so RunsToTheEnd is false just when the menu runs.
    screen.keys.keys.clear();
    EXPECT_EQ(!RunsToTheEnd([&] { CheckSetup(cat.console, cat.drives); }), c.menu_runs);
    // Neither the check nor a menu that is still waiting for its first key may change the file.
    EXPECT_EQ(Config(), c.config);
  }
}

TEST_F(ProfileTest, ASavedProfileMakesTheNextCheckSkipTheMenu) {
  screen.Type(kTyped).Type("S").Press(kEsc);
  // The file is empty here, so the check opens the menu, which uses up all the keys. The second
  // check has none to read and finishes only if it skips the menu.
  ASSERT_TRUE(RunsToTheEnd([&] { CheckSetup(cat.console, cat.drives); }));
  EXPECT_TRUE(screen.keys.keys.empty());
  EXPECT_TRUE(RunsToTheEnd([&] { CheckSetup(cat.console, cat.drives); }));
}

TEST_F(ProfileTest, MissingConfigStopsWithError2AtStartAndAtSave) {
  std::filesystem::remove(drive.Data("CONFIG.DAT"));
  EXPECT_EQ(testing::StopCode(screen.console, [&] { CheckSetup(cat.console, cat.drives); }),
            kErrFileNotFound);
  // With the file gone, the menu still takes the whole first pass and stops only at the save,
  // which does not create a new CONFIG.DAT.
  screen.Type(kTyped).Type("S");
  EXPECT_EQ(testing::StopCode(screen.console, [&] { FirstRunMenu(cat); }), kErrFileNotFound);
  EXPECT_FALSE(drive.Exists("CONFIG.DAT"));
  // With the whole data folder gone, the error changes from a missing file to a missing path.
  std::filesystem::remove_all(drive.Data(""));
  EXPECT_EQ(testing::StopCode(screen.console, [&] { CheckSetup(cat.console, cat.drives); }),
            kErrPathNotFound);
}

TEST_F(ProfileTest, FailedSaveLeavesTheOldProfileWhole) {
  constexpr std::string_view kOld = "OLD\r\nSTREET\r\n\r\nTOWN\r\nST\r\n99999\r\n\xEB\r\n";
  // Two different errors of the host, to show that each gets its own stop code: ENOSPC becomes
  // kErrDiskWrite and EIO becomes kErrDeviceWrite.
  for (host::WriteFault fault : {host::WriteFault{10, ENOSPC}, host::WriteFault{0, EIO}}) {
    SCOPED_TRACE(fault.error);
    drive.Write("CONFIG.DAT", kOld);
    // No exit key follows the S, because the failed save stops the program before the exit phase.
    screen.Type(kTyped).Type("S");
    std::optional<int> code = testing::WithWriteFault(
        fault, [&] { return testing::StopCode(screen.console, [&] { FirstRunMenu(cat); }); });
    EXPECT_EQ(code, fault.error == ENOSPC ? kErrDiskWrite : kErrDeviceWrite);
    // The old content must survive byte for byte, so a save may not truncate or overwrite
    // CONFIG.DAT before the new text has been written in full.
    EXPECT_EQ(Config(), kOld);
    int files = 0;
    for ([[maybe_unused]] const auto& file : std::filesystem::directory_iterator(drive.Data("")))
      ++files;
    EXPECT_EQ(files, 2) << "a temporary file was left behind (CONFIG.DAT and the lock file)";
  }
}

TEST(OwnerProfileFile, ReadsTheFirstSixLinesInFileOrder) {
  testing::TempDrive drive;
  const host::DriveMap drives = drive.Drives();
  // Each line holds a different letter, so two exchanged fields would be noticed. State is T here,
  // as S stands for Street.
  drive.Write("CONFIG.DAT", "N\r\nS\r\nA\r\nC\r\nT\r\nZ\r\n\xEB\r\n");
  OwnerProfile profile = ReadOwnerProfile(drives);
  EXPECT_EQ(profile.name, "N");
  EXPECT_EQ(profile.street, "S");
  EXPECT_EQ(profile.apt, "A");
  EXPECT_EQ(profile.city_town, "C");
  EXPECT_EQ(profile.state, "T");
  EXPECT_EQ(profile.zip_code, "Z");
  // A file with too few lines is no error: the missing fields come back empty, and the Z read
  // before does not linger in zip_code.
  drive.Write("CONFIG.DAT", "ONLY\r\n");
  profile = ReadOwnerProfile(drives);
  EXPECT_EQ(profile.name, "ONLY");
  EXPECT_EQ(profile.zip_code, "");
}

}  // namespace
}  // namespace pwk
