// The alphabetical printout: the printed bytes, the order, the exclusions and failures.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "base/program_stop.hpp"
#include "collections/alphabetical_printout.hpp"
#include "collections/printout_order.hpp"
#include "console/screen_kit.hpp"
#include "host/host_files.hpp"
#include "host/printer.hpp"
#include "store/entry_store.hpp"
#include "store/media.hpp"
#include "tests/support/headless.hpp"
#include "tests/support/reference_orders.hpp"
#include "tests/support/text_lines.hpp"

namespace pwk {
namespace {

using testing::SplitLines;

using Entries = std::vector<std::pair<std::string, std::string>>;

// The footer prints the first line by itself and the next five joined by blanks as one line. The
// seventh line is not printed.
constexpr std::string_view kConfig =
    "JANE OWNER\r\n12 ELM STREET\r\n4B\r\nSPRINGFIELD\r\nIL\r\n62701\r\n\xEB\r\n";

// The same form as the data files: artist, then title, each ended by CR LF and without padding.
std::string CollectionBytes(const Entries& entries) {
  std::string bytes;
  for (const auto& [artist, title] : entries) bytes += artist + "\r\n" + title + "\r\n";
  return bytes;
}

std::string Fixture(const std::string& name) {
  // Two steps up from this source file's directory is tests, and fixtures/printout lies below it.
  // The path comes from __FILE__, so the sources have to be where they were when the test was
  // built.
  auto path =
      std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "fixtures" / "printout" / name;
  return testing::ReadHostFile(path.string());
}

// The artists of the printed entry lines: those between the header and the first empty line.
std::vector<std::string> PrintedArtists(const std::string& printed) {
  std::vector<std::string> artists;
  std::vector<std::string> lines = SplitLines(printed);
  // The header takes ten lines, 0 to 9. An entry with neither artist nor title still prints 34
  // blanks, so it can't be taken for the empty line that ends the list.
  for (size_t i = 10; i < lines.size() && !lines[i].empty(); ++i) {
    std::string artist = lines[i].substr(0, 30);
    // Artists are set flush right in 30 columns, and the padding is removed here. A blank that
    // belongs to the name goes with it: " LEAD" comes back as "LEAD", and an empty artist as an
    // empty string.
    artist.erase(0, artist.find_first_not_of(' ') == std::string::npos
                        ? artist.size()
                        : artist.find_first_not_of(' '));
    artists.push_back(artist);
  }
  return artists;
}

class PrintoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // As the program does: a spooler that goes away gives EPIPE, not a dead program.
    std::signal(SIGPIPE, SIG_IGN);
    drive.Write("CONFIG.DAT", kConfig);
  }
  // A printer file that does not exist reads as empty, so a test can check that nothing was
  // printed whether or not the file was opened.
  std::string Printed() const { return drive.Exists("LPT1.PRN") ? drive.Read("LPT1.PRN") : ""; }
  void Collection(std::string_view file, const Entries& entries) {
    drive.Write(file, CollectionBytes(entries));
  }

  // The catalogue is built from the console and the drive, so both have to be declared before it.
  testing::TempDrive drive;
  testing::HeadlessConsole screen;
  testing::TestCatalogue cat{screen.console, drive};
  const MediaType& media = MediaByLetter('D');
};

// The stored listing was made for exactly these entries in this order; a change here needs the
// same change in compact_discs.prn. The last artist has 30 characters and fills its column without
// padding.
const Entries kSmallCollection = {
    {"UB40", "LABOUR OF LOVE"},
    {"BEATLES", "ABBEY ROAD"},
    {"the who", "TOMMY"},
    {"U2", "WAR"},
    {"BEACH BOYS", "PET SOUNDS"},
    {"10CC", "SHEET MUSIC"},
    {"", "NO ARTIST"},
    {"U", ""},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", "LONG"},
};

TEST_F(PrintoutTest, PrintsTheWholeListingByteForByteAndChangesNoFile) {
  Collection("CDDATA.DAT", kSmallCollection);
  // Kept from before the run, so the comparison below is with the bytes on the drive and not with
  // a second rendering of the list.
  const std::string collection = drive.Read("CDDATA.DAT");
  AlphabeticalPrintout(cat, media);
  EXPECT_EQ(Printed(), Fixture("compact_discs.prn"));
  EXPECT_EQ(drive.Read("CDDATA.DAT"), collection);
  EXPECT_EQ(drive.Read("CONFIG.DAT"), kConfig);
}

TEST_F(PrintoutTest, RunningTwicePrintsTwoIdenticalListings) {
  Collection("CDDATA.DAT", kSmallCollection);
  AlphabeticalPrintout(cat, media);
  AlphabeticalPrintout(cat, media);
  const std::string once = Fixture("compact_discs.prn");
  // The second listing is added after the first in the same printer file, with nothing between
  // them.
  EXPECT_EQ(Printed(), once + once);
}

TEST_F(PrintoutTest, OrdersByThreeCharactersThenPrintsWhatTheScanLeavesOut) {
  // The entries stand out of order on purpose, and many differ from a neighbour only in the first,
  // second or third character.
  const Entries entries = {
      {"UB40", "1"},   {"U2", "2"},    {"", "empty"},    {"BEATLES", "3"}, {" LEAD", "b"},
      {"10CC", "4"},   {"!BANG", "p"}, {"U", "5"},       {"&AND", "p"},    {"BEACH BOYS", "6"},
      {"(PAREN", "p"}, {".DOT", "p"},  {"/SLASH", "p"},  {"A!", "7"},      {"[BRACKET", "p"},
      {"`TICK", "p"},  {"@AT", "8"},   {"lower", "l"},   {"\x82TE", "hi"}, {":COLON", "9"},
      {"Ab", "l2"},    {"ABc", "l3"},  {"AB[", "p3"},    {"A`", "p2"},     {"Z", "10"},
      {"A B", "11"},   {"0", "12"},    {"A\x82", "hi2"},
  };
  // BEATLES comes before BEACH BOYS in the result because both have the key "BEA" and BEATLES is
  // earlier in the file. "U" counts as U and two blanks, so it goes before "U2".
  Collection("CDDATA.DAT", entries);
  AlphabeticalPrintout(cat, media);
  // The scan's order, then what it leaves out by its three characters as bytes.
  const std::vector<std::string> expected = {
      "0",          "10CC", ":COLON", "@AT",      "A B",    "A!",    "BEATLES",
      "BEACH BOYS", "U",    "U2",     "UB40",     "Z",      "",      "LEAD",
      "!BANG",      "&AND", "(PAREN", ".DOT",     "/SLASH", "AB[",   "ABc",
      "A`",         "Ab",   "A\x82",  "[BRACKET", "`TICK",  "lower", "\x82TE"};
  EXPECT_EQ(PrintedArtists(Printed()), expected);
  std::vector<std::string> lines = SplitLines(Printed());
  // The size is unsigned, so subtracting 6 from a shorter list would wrap round; the assertion
  // stops the test first.
  ASSERT_GE(lines.size(), 6u);
  // Eight lines follow the entries and the total is the third of them, which makes it the sixth
  // from the end.
  EXPECT_EQ(lines[lines.size() - 6], "There is a total of " + std::to_string(entries.size()) +
                                         " Compact Discs in this collection.");
}

// An artist led by each kind of character; some keys twice, for the file order in a key.
TEST_F(PrintoutTest, PrintsEveryEntryOnceTheScansOrderFirst) {
  Entries entries;
  // Some literals are split in two because a hex escape takes every hex digit after it: written in
  // one piece, "\x90" would also swallow the D of "DITH".
  const char* leads[] = {" BLANK",
                         "!BANG",
                         "&AND",
                         "0ZERO",
                         "9NINE",
                         ":COLON",
                         "@AT",
                         "ABBA",
                         "ZAPPA",
                         "abba",
                         "zz",
                         "[91",
                         "\\92",
                         "]93",
                         "^94",
                         "_95",
                         "`96",
                         "{123",
                         "|124",
                         "}125",
                         "~126",
                         "\x7f",
                         "\x80",
                         "\x90"
                         "DITH PIAF",
                         "\xff",
                         "",
                         "\x01"
                         "X",
                         "A\xe9",
                         "Aa",
                         "A[",
                         "U",
                         "U2",
                         "\x90"
                         "DITH PIAF",
                         "ABBA"};
  // The title carries the position in the list, counted from 1, so equal artists such as the two
  // ABBA entries can still be told apart in the printed lines.
  for (size_t i = 0; i < std::size(leads); ++i)
    entries.push_back({leads[i], "T" + std::to_string(i + 1)});
  Collection("CDDATA.DAT", entries);
  // The reference order reads the artists from the store, so the collection has to be loaded
  // before it is asked for. The expected lines are complete before the printout uses the same
  // catalogue.
  LoadCollection(cat, media, StoreClearing::kEmpty);
  const int count = static_cast<int>(entries.size());
  std::vector<std::string> expected;
  for (int slot : testing::PrintoutScan(cat.store, count)) {
    const std::string artist(cat.store.Artist(slot));
    // The padding is an unsigned subtraction and needs artists of at most 30 characters, which all
    // of these are.
    expected.push_back(std::string(30 - artist.size(), ' ') + artist + "    " +
                       std::string(cat.store.Title(slot)));
  }
  const size_t scanned = testing::PrintoutScanInRange(cat.store, count).size();
  AlphabeticalPrintout(cat, media);
  std::vector<std::string> lines = SplitLines(Printed());
  // An assertion rather than an expectation, because the iterators below would run past the end of
  // a shorter listing. Here it is 10 + 34 + 8 = 52 lines.
  ASSERT_EQ(lines.size(), 10u + entries.size() + 8u) << "every entry printed once";
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 10, lines.begin() + 10 + count), expected);
  // The scan prints its own entries first, as before; of those it leaves out the one led
  // by 1 comes first, then the empty artist (blank, blank, blank), and the one led by 255
  // last.
  EXPECT_EQ(scanned, 9u);
  // The artist has two characters, so 28 blanks come before it; T27 is its place in the list.
  EXPECT_EQ(lines[10 + scanned], std::string(28, ' ') + "\x01X    T27");
  // An empty artist is 30 blanks of padding and the 4 of the gap, 34 in all before the title.
  EXPECT_EQ(lines[10 + scanned + 1], std::string(34, ' ') + "T26");
  EXPECT_EQ(lines[10 + count - 1], std::string(29, ' ') + "\xff    T25");
  EXPECT_EQ(lines[10 + count + 2], "There is a total of 34 Compact Discs in this collection.");
}

TEST_F(PrintoutTest, EmptyCollectionPrintsBannerTotalAndFooter) {
  Collection("CDDATA.DAT", {});
  AlphabeticalPrintout(cat, media);
  // The ten header lines don't depend on the entries, so they can be taken from the stored
  // listing.
  std::vector<std::string> fixture = SplitLines(Fixture("compact_discs.prn"));
  std::string expected;
  for (size_t i = 0; i < 10; ++i) expected += fixture[i] + "\r\n";
  // With no entries, the two empty lines before the total follow the header directly.
  expected +=
      "\r\n\r\nThere is a total of 0 Compact Discs in this collection.\r\n\r\n"
      "JANE OWNER\r\n12 ELM STREET 4B SPRINGFIELD IL 62701\r\n\r\n\r\n";
  EXPECT_EQ(Printed(), expected);
}

TEST_F(PrintoutTest, TotalAndDateLineFollowTheMedia) {
  struct Case {
    char letter;
    std::string_view file;
    int entries;
    std::string date_line_end;
    std::string total;
  };
  // The total uses the plural name even for one entry, hence "1 Albums". The counts differ so that
  // a total carried over from another case would show.
  const Case cases[] = {
      {'A', "ALDATA.DAT", 1, " Album Collection",
       "There is a total of 1 Albums in this collection."},
      {'W', "WISHFILE.DAT", 5, " Wish List Collection",
       "There is a total of 5 Wish List entries in this collection."},
      {'8', "ETDATA.DAT", 2, " 8-Track Tape Collection",
       "There is a total of 2 8-Track Tapes in this collection."},
      {'C', "CTDATA.DAT", 12, " Cassette Tape Collection",
       "There is a total of 12 Cassette Tapes in this collection."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letter);
    // Listings are added to the printer file, so it has to be closed and removed before each case,
    // or the line numbers below would refer to the first one.
    cat.printer.Close();
    std::filesystem::remove(drive.Data("LPT1.PRN"));
    // The same entry repeated: only the number of entries matters to the total.
    Collection(c.file, Entries(c.entries, {"ARTIST", "TITLE"}));
    AlphabeticalPrintout(cat, MediaByLetter(c.letter));
    std::vector<std::string> lines = SplitLines(Printed());
    ASSERT_EQ(lines.size(), 10u + c.entries + 8u);
    // The date stands on the sixth header line, followed by the name of the media.
    EXPECT_EQ(lines[5], "              Monday, March 2, 2026" + c.date_line_end);
    EXPECT_EQ(lines[10 + c.entries + 2], c.total);
  }
}

TEST_F(PrintoutTest, OwnerLinesComeFromTheFirstSixLinesOfTheProfile) {
  struct Case {
    std::string config;
    std::string name_line;
    std::string address_line;
  };
  const Case cases[] = {
      {"", "", "    "},
      {"ONLY A NAME\r\n", "ONLY A NAME", "    "},
      {"N\r\nSTREET\r\n\r\nCITY\r\n\r\n12345\r\n\xEB\r\nMORE\r\n", "N", "STREET  CITY  12345"},
  };
  Collection("CDDATA.DAT", {});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config);
    cat.printer.Close();
    std::filesystem::remove(drive.Data("LPT1.PRN"));
    drive.Write("CONFIG.DAT", c.config);
    AlphabeticalPrintout(cat, media);
    std::vector<std::string> lines = SplitLines(Printed());
    // Ten header lines and eight closing ones. The name is the fifth of the closing lines, so
    // index 14, and the address follows it.
    ASSERT_EQ(lines.size(), 18u);
    EXPECT_EQ(lines[14], c.name_line);
    EXPECT_EQ(lines[15], c.address_line);
  }
}

// Past the 500th entry, and long enough to go out in several writes.
TEST_F(PrintoutTest, PrintsEveryEntryOfALongCollectionInFileOrderWithinAKey) {
  constexpr int kCount = 3000;
  Entries entries;
  // Gives 2999 entries with the same key; the one added after the loop makes 3000.
  for (int i = 1; i < kCount; ++i) entries.push_back({"ABBA", "GOLD " + std::to_string(i)});
  entries.push_back({"AAA", "LAST IN FILE"});
  Collection("CDDATA.DAT", entries);
  AlphabeticalPrintout(cat, media);
  std::vector<std::string> lines = SplitLines(Printed());
  ASSERT_EQ(lines.size(), 10u + kCount + 8u);
  // The last entry in the file has to come out first, because "AAA" is below "ABB".
  EXPECT_EQ(lines[10], std::string(27, ' ') + "AAA    LAST IN FILE");
  // Equal keys keep their file order. Sorting by title as well would put "GOLD 10" before "GOLD 2"
  // and fail here.
  for (int i = 1; i < kCount; ++i)
    ASSERT_EQ(lines[10 + i], std::string(26, ' ') + "ABBA    GOLD " + std::to_string(i));
  EXPECT_EQ(lines[10 + kCount + 2], "There is a total of 3000 Compact Discs in this collection.");
}

TEST_F(PrintoutTest, ShowsTheNoticeWhilePrinting) {
  // White on black is set beforehand, so the cells outside the notice can be told from those it
  // paints.
  screen.console.SetForeground(kWhite);
  screen.console.SetBackground(kBlack);
  Collection("CDDATA.DAT", kSmallCollection);
  AlphabeticalPrintout(cat, media);
  const std::string notice = "Please wait, alphabetizing Compact Discs ...";
  // The notice has 44 characters, columns 19 to 62. One more is read because a blank follows it,
  // and the cursor is expected on that blank, column 63.
  EXPECT_EQ(screen.Text(19, 12, notice.size() + 1), notice + " ");
  EXPECT_EQ(screen.At(15, 11).ch, kBoxTopLeft);
  EXPECT_EQ(screen.At(66, 13).ch, kBoxBottomRight);
  // Two opposite corners, a cell of the text and one of the right edge; together they show that
  // frame and inside have the same colours.
  for (auto [column, row] : {std::pair{15, 11}, {40, 12}, {65, 13}, {66, 12}}) {
    EXPECT_EQ(screen.At(column, row).attr, (Attribute{kWhite, kRed, false}))
        << column << "," << row;
  }
  // The box covers columns 15 to 66, so the cells just outside it keep the black background.
  EXPECT_EQ(screen.At(14, 12).attr.bg, kBlack);
  EXPECT_EQ(screen.At(67, 12).attr.bg, kBlack);
  EXPECT_EQ(screen.At(1, 1).attr.bg, kBlack);
  EXPECT_EQ(screen.console.CursorColumn(), 63);
  EXPECT_EQ(screen.console.CursorRow(), 12);
}

// The terminal is painted only when asked or at a key read; the printout reads no key, so
// it must ask before it prints, or a slow printer leaves the old menu on the terminal.
TEST_F(PrintoutTest, AsksForTheNoticeToBeShownBeforePrinting) {
  // Each request to show the screen records two things at that moment: the notice's text and what
  // the printer file holds so far.
  struct Snapshots : ConsoleEvents {
    void Show() override { shown.push_back({screen->Text(19, 12, 44), printed()}); }
    testing::HeadlessConsole* screen;
    std::function<std::string()> printed;
    std::vector<std::pair<std::string, std::string>> shown;
  } events;
  events.screen = &screen;
  events.printed = [this] { return Printed(); };
  screen.console.SetEvents(&events);
  Collection("CDDATA.DAT", kSmallCollection);
  AlphabeticalPrintout(cat, media);
  // Exactly one request is allowed, and the empty second part shows that it came before the first
  // printed byte could be seen in the file.
  ASSERT_EQ(events.shown.size(), 1u);
  EXPECT_EQ(events.shown[0].first, "Please wait, alphabetizing Compact Discs ...");
  EXPECT_EQ(events.shown[0].second, "");
  EXPECT_EQ(Printed(), Fixture("compact_discs.prn"));
}

TEST_F(PrintoutTest, MissingFilesStopWithError2BeforeAnythingIsPrinted) {
  Collection("CDDATA.DAT", kSmallCollection);
  std::filesystem::remove(drive.Data("CONFIG.DAT"));
  EXPECT_EQ(testing::StopCode(screen.console, [&] { AlphabeticalPrintout(cat, media); }), 2);
  // The profile is put back before the collection is removed, so the second stop can only come
  // from the missing collection.
  drive.Write("CONFIG.DAT", kConfig);
  std::filesystem::remove(drive.Data("CDDATA.DAT"));
  EXPECT_EQ(testing::StopCode(screen.console, [&] { AlphabeticalPrintout(cat, media); }), 2);
  // Checked once after both stops: neither of them may have begun a listing, not even its header.
  EXPECT_EQ(Printed(), "");
}

TEST_F(PrintoutTest, FailingPrinterStopsWithItsErrorAndTouchesNoDataFile) {
  struct Case {
    std::string name;
    std::string setting;  // PWK_PRINTER; empty: unset
    host::WriteFault fault;
    int exit_code;
  };
  const std::string spooled = drive.Root() + "/spooled.prn";
  // The settings cover a printer that can't be opened, writes that fail, and a spooler that fails.
  // The spooler ending with 3 reads all its input first, so no write fails and only its exit
  // status can tell of the error.
  const Case cases[] = {
      {"a directory as the printer", drive.Root(), {}, kErrAccessDenied},
      {"a missing directory", drive.Root() + "/no/such/lp0", {}, kErrPathNotFound},
      {"a full disk", "", {100, ENOSPC}, kErrDiskWrite},
      {"a device write fault", "", {0, EIO}, kErrDeviceWrite},
      {"a spooler that fails", "|cat >/dev/null; exit 3", {}, kErrDeviceWrite},
      {"a spooler that cannot start", "|/no/such/spooler", {}, kErrDeviceWrite},
  };
  Collection("CDDATA.DAT", kSmallCollection);
  const std::string collection = drive.Read("CDDATA.DAT");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The printer is chosen when a catalogue is built, so each case builds its own instead of
    // using the fixture's.
    testing::TestCatalogue printing(screen.console, drive, c.setting);
    // The fault is in force around the whole printout, and the stop's code comes out through both
    // wrappers. Cases that fail through their setting pass an empty fault.
    EXPECT_EQ(testing::WithWriteFault(c.fault,
                                      [&] {
                                        return testing::StopCode(screen.console, [&] {
                                          AlphabeticalPrintout(printing, media);
                                        });
                                      }),
              c.exit_code);
    EXPECT_EQ(drive.Read("CDDATA.DAT"), collection);
    EXPECT_EQ(drive.Read("CONFIG.DAT"), kConfig);
  }
}

TEST_F(PrintoutTest, SpoolerJobGetsTheListingOnceForEachPrintout) {
  const std::string spooled = drive.Root() + "/spooled.prn";
  // The job appends to its file, so a second job adds its listing instead of replacing the first.
  testing::TestCatalogue spooling(screen.console, drive, "|cat >>" + spooled);
  Collection("CDDATA.DAT", kSmallCollection);
  AlphabeticalPrintout(spooling, media);
  const std::string once = Fixture("compact_discs.prn");
  // Read as soon as the printout returns, so the printout has to wait until the spooler has
  // finished.
  EXPECT_EQ(testing::ReadHostFile(spooled), once);
  AlphabeticalPrintout(spooling, media);
  EXPECT_EQ(testing::ReadHostFile(spooled), once + once);
}

// Artists drawn from the codes around every range boundary, of 0 to 4 characters.
std::string RandomArtist(std::mt19937& random) {
  // The codes lie on both sides of the limits: 47 and 48 at the lower end for a first character,
  // where "/SLASH" is left out and "0" is not, and 90 and 91 at the upper end. So few codes also
  // make equal keys frequent.
  static constexpr unsigned char kCodes[] = {31, 32, 33, 47, 48, 49, 57,  58,  64,  65,
                                             66, 89, 90, 91, 96, 97, 122, 127, 130, 255};
  std::uniform_int_distribution<int> length(0, 4);
  // The codes are one byte each, so the size in bytes is also their number and one less is the
  // last index.
  std::uniform_int_distribution<size_t> pick(0, sizeof kCodes - 1);
  std::string artist;
  for (int i = length(random); i > 0; --i)
    artist.push_back(static_cast<char>(kCodes[pick(random)]));
  return artist;
}

TEST(PrintoutOrder, AgreesWithTheFullScanOverRandomCollections) {
  // A fixed seed repeats the same collections on every run with the same standard library, so the
  // round number in a failure message is enough to find the case again.
  std::mt19937 random(20260302);
  EntryStore store;
  for (int round = 0; round < 120; ++round) {
    // The first three rounds use the default maximum number of entries. The others have 0 to 39,
    // so empty and very small collections occur too.
    const int count = round < 3 ? host::kDefaultMaxEntries : static_cast<int>(random() % 40);
    // One store serves all rounds and has to be emptied, or artists of a longer round would
    // remain. Titles are not set, since the order does not depend on them.
    store.Clear({});
    for (int slot = 1; slot <= count; ++slot) store.SetArtist(slot, RandomArtist(random));
    const std::vector<int> order = PrintoutOrder(store, count);
    ASSERT_EQ(order, testing::PrintoutScan(store, count))
        << "round " << round << ", " << count << " entries";
    // The scan's entries first, as it prints them.
    const std::vector<int> scanned = testing::PrintoutScanInRange(store, count);
    // Comparing from the start of order checks that the entries within the scan's ranges form its
    // beginning, unbroken and in the same sequence.
    ASSERT_TRUE(std::equal(scanned.begin(), scanned.end(), order.begin())) << "round " << round;
  }
}

}  // namespace
}  // namespace pwk
