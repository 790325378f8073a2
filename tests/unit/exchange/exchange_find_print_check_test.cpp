// find across the five files, print of the P key's listing, and check of the data files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "collections/alphabetical_printout.hpp"
#include "cp437/cp437_utf8.hpp"
#include "exchange/data_check.hpp"
#include "exchange/subcommands.hpp"
#include "host/printer.hpp"
#include "store/catalogue.hpp"
#include "store/media.hpp"
#include "tests/support/command_run.hpp"
#include "tests/support/headless.hpp"

namespace pwk::exchange {
namespace {

using DataTest = testing::EmptyDataRun;

using FindTest = DataTest;

TEST_F(FindTest, ArtistOrTitleInEveryFileIgnoringCaseAndAccents) {
  drive.Write("CDDATA.DAT", "BJ\x99RK\r\nDEBUT\r\nABBA\r\nGOLD\r\n");
  drive.Write("ALDATA.DAT", "THE SUGARCUBES\r\nLIFE'S TOO GOOD, BJ\x94RK\r\n");
  drive.Write("WISHFILE.DAT", "bj\x94rk\r\nPOST\r\nBJORK\r\nPLAIN O\r\nBJARK\r\nNOT THE SAME\r\n");
  EXPECT_EQ(RunFind({"Bj\u00F6rk", std::nullopt}, Context()), 0);
  EXPECT_EQ(out.text,
            "cd     BJ\u00D6RK           DEBUT\n"
            "album  THE SUGARCUBES  LIFE'S TOO GOOD, BJ\u00F6RK\n"
            "wish   bj\u00F6rk           POST\n"
            "wish   BJORK           PLAIN O\n");
  EXPECT_EQ(err.text, "");
  // The expectations need out to hold this run's output alone, though the test does not clear it
  // between runs.
  EXPECT_EQ(RunFind({"gold", Format::kCsv}, Context()), 0);
  EXPECT_EQ(out.text, "media,artist,title\r\ncd,ABBA,GOLD\r\n");
  // No match is exit status 1, yet the JSON is still a whole, empty array that a reader can parse.
  EXPECT_EQ(RunFind({"\u00C7A", Format::kJson}, Context()), 1);
  EXPECT_EQ(out.text, "[]\n");
}

// Stored and typed, each accented letter and its plain letter find each other, in either
// case; the typing transliteration (ø, ł) meets them too.
TEST_F(FindTest, AccentedAndPlainLettersFindEachOther) {
  const struct {
    // The literal of STRA\xE1E is split in two because a hex escape takes every hex digit that
    // follows, and E is one.
    std::string stored;  // code page 437
    std::string typed;   // UTF-8
  } pairs[] = {
      {"D\x82J\x85 VU", "DÉJÀ"},
      {"D\x82J\x85 VU", "déjà"},
      {"D\x82J\x85 VU", "deja vu"},
      {"DEJA VU", "DÉJÀ"},
      {"DEJA VU", "déjà"},
      {"SIGUR R\xA2S", "sigur ros"},
      {"SIGUR ROS", "Sigur Rós"},
      {"BJ\x94RK", "bjork"},
      {"BJ\x99RK", "BJORK"},
      {"BJORK", "Björk"},
      {"BJORK", "BJÖRK"},
      {"STRA\xE1"
       "E",
       "strasse"},
      {"STRASSE", "Straße"},
      {"\x92THER", "aether"},
      {"AETHER", "æther"},
      {"SEV\x86G", "sevag"},
      {"OYSTEIN", "Øystein"},
      {"OYSTEIN", "øystein"},
      {"CZESLAW", "Czesław"},
      {"SE\xA4OR", "SEÑOR"},
      {"SE\xA4OR", "senor"},
      {"GAR\x87ON", "GARÇON"},
      {"NA\x8BVE", "naive"},
      {"M\x81LLER", "MULLER"},
      {"MULLER", "müller"},
      {"H\x98MN", "hymn"},
  };
  // A letter may fold to two: the one byte \xE1 becomes SS and \x92 becomes AE, so "strasse" and
  // "aether" find them, and a typed ß or æ finds the plain spelling.
  for (const auto& [stored, typed] : pairs) {
    // The X on either side puts the match inside the text, so a comparison of whole texts would
    // not pass. Each pass replaces the file, so a match cannot come from the pair before.
    drive.Write("CDDATA.DAT", "X " + stored + " X\r\nT\r\n");
    EXPECT_EQ(RunFind({typed, std::nullopt}, Context()), 0) << typed << " " << stored;
  }
  // Letters that only look alike stay apart.
  const struct {
    // The ß must meet two letters S, so STRASE with one is no match. The Greek letter at \xE0 is
    // not folded to a, nor the sign at \xE6 to m.
    std::string stored;
    std::string typed;
  } apart[] = {
      {"BJARK", "björk"},
      {"\xE0LPHA", "alpha"},
      {"STRASE", "straße"},
      {"\xE6", "m"},
  };
  for (const auto& [stored, typed] : apart) {
    drive.Write("CDDATA.DAT", stored + "\r\nT\r\n");
    EXPECT_EQ(RunFind({typed, std::nullopt}, Context()), 1) << typed;
  }
}

// The exit statuses differ: 2 for a request that cannot be searched for, 1 for a search that finds
// nothing.
TEST_F(FindTest, EmptyTextNoMatchAndACharacterNoFileHolds) {
  // Both entries hold a question mark on purpose: a character that became "?" on its way to code
  // page 437 would wrongly find them.
  drive.Write("CDDATA.DAT", "HOW SOON IS NOW?\r\nMEAT IS MURDER\r\n? (BLACKSTAR)\r\nX\r\n");
  EXPECT_EQ(RunFind({"", std::nullopt}, Context()), 2);
  EXPECT_EQ(out.text, "");
  EXPECT_EQ(err.text,
            "platterwick find: no text to find: give the words of an artist or a title\n");
  // Without a format, the lack of a match is told on err and out stays empty, so a script that
  // reads out sees no stray text.
  EXPECT_EQ(RunFind({"zappa", std::nullopt}, Context()), 1);
  EXPECT_EQ(out.text, "");
  EXPECT_EQ(err.text, "platterwick find: no entry holds \"zappa\"\n");
  // Code page 437 cannot hold ★ even transliterated: it finds nothing, never a "?".
  EXPECT_EQ(RunFind({"\u2605", std::nullopt}, Context()), 1);
  EXPECT_EQ(out.text, "");
  EXPECT_EQ(err.text,
            "platterwick find: no entry holds \"\u2605\": it has a character that code page 437 "
            "cannot hold\n");
  // With ★ turned into "?", this text would be exactly the stored artist ? (BLACKSTAR).
  EXPECT_EQ(RunFind({"\u2605 (Blackstar)", std::nullopt}, Context()), 1);
  // A CSV without matches still has its header row.
  EXPECT_EQ(RunFind({"\u5742\u672C", Format::kCsv}, Context()), 1);
  EXPECT_EQ(out.text, "media,artist,title\r\n");
}

// An odd entry such as ABBA 1 / ABBA GOLD holds the key in both texts and an even one such as ABBA
// 0 / SILVER in one. Both kinds must give one row, 3000 in all.
TEST_F(FindTest, ManyMatchesInFileOrderEachEntryOnce) {
  std::string file;
  for (int i = 0; i < 3000; ++i)
    file += "ABBA " + std::to_string(i) + "\r\n" + (i % 2 ? "ABBA GOLD" : "SILVER") + "\r\n";
  drive.Write("CTDATA.DAT", file);
  ASSERT_EQ(RunFind({"abba", Format::kCsv}, Context()), 0);
  std::string expected = "media,artist,title\r\n";
  for (int i = 0; i < 3000; ++i)
    expected += "tape,ABBA " + std::to_string(i) + "," + (i % 2 ? "ABBA GOLD" : "SILVER") + "\r\n";
  EXPECT_EQ(out.text, expected);
  // Only the titles of the odd entries hold it, half of the 3000.
  ASSERT_EQ(RunFind({"gold", std::nullopt}, Context()), 0);
  EXPECT_EQ(std::count(out.text.begin(), out.text.end(), '\n'), 1500);
  // A key never runs from one text into the next.
  EXPECT_EQ(RunFind({"0 ABBA", std::nullopt}, Context()), 1);
  // The title SILVER of entry 0 is followed in the file by the artist ABBA 1 of the next entry.
  // Joined without their line end they would read SILVERABBA.
  EXPECT_EQ(RunFind({"SILVERABBA", std::nullopt}, Context()), 1);
}

// find searches a file's bytes whole: each case is a file whose lines the reading rules
// count in their own way, and what find must list from it (as CSV rows of cd).
TEST_F(FindTest, EntriesAsTheReadingRulesCountTheLines) {
  // 26 letters and 4 digits, the length read of an artist; the 15 letters added below make 45,
  // that of a title. A ZED put after either is past the cut, so only the entry ZED / LAST is
  // found.
  const std::string thirty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234";
  const std::string forty_five = thirty + "ABCDEFGHIJKLMNO";
  struct Case {
    const char* what;
    std::string file;
    const char* text;
    // No rows means that find must also return 1.
    std::vector<std::string> rows;  // artist,title
  } cases[] = {
      {"CR alone and CR LF line ends",
       "AAA\rZED ONE\rBBB\r\nCCC\r\nZED TWO\r\nDDD\r\n",
       "zed",
       {"AAA,ZED ONE", "ZED TWO,DDD"}},
      {"a match in both texts lists the entry once",
       "ZED\r\nZED\r\nX\r\nZED\r\n",
       "Zed",
       {"ZED,ZED", "X,ZED"}},
      {"past the 30 and 45 that are read, a text holds nothing",
       thirty + "ZED\r\nT\r\nA\r\n" + forty_five + "ZED\r\nZED\r\nLAST\r\n",
       "zed",
       {"ZED,LAST"}},
      {"nothing after the first 26", "A\r\nB\r\n\x1AZED\r\nZED\r\n", "zed", {}},
      {"a last line without its line end", "A\r\nB\r\nZED", "zed", {"ZED,"}},
      {"a 10 inside a text is part of it", "X\nZED\r\nT\r\nZ\r\nED\r\n", "zed", {"X\u25D9ZED,T"}},
      {"a file with \u00E6 (its key two bytes)",
       "ZED \x91\r\nX\r\nY\r\nZED\r\n",
       "zed ae",
       {"ZED \u00E6,X"}},
      {"a key whose every byte has accented forms",
       "T\x82"
       "A\r\nX\r\nY\r\nEE\r\n",
       "ea",
       {"T\u00E9A,X"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The other collection files stay empty, so every expected row can begin with cd.
    drive.Write("CDDATA.DAT", c.file);
    const int status = RunFind({c.text, Format::kCsv}, Context());
    EXPECT_EQ(status, c.rows.empty() ? 1 : 0) << err.text;
    std::string expected = "media,artist,title\r\n";
    for (const std::string& row : c.rows) expected += "cd," + row + "\r\n";
    EXPECT_EQ(out.text, expected);
  }
}

// The byte \xFF occurs nowhere in UTF-8, so the text is refused as a bad request, with 2. A
// collection file that is missing gives 3, and not a result from the files that are left.
TEST_F(FindTest, BadTextAndMissingFiles) {
  EXPECT_EQ(RunFind({"\xFF", std::nullopt}, Context()), 2);
  EXPECT_EQ(err.text, "platterwick find: the text to find is not UTF-8\n");
  std::filesystem::remove(drive.Data("CTDATA.DAT"));
  EXPECT_EQ(RunFind({"a", std::nullopt}, Context()), 3);
  EXPECT_NE(err.text.find("CTDATA.DAT: No such file or directory"), std::string::npos);
}

class PrintTest : public DataTest {
 protected:
  // The base SetUp must come first: it prepares the drive that the write below fills. The artists
  // are out of alphabetical order, and two of them hold bytes that UTF-8 writes differently, \x99
  // and \x01.
  void SetUp() override {
    DataTest::SetUp();
    drive.Write("CDDATA.DAT", "U2\r\nWAR\r\nBJ\x99RK\r\nDEBUT\r\n\x01 SMILE\r\nNOT PRINTED\r\n");
  }
  // What the P key of the collection menu prints on the test day, in the charset given.
  std::string PKeyListing(char media, host::PrinterCharset charset = host::PrinterCharset::kCp437) {
    testing::HeadlessConsole screen;
    {
      // The inner block ends the catalogue, and its printer with it, before LPT1.PRN is read.
      testing::TestCatalogue cat(screen.console, drive);
      // Before the printout, as the charset decides which bytes reach the file.
      cat.printer.SetCharset(charset);
      AlphabeticalPrintout(cat, MediaByLetter(media));
    }
    std::string printed = drive.Read("LPT1.PRN");
    // Removed so that a second listing in the same test starts from nothing, and so that a test
    // can tell whether print itself wrote to the printer.
    std::filesystem::remove(drive.Data("LPT1.PRN"));
    return printed;
  }
};

// The listing of the P key is the standard here, not a text written out in the test: a change in
// the layout of both passes, a change in one of them fails.
TEST_F(PrintTest, TheBytesOfThePKeyInEitherCharset) {
  const std::string listing = PKeyListing('D');
  // Shows that the listing is not empty and has bytes above 127. Otherwise the comparisons below
  // could pass without testing the charset.
  ASSERT_NE(listing.find("\xC9\xCD"), std::string::npos);
  EXPECT_EQ(RunPrint({'D', std::nullopt}, Context()), 0) << err.text;
  EXPECT_EQ(out.text, listing);
  std::string glyphs;
  // Turned into glyphs byte by byte, except CR and LF: these also have glyphs in code page 437,
  // and turning them would lose the line ends.
  for (char byte : listing) {
    if (byte == '\r' || byte == '\n')
      glyphs += byte;
    else
      glyphs += GlyphsAsUtf8(std::string(1, byte));
  }
  EXPECT_EQ(RunPrint({'D', host::PrinterCharset::kUtf8}, Context()), 0);
  EXPECT_EQ(out.text, glyphs);
  // The setting is the default; the option wins over it.
  EXPECT_EQ(RunPrint({'D', std::nullopt},
                     Context({.printer_charset = host::PrinterCharset::kUtf8, .max_entries = 500})),
            0);
  EXPECT_EQ(out.text, glyphs);
  // The other way round: the setting says UTF-8 and the option code page 437, so the raw bytes
  // must come back.
  EXPECT_EQ(RunPrint({'D', host::PrinterCharset::kCp437},
                     Context({.printer_charset = host::PrinterCharset::kUtf8, .max_entries = 500})),
            0);
  EXPECT_EQ(out.text, listing);
  // Nothing went to the printer, and the wish list prints its own total.
  EXPECT_FALSE(drive.Exists("LPT1.PRN"));
  // The wish list is empty here, and still both ways must print the same bytes.
  EXPECT_EQ(RunPrint({'W', std::nullopt}, Context()), 0);
  EXPECT_EQ(out.text, PKeyListing('W'));
}

// Here the UTF-8 text comes from the printer itself, not from a conversion in the test, so both
// ways of making glyphs are held against each other.
TEST_F(PrintTest, APrinterSetToUtf8PrintsThePKeyListingAsGlyphs) {
  const std::string listing = PKeyListing('D');
  const std::string glyphs = PKeyListing('D', host::PrinterCharset::kUtf8);
  EXPECT_EQ(RunPrint({'D', host::PrinterCharset::kUtf8}, Context()), 0);
  EXPECT_EQ(glyphs, out.text);
  // Without this, a charset that had no effect on either side would pass.
  EXPECT_NE(glyphs, listing);
}

// print needs the profile as well as the collection: with CDDATA.DAT in place, a missing
// CONFIG.DAT still gives 3 and no part of a listing.
TEST_F(PrintTest, AMissingProfileIsNamed) {
  std::filesystem::remove(drive.Data("CONFIG.DAT"));
  EXPECT_EQ(RunPrint({'D', std::nullopt}, Context()), 3);
  EXPECT_EQ(out.text, "");
  EXPECT_EQ(err.text, "platterwick print: cannot open for reading: " + drive.Data("CONFIG.DAT") +
                          ": No such file or directory\n");
}

// The collection file fixtures of the loading tests, each with what check says of it.
TEST(CheckCollection, TheFileFormatFixtures) {
  const struct {
    const char* fixture;
    const char* summary;
    // Compared as a whole vector, so the order of the findings counts as well as their text. An
    // artist without a title still counts as an entry: five_lines has 3.
    std::vector<std::string> findings;
  } cases[] = {
      {"empty", "0 entries", {}},
      {"empty_first_artist", "2 entries", {"line 1: an entry with an empty artist"}},
      {"eof_mark", "1 entry", {}},
      {"cr_only", "2 entries", {"lines 1, 2, 3, 4: ended by CR alone, without LF"}},
      {"eof_mark_inside",
       "2 entries",
       {"line 3: an artist line without its title line",
        "6 bytes after a 26 (the end of the data) on line 3: the catalogue never reads them"}},
      {"five_lines", "3 entries", {"line 5: an artist line without its title line"}},
      {"line_feeds",
       "1 entry",
       {"lines ended by LF alone, without CR (written on Linux by hand?): the catalogue reads "
        "the whole file as one line",
        "line 1: the last line has no line end", "line 1: an artist line without its title line"}},
      {"long_artist",
       "1 entry",
       {"line 1: longer than the screens keep (30 characters for an artist, 45 for a title); the "
        "catalogue cuts them"}},
      {"one_empty_line",
       "1 entry",
       {"line 1: an artist line without its title line", "line 1: an entry with an empty artist"}},
      {"open_last_line", "1 entry", {"line 2: the last line has no line end"}},
  };
  // Found from the path of this source file, two folders up from its own, so the test needs the
  // source tree at the place it was compiled from.
  const auto corpus =
      std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "fuzz" / "corpus";
  size_t fixtures = 0;
  for (const auto& c : cases) {
    // The 500 is the most entries a collection takes, far above what the fixtures hold, so none of
    // them brings the finding about too many.
    const FileReport report =
        CheckCollection(testing::ReadHostFile((corpus / c.fixture).string()), 500);
    EXPECT_EQ(report.summary, c.summary) << c.fixture;
    EXPECT_EQ(report.findings, c.findings) << c.fixture;
    // Counted to be compared with the files in the folder: a fixture added there without a case
    // here fails the test.
    ++fixtures;
  }
  // Every fixture of the folder has its case here.
  EXPECT_EQ(fixtures, static_cast<size_t>(std::distance(std::filesystem::directory_iterator(corpus),
                                                        std::filesystem::directory_iterator())));
  // Six lines are three entries, one more than the limit of 2 given here.
  EXPECT_EQ(CheckCollection("A\r\nB\r\nC\r\nD\r\nE\r\nF\r\n", 2).findings,
            std::vector<std::string>{"more entries than the 2 a collection takes "
                                     "(PWK_MAX_ENTRIES): data entry adds no more"});
}

using CheckTest = DataTest;

// Files made by three writers, data entry, the edit screen and the import, must satisfy check.
// This ties the rules of check to what the program really writes.
TEST_F(CheckTest, NothingOnFilesTheProgramWrote) {
  // Entries saved by data entry, and rewritten by the edit screen.
  testing::HeadlessConsole screen;
  testing::TestCatalogue cat(screen.console, drive);
  const MediaType& discs = MediaByLetter('D');
  const MediaType& wishes = MediaByLetter('W');
  AppendEntry(cat, discs, {"ABBA", "GOLD"});
  AppendEntry(cat, discs, {"", ""});
  AppendEntry(cat, wishes, {"QUEEN", "LIVE"});
  // Loaded first, because the rewrite saves the collection that the catalogue holds in memory.
  LoadCollection(cat, wishes);
  RewriteCollection(cat, wishes, 1);
  // And an import into a collection that has entries and one that has none.
  const std::string csv = drive.Root() + "/new.csv";
  // The cd goes behind the two entries already there, which makes 3; the album is the first of its
  // file.
  testing::WriteHostFile(csv, "media,artist,title\ncd,queen,innuendo\nalbum,yes,fragile\n");
  ASSERT_EQ(RunImport({csv, std::nullopt, false, false, {}}, Context()), 0) << err.text;
  // Only the empty entry that data entry was given is said.
  EXPECT_EQ(RunCheck(Context()), 1) << out.text;
  EXPECT_EQ(out.text, "Checking \\PWK of drive C (" + drive.Root() +
                          "/PWK)\n"
                          "CDDATA.DAT: 3 entries\n"
                          "  line 3: an entry with an empty artist\n"
                          "  line 4: an entry with an empty title: the edit screen cannot reach "
                          "it\n"
                          "CTDATA.DAT: 0 entries\n"
                          "ETDATA.DAT: 0 entries\n"
                          "ALDATA.DAT: 1 entry\n"
                          "WISHFILE.DAT: 1 entry\n"
                          "CONFIG.DAT: set up\n"
                          "2 findings.\n");
}

// Four faults at once, one for each way check can be displeased: within a file, a missing file, a
// profile not set up and a leftover. Each is listed, and none stops the checks after it.
TEST_F(CheckTest, EachFindingAndNothingChanged) {
  drive.Write("CDDATA.DAT", "ABBA\r\n");
  // For check a missing file is a finding like the others, with status 1, where find and print end
  // with 3.
  std::filesystem::remove(drive.Data("ETDATA.DAT"));
  drive.Write("CONFIG.DAT", "");
  // The name is that of a save's temporary file, with the data file's name within it.
  drive.Write(".pwk-ALDATA.DAT-a1B2c3", "half a save");
  EXPECT_EQ(RunCheck(Context()), 1);
  EXPECT_EQ(out.text, "Checking \\PWK of drive C (" + drive.Root() +
                          "/PWK)\n"
                          "CDDATA.DAT: 1 entry\n"
                          "  line 1: an artist line without its title line\n"
                          "CTDATA.DAT: 0 entries\n"
                          "ETDATA.DAT: missing\n"
                          "  the catalogue stops with run-time error 2 when it opens it\n"
                          "ALDATA.DAT: 0 entries\n"
                          "WISHFILE.DAT: 0 entries\n"
                          "CONFIG.DAT: not set up\n"
                          "  not set up (line 7 is not the setup mark): the catalogue asks for "
                          "the owner's name and address at its next start\n"
                          ".pwk-ALDATA.DAT-a1B2c3: the temporary file of a save that did not "
                          "finish (PWK.EXE and the writing subcommands remove it)\n"
                          "4 findings.\n");
  // check reports the leftover but does not remove it, and below, the half entry in CDDATA.DAT is
  // not given its missing line.
  EXPECT_EQ(drive.Read(".pwk-ALDATA.DAT-a1B2c3"), "half a save");
  EXPECT_EQ(drive.Read("CDDATA.DAT"), "ABBA\r\n");
}

}  // namespace
}  // namespace pwk::exchange
