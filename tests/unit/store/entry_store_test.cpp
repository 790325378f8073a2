// The collection file format: loading by the reading rules, appending, rewriting, faults.
#include "store/entry_store.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/program_stop.hpp"
#include "host/data_lock.hpp"
#include "host/host_files.hpp"
#include "store/media.hpp"
#include "tests/support/headless.hpp"

namespace pwk {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Thirty-five characters, five more than the 30 the tests expect an artist to keep, so a loaded or
// rewritten artist ends at the digit 4.
const std::string kThirtyFive = "ABCDEFGHIJKLMNOPQRSTUVWXYZ123456789";
// One character more than the 45 a title keeps; the title read back lacks just the last digit.
const std::string kFortySix = "0123456789012345678901234567890123456789012345";
// Lines ended by 10 alone: one line of 35 characters as far as the reading rules go.
const std::string kLineFeedsOnly = "ABBA\nWATERLOO\nQUEEN\nINNUENDO\nACE\nX\n";
// The bytes one appended entry {"NEW", "ONE"} takes in the file: ten, with both line ends.
const std::string kNew = "NEW\r\nONE\r\n";

std::string Repeat(std::string_view text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) repeated += text;
  return repeated;
}

// One row serves three tests: loading, appending, and appending up to a limit. A new row therefore
// has to be right for both the entries read and the bytes after an append.
struct FileCase {
  const char* name;
  std::string bytes;
  // The entries as they come out of the store, artists already cut to 30 characters and titles to
  // 45; its size is also the count the file must report.
  Entries loaded;
  std::string after_append;  // the file once AppendEntry(cat, media, {"NEW", "ONE"}) has run
};

// The table is built at the first call, from inside a test body, when the strings above that it
// joins are already constructed. An append completes an unfinished last entry before adding its
// own: a file with line feeds alone is one open artist line, so it gets one line end to close that
// line and a second for the empty title, and only then NEW.
const std::vector<FileCase>& FileCases() {
  static const std::vector<FileCase> cases = {
      {"zero bytes", "", {}, kNew},
      {"one empty line", "\r\n", {{"", ""}}, kNew},
      {"empty first artist, more lines",
       "\r\nTITLE\r\nB\r\nU\r\n",
       {{"", "TITLE"}, {"B", "U"}},
       "\r\nTITLE\r\nB\r\nU\r\n" + kNew},
      // The open last line gets its line end first, so it keeps its text.
      {"no line end on the last line", "A\r\nT", {{"A", "T"}}, "A\r\nT\r\n" + kNew},
      {"26 after the last entry", "A\r\nT\r\n\x1a", {{"A", "T"}}, "A\r\nT\r\n" + kNew},
      // The third entry's missing title line is written empty, so NEW stays an artist.
      {"five lines",
       "A\r\nT\r\nB\r\nU\r\nC\r\n",
       {{"A", "T"}, {"B", "U"}, {"C", ""}},
       "A\r\nT\r\nB\r\nU\r\nC\r\n\r\n" + kNew},
      {"35-character artist",
       kThirtyFive + "\r\nTITLE\r\n",
       {{kThirtyFive.substr(0, 30), "TITLE"}},
       kThirtyFive + "\r\nTITLE\r\n" + kNew},
      {"46-character title",
       "A\r\n" + kFortySix + "\r\nB\r\nU\r\n",
       {{"A", kFortySix.substr(0, 45)}, {"B", "U"}},
       "A\r\n" + kFortySix + "\r\nB\r\nU\r\n" + kNew},
      {"lines ending with 10 alone",
       kLineFeedsOnly,
       {{kLineFeedsOnly.substr(0, 30), ""}},
       kLineFeedsOnly + "\r\n\r\n" + kNew},
      {"CR without LF", "A\rT\rB\rU\r", {{"A", "T"}, {"B", "U"}}, "A\rT\rB\rU\r" + kNew},
      // Nothing after the 26 is read; the append cuts the file there.
      {"26 in the middle",
       "A\r\nT\r\nB\x1a"
       "C\r\nU\r\n",
       {{"A", "T"}, {"B", ""}},
       "A\r\nT\r\nB\r\n\r\n" + kNew},
      {"26 inside a title", "A\r\nTI\x1aTLE\r\n", {{"A", "TI"}}, "A\r\nTI\r\n" + kNew},
  };
  return cases;
}

// The fixture gives each test its own console, drive and catalogue, so a file or a filled store
// from one test can't reach the next.
class EntryStoreTest : public ::testing::Test {
 protected:
  // Copies slots 1 to count into plain strings, so a list taken from one load stays as it was when
  // the store is loaded again. Slots are numbered from 1, and what lies past the count isn't
  // looked at.
  Entries Loaded(int count) const {
    Entries entries;
    const EntryStore& store = cat.store;
    for (int slot = 1; slot <= count; ++slot)
      entries.emplace_back(std::string(store.Artist(slot)), std::string(store.Title(slot)));
    return entries;
  }
  // Loads the file without a watcher and lists as many slots as the load reported, so a wrong
  // count shows up as a list of the wrong length.
  Entries LoadFile(StoreUse use = StoreUse::kWriteBack) {
    return Loaded(LoadCollection(cat, media, StoreClearing::kEmpty, nullptr, use));
  }
  // The entries a skim hands on, with the leads it gives them checked against their
  // artists as they stand in the file (cut to the width, which keeps the first two).
  Entries SkimFile() {
    // The skim hands over its entries in windows; this watcher joins them into one list and checks
    // each window as it comes.
    struct Recorder : SkimWatcher {
      void Skimmed(const SkimWindow& window) override {
        // Entries are numbered from 1 across the whole skim, so a window must start one past those
        // already seen. A gap, a repeat or a window out of order fails here.
        EXPECT_EQ(window.First(), static_cast<int>(seen.size()) + 1);
        for (int i = 0; i < window.Count(); ++i) {
          const std::string_view artist = window.Artist(i);
          // A missing character counts as a blank. The cast to uint8_t keeps bytes above 127 from
          // turning negative and spoiling the shifted value.
          const int first = artist.size() > 0 ? static_cast<uint8_t>(artist[0]) : ' ';
          const int second = artist.size() > 1 ? static_cast<uint8_t>(artist[1]) : ' ';
          // The lead packs two characters into 16 bits, the first in the high byte: "NEW" gives
          // 0x4E45, "A" gives 0x4120 and an empty artist 0x2020.
          EXPECT_EQ(window.Leads()[i], first << 8 | second);
          seen.emplace_back(std::string(artist), std::string(window.Title(i)));
        }
      }
      Entries seen;
    } recorder;
    const int count = SkimCollection(cat, media, recorder);
    EXPECT_EQ(count, static_cast<int>(recorder.seen.size()));
    return recorder.seen;
  }

  testing::HeadlessConsole console;
  testing::TempDrive drive;
  // Built from the console and the drive, so it must stay declared after both; members are
  // constructed in the order of their declarations and destroyed in reverse.
  testing::TestCatalogue cat{console.console, drive};
  const MediaType& media = MediaByLetter('D');
};

// Puts the same bytes through each way of reading them, so the reading rules can't drift apart
// between the loads, the skim and the count.
TEST_F(EntryStoreTest, LoadsEachFileByTheReadingRules) {
  for (const FileCase& c : FileCases()) {
    SCOPED_TRACE(c.name);
    drive.Write("CDDATA.DAT", c.bytes);
    EXPECT_EQ(LoadFile(StoreUse::kWriteBack), c.loaded) << "read in";
    EXPECT_EQ(LoadFile(StoreUse::kReadOnly), c.loaded) << "mapped";
    EXPECT_EQ(LoadFile(StoreUse::kReadFew), c.loaded) << "mapped, pages let go";
    EXPECT_EQ(SkimFile(), c.loaded) << "skimmed";
    // The count must include an entry begun by a lone artist: the five-line file counts 3, not 2.
    EXPECT_EQ(CountCollection(cat, media.file), static_cast<long>(c.loaded.size()));
  }
}

// Checks the bytes and then loads the file again. The second step shows that NEW was read as an
// artist, which would fail if an unfinished entry before it had been left without its title line.
TEST_F(EntryStoreTest, AppendPutsTheNewEntryAfterTheLoadedOnes) {
  for (const FileCase& c : FileCases()) {
    SCOPED_TRACE(c.name);
    drive.Write("CDDATA.DAT", c.bytes);
    AppendEntry(cat, media, {"NEW", "ONE"});
    EXPECT_EQ(drive.Read("CDDATA.DAT"), c.after_append);
    Entries expected = c.loaded;
    if (c.bytes == "\r\n") expected.clear();  // the lone empty line is replaced
    expected.emplace_back("NEW", "ONE");
    EXPECT_EQ(LoadFile(), expected);
  }
}

// The count is taken under the lock, as the file is now: another window may have added
// entries since the screen counted them.
TEST_F(EntryStoreTest, AppendIsRefusedWhereTheFileWouldHoldMoreThanTheLimit) {
  const Entry two[] = {{"NEW", "ONE"}, {"NEW", "TWO"}};
  const std::string path = drive.Data("CDDATA.DAT");
  for (const FileCase& c : FileCases()) {
    SCOPED_TRACE(c.name);
    // What the limit is measured against: entries as the rules read them, not lines or bytes. The
    // five-line file holds 3.
    const size_t held = c.bytes == "\r\n" ? 0 : c.loaded.size();  // the lone line is replaced
    drive.Write("CDDATA.DAT", c.bytes);
    // With room for just one more, two entries are refused together rather than the first one
    // written. For the five-line file that is 3 + 2 against a limit of 4.
    EXPECT_FALSE(AppendEntries(path, two, 2, held + 1));
    // A refusal leaves the file byte for byte as it was; even an open last line or a closing 26
    // isn't tidied up.
    EXPECT_EQ(drive.Read("CDDATA.DAT"), c.bytes);
    // Landing exactly on the limit is allowed, and the same array with a length of 1 writes its
    // first entry alone.
    EXPECT_TRUE(AppendEntries(path, two, 1, held + 1));
    EXPECT_EQ(drive.Read("CDDATA.DAT"), c.after_append);
  }
  // No limit is passed to AppendEntry below, yet a file that already holds kDefaultMaxEntries must
  // turn the next entry away.
  std::string full;
  for (int i = 0; i < host::kDefaultMaxEntries; ++i) full += "A\r\nT\r\n";
  drive.Write("CDDATA.DAT", full);
  EXPECT_FALSE(AppendEntry(cat, media, {"NEW", "ONE"}));
  EXPECT_EQ(drive.Read("CDDATA.DAT"), full);
}

TEST_F(EntryStoreTest, AppendBeforeAFarAwayTwentySixKeepsWhatFollowsIt) {
  // Only a 26 among the last 128 bytes cuts the file; before one further back the entry
  // goes in, so every load shows it, and what follows the 26 stays.
  const std::string rest = "\x1a" + std::string(200, 'x');
  struct Case {
    const char* name;
    // In each case the file after the append has the same tail as before, moved back by what was
    // put in front of the 26.
    std::string before, after;
    Entries loaded;
  } cases[] = {
      {"after whole entries",
       "A\r\nT\r\n" + rest,
       "A\r\nT\r\n" + kNew + rest,
       {{"A", "T"}, {"NEW", "ONE"}}},
      {"after an open last line",
       "A\r\nT" + rest,
       "A\r\nT\r\n" + kNew + rest,
       {{"A", "T"}, {"NEW", "ONE"}}},
      {"after a lone artist",
       "A\r\n" + rest,
       "A\r\n\r\n" + kNew + rest,
       {{"A", ""}, {"NEW", "ONE"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    drive.Write("CDDATA.DAT", c.before);
    AppendEntry(cat, media, {"NEW", "ONE"});
    EXPECT_EQ(drive.Read("CDDATA.DAT"), c.after);
    // The new entry is read because it stands before the 26, where reading ends; the 200
    // characters behind it never turn up as an entry.
    EXPECT_EQ(LoadFile(), c.loaded);
  }
}

TEST_F(EntryStoreTest, RewriteWritesTheSlotsInOrderWithoutTheLeftOutOne) {
  const std::string three = "A1\r\nT1\r\nA2\r\nT2\r\nA3\r\nT3\r\n";
  struct Case {
    const char* name;
    std::string file;
    int count;
    // The number of the slot to drop, counted from 1; 0 names no slot and so writes them all.
    int left_out;
    std::string expected;
  } cases[] = {
      {"none left out", three, 3, 0, three},
      {"first left out", three, 3, 1, "A2\r\nT2\r\nA3\r\nT3\r\n"},
      {"middle left out", three, 3, 2, "A1\r\nT1\r\nA3\r\nT3\r\n"},
      {"last left out", three, 3, 3, "A1\r\nT1\r\nA2\r\nT2\r\n"},
      {"only entry left out", "A1\r\nT1\r\n", 1, 1, ""},
      // Files written by other means come back in the writer's own form.
      {"cut and ended by the rewrite", kThirtyFive + "\r\nT\x1a", 1, 0,
       kThirtyFive.substr(0, 30) + "\r\nT\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    drive.Write("CDDATA.DAT", c.file);
    // The rewrite takes its entries from the store, so the load has to come first and its count
    // must match. In the last case it puts 30 of 35 characters in the store and a title that ended
    // at the 26; the rewrite then writes both with full line ends and no 26.
    ASSERT_EQ(LoadCollection(cat, media, StoreClearing::kEmpty), c.count);
    RewriteCollection(cat, media, c.count, c.left_out);
    // Leaving out the only entry gives a file of zero bytes, not an empty line, which would load
    // as an entry.
    EXPECT_EQ(drive.Read("CDDATA.DAT"), c.expected);
  }
}

TEST_F(EntryStoreTest, RewriteWritesChangedSlots) {
  drive.Write("CDDATA.DAT", "A1\r\nT1\r\nA2\r\nT2\r\n");
  ASSERT_EQ(LoadCollection(cat, media, StoreClearing::kEmpty), 2);
  // The slots are changed after the load, since a load fills them from the file. The new title is
  // longer than the old one, and the 35-character artist reaches the file as its first 30.
  cat.store.SetTitle(1, "NEW TITLE");
  cat.store.SetArtist(2, kThirtyFive);
  RewriteCollection(cat, media, 2);
  EXPECT_EQ(drive.Read("CDDATA.DAT"),
            "A1\r\nNEW TITLE\r\n" + kThirtyFive.substr(0, 30) + "\r\nT2\r\n");
}

TEST_F(EntryStoreTest, RewriteKeepsThePermissionsAndLeavesNoTemporaryFile) {
  drive.Write("CDDATA.DAT", "A\r\nT\r\n");
  // A mode set by hand, so the check below sees whether the rewrite carries it over to the file
  // that ends up under this name.
  ASSERT_EQ(::chmod(drive.Data("CDDATA.DAT").c_str(), 0640), 0);
  ASSERT_EQ(LoadCollection(cat, media, StoreClearing::kEmpty), 1);
  RewriteCollection(cat, media, 1);
  struct stat info;
  ASSERT_EQ(::stat(drive.Data("CDDATA.DAT").c_str(), &info), 0);
  // The mask drops the file type bits that st_mode also holds, leaving the permissions and the
  // set-id and sticky bits.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  int files = 0;
  // The iterator lists hidden names too and skips only the dot entries, so a temporary file left
  // behind under whatever name would be caught.
  for (const auto& item : std::filesystem::directory_iterator(drive.Root() + "/PWK")) {
    if (item.path().filename() == host::kLockFileName) continue;  // made by the save, kept
    EXPECT_EQ(item.path().filename(), "CDDATA.DAT");
    ++files;
  }
  EXPECT_EQ(files, 1);
}

TEST_F(EntryStoreTest, MoreThanFiveHundredEntriesAllComeBackFromARewrite) {
  // The limit that stops an append doesn't stop a load: 620 entries are read although the usual
  // store has 500 slots, and a rewrite must not drop the 120 beyond them.
  std::string file;
  for (int i = 1; i <= 620; ++i) file += "ARTIST " + std::to_string(i) + "\r\nT\r\n";
  drive.Write("CDDATA.DAT", file);
  const int count = LoadCollection(cat, media, StoreClearing::kEmpty);
  EXPECT_EQ(count, 620);
  // The last slot is looked at by its own text, since a store that grew wrongly could still report
  // the right count.
  EXPECT_EQ(cat.store.Artist(620), "ARTIST 620");
  RewriteCollection(cat, media, count);
  EXPECT_EQ(drive.Read("CDDATA.DAT"), file);
  // The next load of a small file is back to the 500 slots.
  drive.Write("CDDATA.DAT", "A\r\nT\r\n");
  LoadCollection(cat, media, StoreClearing::kEmpty);
  EXPECT_EQ(cat.store.Capacity(), host::kDefaultMaxEntries);
}

TEST_F(EntryStoreTest, TheClearingsFillTheSlotsPastTheCount) {
  drive.Write("CDDATA.DAT", "FIRST\r\nT\r\nSECOND\r\nT\r\n");
  // This first load leaves SECOND in slot 2. The smaller file that follows has one entry, so slot
  // 2 is then past the count and shows what each clearing does to it.
  ASSERT_EQ(LoadCollection(cat, media, StoreClearing::kEmpty), 2);
  drive.Write("CDDATA.DAT", "A\r\nT\r\n");
  ASSERT_EQ(LoadCollection(cat, media, StoreClearing::kNone), 1);
  EXPECT_EQ(cat.store.Artist(2), "SECOND");  // not cleared: the old slot stays
  ASSERT_EQ(LoadCollection(cat, media, StoreClearing::kTenBlanks), 1);
  EXPECT_EQ(cat.store.Artist(2), "          ");
  // Slot 500 was never loaded, so this shows that the filling runs to the end of the store and not
  // just over slots used before.
  EXPECT_EQ(cat.store.Title(500), "          ");
  ASSERT_EQ(LoadCollection(cat, media, StoreClearing::kEmpty), 1);
  EXPECT_EQ(cat.store.Artist(2), "");
  EXPECT_EQ(cat.store.Title(500), "");
  // Clearing starts after the count; the loaded entry itself is untouched.
  EXPECT_EQ(cat.store.Artist(1), "A");
}

TEST_F(EntryStoreTest, LoadsThatDoNotClearKeepTheStoreSmall) {
  drive.Write("CDDATA.DAT", Repeat("ARTIST\r\nTITLE\r\n", 400));
  // Each load brings 400 times 11 characters, 4,400 bytes of text. Kept from all 200 loads that
  // would be 880,000 bytes, far over the 64 KiB allowed below, so text of earlier loads has to be
  // let go or reused.
  for (int i = 0; i < 200; ++i) ASSERT_EQ(LoadCollection(cat, media, StoreClearing::kNone), 400);
  EXPECT_LT(cat.store.BytesHeld(), 64u * 1024);
  EXPECT_EQ(cat.store.Artist(400), "ARTIST");
}

TEST_F(EntryStoreTest, MissingFileOrDirectoryStops) {
  EXPECT_EQ(testing::StopCode(console.console,
                              [&] { LoadCollection(cat, media, StoreClearing::kEmpty); }),
            kErrFileNotFound);
  EXPECT_EQ(testing::StopCode(console.console,
                              [&] {
                                AppendEntry(cat, media, {"A", "T"});
                              }),
            kErrFileNotFound);
  // The append that stopped must not have created the file on its way.
  EXPECT_FALSE(drive.Exists("CDDATA.DAT"));
  EXPECT_NE(console.Row(1).find("Runtime error 002 at "), std::string::npos);
  // With the directory gone as well, the same load has to stop with the code for a missing path
  // instead of a missing file.
  std::filesystem::remove_all(drive.Root() + "/PWK");
  EXPECT_EQ(testing::StopCode(console.console,
                              [&] { LoadCollection(cat, media, StoreClearing::kEmpty); }),
            kErrPathNotFound);
}

TEST_F(EntryStoreTest, AFullDiskLeavesTheOldBytes) {
  struct Case {
    const char* name;
    std::string old;
  } cases[] = {
      {"append to entries", "A\r\nT\r\n"},     {"append over a 26", "A\r\nT\r\n\x1a\x1a\x1a"},
      {"append after an open line", "A\r\nT"}, {"append to an empty file", ""},
      {"append to one empty line", "\r\n"},
  };
  for (const Case& c : cases) {
    // The new entry alone takes ten bytes, so even nine allowed bytes end the write before it is
    // whole; 0 fails at the first byte and 3 partway through.
    for (long allowed : {0L, 3L, 9L}) {
      SCOPED_TRACE(std::string(c.name) + ", bytes allowed " + std::to_string(allowed));
      drive.Write("CDDATA.DAT", c.old);
      EXPECT_EQ(testing::WithWriteFault({allowed, ENOSPC},
                                        [&] {
                                          return testing::StopCode(console.console, [&] {
                                            AppendEntry(cat, media, {"NEW", "ONE"});
                                          });
                                        }),
                kErrDiskWrite);
      // Whatever was written before the fault has to be undone, including bytes the append put
      // over an old 26 or over the lone empty line.
      EXPECT_EQ(drive.Read("CDDATA.DAT"), c.old);
    }
  }
}

TEST_F(EntryStoreTest, AFullDiskDuringARewriteLeavesTheOldFileWhole) {
  const std::string old = "A1\r\nT1\r\nA2\r\nT2\r\n";
  drive.Write("CDDATA.DAT", old);
  ASSERT_EQ(LoadCollection(cat, media, StoreClearing::kEmpty), 2);
  // The one entry kept, A2 with T2, takes eight bytes, so the fault comes in the middle of writing
  // it.
  EXPECT_EQ(testing::WithWriteFault({5, ENOSPC},
                                    [&] {
                                      return testing::StopCode(console.console, [&] {
                                        RewriteCollection(cat, media, 2, 1);
                                      });
                                    }),
            kErrDiskWrite);
  EXPECT_EQ(drive.Read("CDDATA.DAT"), old);
  // CDDATA.DAT and the lock file the save made.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(drive.Root() + "/PWK"),
                          std::filesystem::directory_iterator()),
            2);
}

// The reading rules byte by byte, for files far larger than the reader's buffer.
Entries ReadByTheRules(const std::string& bytes) {
  // Where there is no 26, find returns npos, the largest size_t, and the minimum is then the size
  // of the file.
  const size_t end = std::min(bytes.find('\x1a'), bytes.size());
  size_t at = 0;
  // Reads one line up to its 13 or the end. Characters past max are dropped but still stepped
  // over, so the rest of a long artist isn't taken for the title.
  auto line = [&](size_t max) {
    std::string text;
    for (; at < end && bytes[at] != '\r'; ++at)
      if (text.size() < max) text.push_back(bytes[at]);
    // At the end of the data there is no 13 to pass. The second test for the end comes before the
    // look at the next byte, so a 13 that is the last byte is handled without reading past it.
    if (at < end && ++at < end && bytes[at] == '\n') ++at;  // past the 13, and a 10 after it
    return text;
  };
  Entries entries;
  // One byte left is enough to begin an entry; if it holds only an artist, the second call to line
  // finds nothing and the title is empty.
  while (at < end) {
    // The artist is read in a statement of its own because the order in which call arguments are
    // evaluated isn't fixed; two calls to line inside emplace_back could swap artist and title.
    std::string artist = line(30);
    entries.emplace_back(artist, line(45));
  }
  return entries;
}

TEST_F(EntryStoreTest, LargeFilesLoadByTheSameRulesAcrossTheReadBuffer) {
  // Line ends on each byte around 64 KiB, where the reader's buffer is refilled.
  for (size_t cr_at = 65530; cr_at <= 65540; ++cr_at) {
    // These follow the 13 directly and make the pairs that are hard at a refill: 13 13 10, a plain
    // 13 10, and a 26 after a bare or a full line end. With the 13 at 65535, a following 10 is the
    // first byte of the next 64 KiB.
    for (const char* after : {"\r\nNEXT\r\nT\r\n", "\nNEXT\r\n", "\x1a", "\r\n\x1a"}) {
      std::string file;
      while (file.size() + 42 < cr_at) file += std::string(40, 'A') + "\r\n";
      // Fills up so that the 13 falls exactly on offset cr_at. For 65536 the loop stops after
      // 1,560 lines of 42 bytes, at 65520, and 16 letters B bring the file to 65536.
      file += std::string(cr_at - file.size(), 'B') + "\r" + after;
      drive.Write("CDDATA.DAT", file);
      const Entries expected = ReadByTheRules(file);
      // Compared with == inside ASSERT_TRUE, so a failure prints the short message and not two
      // lists of well over a thousand entries.
      ASSERT_TRUE(LoadFile() == expected) << "13 at " << cr_at << " then " << after;
      ASSERT_TRUE(LoadFile(StoreUse::kReadOnly) == expected) << "13 at " << cr_at << ", mapped";
    }
  }
  // A fixed seed, so a round that fails comes back the same when the test is run again.
  std::mt19937 random(12);
  // The usual line end is listed three times to be drawn more often. The empty one joins two
  // pieces into one longer line, and "\r\r\n" adds an empty line.
  const std::string ends[] = {"\r\n", "\r\n", "\r\n", "\r", "\n", "\r\r\n", ""};
  for (int round = 0; round < 40; ++round) {
    std::string file;
    // From 60,000 to 159,999 bytes, so the sizes fall on both sides of 64 KiB and some files pass
    // it twice.
    const size_t size = 60000 + random() % 100000;
    while (file.size() < size) {
      // Zero to 69 letters, which gives empty lines as well as lines over both the artist and the
      // title width.
      file.append(random() % 70, static_cast<char>('A' + random() % 26));
      file += ends[random() % std::size(ends)];
    }
    // Every fourth file gets a 26 within its last 499 bytes or at its very end, so reading has to
    // stop there with data possibly behind it.
    if (round % 4 == 0) file.insert(file.size() - random() % 500, "\x1a");
    drive.Write("CDDATA.DAT", file);
    const Entries expected = ReadByTheRules(file);
    ASSERT_TRUE(LoadFile() == expected) << "round " << round;
    ASSERT_TRUE(LoadFile(StoreUse::kReadOnly) == expected) << "round " << round << ", mapped";
    ASSERT_EQ(CountCollection(cat, media.file), static_cast<long>(expected.size()))
        << "round " << round;
  }
  // Files of several of the pieces a mapped load or a skim lets go of behind it, with
  // lines across where one piece ends and the next begins.
  for (int round = 0; round < 3; ++round) {
    std::string file;
    // From 900,000 to 1,199,999 bytes, many times the size of the read buffer.
    const size_t size = 900000 + random() % 300000;
    while (file.size() < size) {
      file.append(random() % 70, static_cast<char>('A' + random() % 26));
      file += ends[random() % std::size(ends)];
    }
    drive.Write("CDDATA.DAT", file);
    const Entries expected = ReadByTheRules(file);
    ASSERT_TRUE(LoadFile(StoreUse::kReadFew) == expected) << "round " << round << ", let go";
    ASSERT_TRUE(SkimFile() == expected) << "round " << round << ", skimmed";
  }
}

// Sees each run of a load; keeps the leads it is given.
struct LeadRecorder : LoadWatcher {
  // Both ends of the run are included, and leads is indexed from the start of the run, not by
  // slot. The check on first makes sure that the runs follow each other without gap or overlap.
  void Loaded(int first, int last, const uint16_t* leads) override {
    EXPECT_EQ(first, static_cast<int>(seen.size()) + 1);
    for (int slot = first; slot <= last; ++slot) seen.push_back(leads[slot - first]);
  }
  std::vector<uint16_t> seen;
};

TEST_F(EntryStoreTest, AWatcherSeesEverySlotOnceWithItsArtistsFirstTwoCharacters) {
  std::string file;
  std::vector<uint16_t> expected;
  for (int i = 0; i < 3000; ++i) {
    // Empty, one-character and long artists, the last cut to its 30 characters.
    const std::string artist = i % 3 == 0 ? "" : i % 3 == 1 ? "Q" : std::string(40, 'A' + i % 26);
    file += artist + "\r\nT\r\n";
    const int first = artist.size() > 0 ? static_cast<uint8_t>(artist[0]) : ' ';
    const int second = artist.size() > 1 ? static_cast<uint8_t>(artist[1]) : ' ';
    // The expected values for the three kinds of artist: 0x2020 for an empty one, 0x5120 for "Q",
    // and 0x4343 for the third entry, forty letters C.
    expected.push_back(static_cast<uint16_t>(first << 8 | second));
  }
  drive.Write("CDDATA.DAT", file);
  for (StoreUse use : {StoreUse::kWriteBack, StoreUse::kReadOnly}) {
    // A new recorder for each load, since it expects its first run to begin at slot 1.
    LeadRecorder recorder;
    EXPECT_EQ(LoadCollection(cat, media, StoreClearing::kEmpty, &recorder, use), 3000);
    EXPECT_EQ(recorder.seen, expected);
  }
}

// A FIFO, a directory or a device is never opened to wait on nor read: the load stops at
// once with 5 and says what the path names.
TEST_F(EntryStoreTest, ADataFileThatIsNoRegularFileIsRefused) {
  const std::string path = drive.Data("CDDATA.DAT");
  struct Case {
    const char* name;
    // Makes the thing that stands at path; path is captured by reference and outlives the array.
    std::function<void()> make;
    std::string kind;
  } cases[] = {
      {"a FIFO without a writer", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, "a FIFO"},
      {"a directory", [&] { std::filesystem::create_directory(path); }, "a directory"},
      {"a device", [&] { std::filesystem::create_symlink("/dev/zero", path); },
       "a character device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears away what the last case made. For the symbolic link this removes the link and not the
    // device it points to.
    std::filesystem::remove(path);
    c.make();
    for (StoreUse use : {StoreUse::kWriteBack, StoreUse::kReadOnly}) {
      // Opening a FIFO for reading normally waits for a writer, and /dev/zero has no end, so
      // coming back from this load at all is part of what is tested.
      const ProgramStop stop = testing::StopOf(console.console, [&] { LoadFile(use); });
      EXPECT_EQ(stop.exit_code, kErrAccessDenied);
      EXPECT_EQ(stop.detail,
                "cannot open for reading: " + path + ": is " + c.kind + ", not a regular file");
    }
    const ProgramStop stop = testing::StopOf(console.console, [&] {
      AppendEntry(cat, media, {"NEW", "ONE"});
    });
    // The append has to refuse such a path as well, with the same code, instead of writing to it.
    EXPECT_EQ(stop.exit_code, kErrAccessDenied);
  }
  std::filesystem::remove(path);
}

TEST_F(EntryStoreTest, AFileTooLargeForTheStoreStopsWithItsPath) {
  // Sparse: no block of it is written.
  drive.Write("CDDATA.DAT", "");
  // Three GiB. The shift is done in off_t because 3 << 30 doesn't fit in a 32-bit int.
  ASSERT_EQ(::truncate(drive.Data("CDDATA.DAT").c_str(), off_t{3} << 30), 0);
  for (StoreUse use : {StoreUse::kWriteBack, StoreUse::kReadOnly}) {
    const ProgramStop stop = testing::StopOf(console.console, [&] { LoadFile(use); });
    EXPECT_EQ(stop.exit_code, kErrGeneralFailure);
    // The message ends with the system's own text for the error, after the path, whichever way the
    // file was to be read.
    EXPECT_EQ(stop.detail, "cannot read: " + drive.Data("CDDATA.DAT") + ": File too large");
  }
}

// Another program may cut a file short while a screen has it mapped (a copy over it
// empties it first): what is read then is zeros, and the program goes on.
TEST_F(EntryStoreTest, AMappedFileCutShortReadsAsZerosInsteadOfStopping) {
  std::string file;
  for (int i = 0; i < 2000; ++i) file += "ARTIST " + std::to_string(i) + "\r\nTITLE\r\n";
  drive.Write("CDDATA.DAT", file);
  ASSERT_EQ(LoadCollection(cat, media, StoreClearing::kEmpty, nullptr, StoreUse::kReadOnly), 2000);
  // Touching a mapped page that lies wholly past the end of its file normally raises SIGBUS, which
  // ends a process that doesn't handle it. Here the file is emptied while the store still refers
  // to the mapping.
  ASSERT_EQ(::truncate(drive.Data("CDDATA.DAT").c_str(), 0), 0);
  const EntryStore& store = cat.store;
  // The store still knows how long each text was; only the bytes have become zeros. So the
  // comparison takes its length from the store, and the title below is five zeros for the five
  // letters of TITLE.
  EXPECT_EQ(store.Artist(2000), std::string(store.Artist(2000).size(), '\0'));
  EXPECT_EQ(store.Title(1), std::string(5, '\0'));
  // The store is loaded again as usual afterwards.
  drive.Write("CDDATA.DAT", "A\r\nT\r\n");
  EXPECT_EQ(LoadFile(StoreUse::kReadOnly), (Entries{{"A", "T"}}));
}

TEST(UpcaseText, TurnsOnlyAToZIntoCapitals) {
  // Bytes above 127 must come back unchanged, accented letters among them: 0x82 stays 0x82.
  // Digits, punctuation and the empty text pass through as well.
  struct Case {
    std::string typed, stored;
  } cases[] = {
      {"beatles", "BEATLES"},
      {"ac/dc", "AC/DC"},
      {"Az 09 .,!?-_[]{}`~@", "AZ 09 .,!?-_[]{}`~@"},
      {"caf\x82 \x84\x94\xff", "CAF\x82 \x84\x94\xff"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(UpcaseText(c.typed), c.stored) << c.typed;
}

}  // namespace
}  // namespace pwk
