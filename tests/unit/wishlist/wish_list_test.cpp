// The wish list menu: its own layout, and its screens bound to WISHFILE.DAT.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "console/screen_kit.hpp"
#include "host/printer.hpp"
#include "store/media.hpp"
#include "tests/support/headless.hpp"
#include "tests/support/screen_texts.hpp"
#include "wishlist/wish_list_menu.hpp"

namespace pwk {
namespace {

using testing::HeadlessConsole;
using testing::OutOfKeys;
using testing::TempDrive;

constexpr const char* kCollectionFiles[] = {"CDDATA.DAT", "CTDATA.DAT", "ALDATA.DAT", "ETDATA.DAT"};
// An entry is two lines, artist then title, so this list holds two wishes.
const std::string kWishes = "ABBA\r\nWATERLOO\r\nU2\r\nWAR\r\n";
// The same entry is also in kWishes, so a deletion aimed at the wrong file would find something to
// remove there and be noticed.
const std::string kDiscs = "U2\r\nWAR\r\n";
// The menu's title, and the media line of its screens.
constexpr testing::Landmark kMenuTitle{25, 2, " Wish List Selection Screen"};
constexpr testing::Landmark kWishMedia{3, 23, "Media: Wish List"};

// Gives every test a drive with four identical collection files and a wish file of different
// content, so a screen bound to the wrong file shows up. The catalogue is built from the console
// and the drive, so it must stay declared after both.
class WishListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kCollectionFiles) drive.Write(name, kDiscs);
    drive.Write("WISHFILE.DAT", kWishes);
  }
  void ExpectCollectionsUntouched() {
    for (const char* name : kCollectionFiles) EXPECT_EQ(drive.Read(name), kDiscs) << name;
  }

  TempDrive drive;
  HeadlessConsole h;
  testing::TestCatalogue cat{h.console, drive};
};

TEST_F(WishListTest, Layout) {
  // With no key queued, the menu paints once and its wait for a key throws, which leaves the
  // finished screen to be inspected.
  EXPECT_THROW(WishListMenu(cat), OutOfKeys);
  testing::ExpectTexts(
      h, {
             {25, 2, " Wish List Selection Screen", kBlue, kLightGrey},
             {19, 7, "N", kBlue, kMagenta},
             {20, 7, "ew entry", kWhite, kMagenta},
             {48, 7, "V", kBlue, kMagenta},
             {49, 7, "iew Wish List", kWhite, kMagenta},
             {19, 9, "P", kBlue, kMagenta},
             {20, 9, "rint Wish List", kWhite, kMagenta},
             {48, 9, "E", kBlue, kMagenta},
             {49, 9, "dit/Delete entry", kWhite, kMagenta},
             {7, 15, "The wish list is a collection of Artists/Titles of CDs, Albums, or", kYellow,
              kBlue},
             {5, 16, "tapes that you want to eventually purchase.", kYellow, kBlue},
             {1, 23, "Esc", kRed, kBlack},
             {5, 23, "= Exit", kWhite, kBlack},
             {7, 25, "Monday, March 2, 2026", kWhite, kBlack},
         });
  // The far corners lie one column and one row beyond the last two arguments of DrawFrame: 79, 2
  // ends at 80, 3 and 70, 10 ends at 71, 11.
  const struct {
    int column, row;
    uint8_t ch;
    int fg, bg;
  } frames[] = {
      {1, 1, kBoxTopLeft, kBlue, kLightGrey},     {80, 3, kBoxBottomRight, kBlue, kLightGrey},
      {10, 6, kBoxTopLeft, kWhite, kMagenta},     {71, 6, kBoxTopRight, kWhite, kMagenta},
      {10, 11, kBoxBottomLeft, kWhite, kMagenta}, {71, 11, kBoxBottomRight, kWhite, kMagenta},
  };
  for (const auto& f : frames) {
    SCOPED_TRACE(std::to_string(f.column) + "," + std::to_string(f.row));
    EXPECT_EQ(h.At(f.column, f.row).ch, f.ch);
    EXPECT_EQ(h.At(f.column, f.row).attr.fg, f.fg);
    EXPECT_EQ(h.At(f.column, f.row).attr.bg, f.bg);
  }
  // Samples one cell from each area. Column 70, row 10 is the last cell of the magenta block, and
  // row 24 is black because the footer covers the blue there.
  const struct {
    int column, row, bg;
  } blocks[] = {{50, 2, kLightGrey}, {5, 4, kBlue},    {40, 8, kMagenta}, {40, 12, kBlue},
                {78, 22, kBlue},     {40, 24, kBlack}, {70, 10, kMagenta}};
  for (const auto& b : blocks) EXPECT_EQ(h.At(b.column, b.row).attr.bg, b.bg);
}

TEST_F(WishListTest, EscAndZeroLeave) {
  for (int key : {kEsc, int{'0'}}) {
    SCOPED_TRACE(key);
    HeadlessConsole& fresh = h.Fresh();
    // The 'x' must still be queued afterwards, which shows that the menu returned at once without
    // reading another key.
    fresh.Press(key).Press('x');
    WishListMenu(cat);
    EXPECT_EQ(fresh.keys.keys.size(), 1u);
  }
}

TEST_F(WishListTest, UnknownKeysOnlyRepaint) {
  // S would be the search of a collection menu; the wish list has none.
  h.Type("Ss123456789xZ ").Press(kEnter).PressExtended(kScanUp).PressExtended(kScanF1).Press(kEsc);
  WishListMenu(cat);
  EXPECT_TRUE(h.keys.keys.empty());
  testing::ExpectShown(h, kMenuTitle);
  EXPECT_EQ(drive.Read("WISHFILE.DAT"), kWishes);
  ExpectCollectionsUntouched();
}

TEST_F(WishListTest, NewViewAndPrintWorkOnTheWishFile) {
  // The catalogue has no printer setting: the printout goes to LPT1.PRN in \PWK.
  drive.Write("CONFIG.DAT", "JANE OWNER\r\n1 ELM ST\r\n\r\nSPRINGFIELD\r\nIL\r\n62701\r\n\xEB\r\n");
  {
    // The three blocks build on each other: the entry added here is the one viewed and then
    // counted in the printout.
    HeadlessConsole& n = h.Fresh();
    n.Press('n').Type("pink floyd").Press(kEnter).Type("animals").Press(kEnter);
    n.Press('s').Press(kEsc).Press(kEsc);
    WishListMenu(cat);
    EXPECT_TRUE(n.keys.keys.empty());
    // Typed in lower case, the entry is stored in capitals and appended at the end of the file.
    EXPECT_EQ(drive.Read("WISHFILE.DAT"), kWishes + "PINK FLOYD\r\nANIMALS\r\n");
  }
  {
    HeadlessConsole& v = h.Fresh();
    v.Press('V');
    EXPECT_THROW(WishListMenu(cat), OutOfKeys);  // at the view's end prompt
    testing::ExpectShown(v, kWishMedia);
    EXPECT_EQ(v.Text(3, 7, 4), "ABBA");
    // The view is in alphabetical order: the entry stored last in the file appears second, right
    // after ABBA.
    EXPECT_EQ(v.Text(3, 8, 10), "PINK FLOYD");
  }
  {
    HeadlessConsole& p = h.Fresh();
    // The Down arrow starts the printout because its scan code, 80, is also the character code of
    // 'P'.
    p.PressExtended(kScanDown).Press(kEsc);
    WishListMenu(cat);
    EXPECT_TRUE(p.keys.keys.empty());
    // The printer is closed before its file is read, so the text is complete by then.
    cat.printer.Close();
    const std::string printed = drive.Read("LPT1.PRN");
    // Two wishes from SetUp and the one added above make 3.
    EXPECT_NE(printed.find("There is a total of 3 Wish List entries in this collection.\r\n"),
              std::string::npos)
        << printed;
  }
  ExpectCollectionsUntouched();
}

TEST_F(WishListTest, EditWorksOnTheWishFile) {
  // The wish list's screens work on WISHFILE.DAT, not on a collection's file.
  for (int key : {'E', 'e'}) {
    SCOPED_TRACE(key);
    {
      // With only the menu key queued, the edit screen runs out of keys while it is still shown,
      // so its media line can be read.
      HeadlessConsole& waiting = h.Fresh();
      waiting.Press(key);
      EXPECT_THROW(WishListMenu(cat), OutOfKeys);
      EXPECT_EQ(waiting.Text(5, 10, 23), "Media Type: [Wish List]");
    }
    HeadlessConsole& fresh = h.Fresh();
    // The previous pass deleted an entry, so the file is restored before the second key is tried.
    drive.Write("WISHFILE.DAT", kWishes);
    fresh.Press(key).Type("war").Press(kEnter).Press('d').Press(kEsc).Press(kEsc);
    WishListMenu(cat);
    EXPECT_TRUE(fresh.keys.keys.empty());
    // Searching for the title "war" removes both lines of its entry, the artist U2 included.
    EXPECT_EQ(drive.Read("WISHFILE.DAT"), "ABBA\r\nWATERLOO\r\n");
    {
      SCOPED_TRACE("the menu was not redrawn");
      testing::ExpectShown(fresh, kMenuTitle);
    }
    ExpectCollectionsUntouched();
  }
}

}  // namespace
}  // namespace pwk
