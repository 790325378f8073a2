// The collection menu: its drawing for each media type and its keys.
#include "collections/collection_menu.hpp"

#include <gtest/gtest.h>

#include <string>

#include "base/program_stop.hpp"
#include "console/screen_kit.hpp"
#include "host/printer.hpp"
#include "store/media.hpp"
#include "tests/support/collections_screen_keys.hpp"
#include "tests/support/headless.hpp"
#include "tests/support/screen_texts.hpp"

namespace pwk {
namespace {

using testing::ScreenShot;
using testing::ShotKeys;

class CollectionMenuTest : public ::testing::Test {
 protected:
  CollectionMenuTest() {
    drive.Write("ALDATA.DAT", "ABBA\r\nWATERLOO\r\n");
    drive.Write("CONFIG.DAT",
                "JANE OWNER\r\n12 ELM STREET\r\n4B\r\nSPRINGFIELD\r\nIL\r\n62701\r\n\xeb\r\n");
  }
  static bool IsMenu(const ScreenShot& shot) {
    return shot.Text(25, 14, 10) == "iew ALL Al" && shot.Text(16, 21, 10) == "(Make Sele";
  }

  testing::HeadlessConsole h;
  testing::TempDrive drive;
  testing::TestCatalogue cat{h.console, drive};
  const MediaType& media = MediaByLetter('A');
};

TEST_F(CollectionMenuTest, DrawsTitleItemsAndFooter) {
  struct Item {
    int row;
    char letter;
    std::string rest;
  };
  struct Case {
    char media;
    std::string title;
    std::vector<Item> items;
  } cases[] = {
      {'A',
       "Album Collection ",
       {{10, 'N', "ew Album Entry."},
        {12, 'S', "earch for a Specific Album"},
        {14, 'V', "iew ALL Albums [Artist & Title]"},
        {16, 'P', "rint ALL Albums [Artist & Title]"},
        {18, 'E', "dit Albums [Artist & Title]"}}},
      {'8',
       "8-Track Tape Collection ",
       {{10, 'N', "ew 8-Track Tape Entry."},
        {14, 'V', "iew ALL 8-Track Tapes [Artist & Title]"},
        {18, 'E', "dit 8-Track Tapes [Artist & Title]"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    h.Press(kEsc);
    CollectionMenu(cat, MediaByLetter(c.media));
    EXPECT_EQ(h.Text(32, 2, static_cast<int>(c.title.size()) + 1), c.title + " ");
    EXPECT_EQ(h.At(32, 2).attr, (Attribute{kBlue, kLightGrey, false}));
    EXPECT_EQ(h.At(1, 1).ch, kBoxTopLeft);
    EXPECT_EQ(h.At(80, 3).ch, kBoxBottomRight);
    EXPECT_EQ(h.At(1, 1).attr, (Attribute{kBlue, kLightGrey, false}));
    for (const Item& item : c.items) {
      EXPECT_EQ(h.Text(24, item.row, static_cast<int>(item.rest.size()) + 1),
                item.letter + item.rest);
      EXPECT_EQ(h.At(24, item.row).attr, (Attribute{kRed, kCyan, false}));
      EXPECT_EQ(h.At(25, item.row).attr, (Attribute{kWhite, kCyan, false}));
    }
    // The box: cyan from column 15 to 67 and row 6 to 20, the frame's cells included.
    EXPECT_EQ(h.At(15, 6).ch, kBoxTopLeft);
    EXPECT_EQ(h.At(67, 20).ch, kBoxBottomRight);
    EXPECT_EQ(h.At(67, 20).attr, (Attribute{kWhite, kCyan, false}));
    EXPECT_EQ(h.At(16, 19).attr.bg, kCyan);
    EXPECT_EQ(h.At(14, 10).attr.bg, kBlue);
    EXPECT_EQ(h.At(68, 10).attr.bg, kBlue);
    EXPECT_EQ(h.Text(16, 21, 51), "(Make Selection by entering the Highlighted Letter)");
    EXPECT_EQ(h.At(16, 21).attr, (Attribute{kWhite, kBlue, false}));
    EXPECT_EQ(h.Text(1, 23, 10), "Esc = Exit");
    EXPECT_EQ(h.At(1, 23).attr, (Attribute{kRed, kBlack, false}));
    EXPECT_EQ(h.At(5, 23).attr, (Attribute{kWhite, kBlack, false}));
    testing::ExpectShown(h, testing::kTestDayFooter);
    EXPECT_EQ(h.At(80, 25).attr.bg, kBlack);
    EXPECT_EQ(h.console.CursorColumn(), 1);
    EXPECT_EQ(h.console.CursorRow(), 23);
  }
}

TEST_F(CollectionMenuTest, KeysOpenTheirScreenOrOnlyRedraw) {
  struct Case {
    const char* name;
    std::vector<int> keys;  // 256 + scan: an extended key
    int shot_in_screen;     // the key wait that shows the opened screen, 0 none
    std::string band;       // its title band at row 2, from column 30
  } cases[] = {
      {"N", {'N', kEnter, kEnter, kEsc, kEsc, kEsc}, 2, " Data Entry Screen"},
      {"n", {'n', kEnter, kEnter, kEsc, kEsc, kEsc}, 2, " Data Entry Screen"},
      {"V", {'V', kEsc, kEsc}, 2, "   View Collection"},
      {"v", {'v', kEsc, kEsc}, 2, "   View Collection"},
      // 86 is the code of V: the 0 only redraws, the scan code, pending without a
      // wait, then opens the view.
      {"extended 86", {256 + 86, kEsc, kEsc}, 2, "   View Collection"},
      {"unknown keys", {'x', 'Z', kEnter, 256 + kScanUp, kEsc}, 0, ""},
      {"digit 0 leaves", {'0'}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShotKeys keys(h.console);
    for (int key : c.keys) key >= 256 ? keys.PressExtended(key - 256) : keys.Press(key);
    CollectionMenu(cat, media);
    EXPECT_TRUE(keys.Done());
    for (size_t i = 0; i < keys.shots.size(); ++i) {
      const bool in_screen = static_cast<int>(i) + 1 == c.shot_in_screen;
      if (in_screen) {
        EXPECT_EQ(keys.shots[i].Text(30, 2, 18), c.band);
      } else if (c.shot_in_screen == 0) {
        // Every wait is the menu, drawn whole: exactly the first one again.
        EXPECT_EQ(keys.shots[i], keys.shots[0]) << i;
      }
    }
    EXPECT_TRUE(IsMenu(keys.shots.front()));
    // Back from a screen, nothing of it remains.
    EXPECT_EQ(keys.shots.back(), keys.shots.front());
  }
}

// The screens that other files build: seen by their own title at their first key wait
// (the test ends there), or, for the printout, which waits for no key, by the printer.
TEST_F(CollectionMenuTest, KeysOpenTheSearchTheEditAndThePrintout) {
  struct Case {
    const char* name;
    int key;  // 256 + scan: an extended key
    int column;
    std::string title;
  } cases[] = {
      {"S", 'S', 32, "Search for Artist"},
      {"s", 's', 32, "Search for Artist"},
      {"Del is 83, the code of S", 256 + kScanDel, 32, "Search for Artist"},
      {"E", 'E', 35, "Edit Screen"},
      {"e", 'e', 35, "Edit Screen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShotKeys keys(h.console);
    c.key >= 256 ? keys.PressExtended(c.key - 256) : keys.Press(c.key);
    EXPECT_THROW(CollectionMenu(cat, media), testing::OutOfKeys);
    ASSERT_EQ(keys.shots.size(), 2u);
    EXPECT_EQ(keys.shots[1].Text(c.column, 2, static_cast<int>(c.title.size())), c.title);
  }
  for (int key : {int{'P'}, int{'p'}, 256 + kScanDown}) {
    SCOPED_TRACE(key);
    drive.Write("LPT1.PRN", "");
    ShotKeys keys(h.console);
    key >= 256 ? keys.PressExtended(key - 256) : keys.Press(key);
    keys.Press(kEsc);
    CollectionMenu(cat, media);
    cat.printer.Close();
    EXPECT_NE(drive.Read("LPT1.PRN").find("ABBA"), std::string::npos);
    EXPECT_EQ(keys.shots.back(), keys.shots.front());  // back at the menu, drawn whole
  }
}

// The view draws before it loads, the data entry screen loads before it draws: a missing
// file's message lands at the cursor each of them left.
TEST_F(CollectionMenuTest, AMissingFileStopsWithTheMessageAtTheCursorOfTheMoment) {
  struct Case {
    int key;
    int message_row;
    std::string row_one;  // what row 1 shows once stopped
  } cases[] = {
      {'V', 1, "Runtime error 002 at "},
      {'N', 23, "\xc9\xcd\xcd\xcd"},  // the menu's frame, not yet covered
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<char>(c.key));
    const MediaType& missing = MediaByLetter('8');  // ETDATA.DAT does not exist
    h.Press(c.key);
    const ProgramStop stop = testing::StopOf(h.console, [&] { CollectionMenu(cat, missing); });
    EXPECT_EQ(stop.exit_code, kErrFileNotFound);
    EXPECT_EQ(stop.detail, "cannot open for reading: " + drive.Data("ETDATA.DAT") +
                               ": No such file or directory");
    EXPECT_EQ(h.Text(1, c.message_row, 21), "Runtime error 002 at ");
    EXPECT_EQ(h.At(1, c.message_row).attr, (Attribute{kWhite, kBlack, false}));
    EXPECT_EQ(h.Text(1, 1, static_cast<int>(c.row_one.size())), c.row_one);
  }
}

}  // namespace
}  // namespace pwk
