// add, own, move and remove on the five files: matching as find does, refusing what is
// ambiguous, and every change made whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "exchange/collector.hpp"
#include "host/data_lock.hpp"
#include "host/replacement_file.hpp"
#include "tests/support/command_run.hpp"
#include "tests/support/directory_listing.hpp"
#include "tests/support/headless.hpp"
#include "tests/support/killed_child.hpp"

namespace pwk::exchange {
namespace {

// The order here is not alphabetical, so a list built from it for comparison with Names() has to
// be sorted first. CONFIG.DAT is left out because Now() reports on these five alone.
const std::vector<std::string> kCollectionFiles = {"CDDATA.DAT", "CTDATA.DAT", "ETDATA.DAT",
                                                   "ALDATA.DAT", "WISHFILE.DAT"};
using Files = std::map<std::string, std::string>;  // name: bytes; files not named are empty

// The text comes first, then the media moved from and the media moved to: Move("debut", 'W', 'D')
// goes from the Wish List to Compact Discs. Leaving out dry_run asks for a real change.
MoveRequest Move(std::string text, char from, char to, bool dry_run = false) {
  return MoveRequest{std::move(text), from, to, dry_run};
}
// Unlike Move, this takes the media letter before the text, in the order of the request's own
// fields.
RemoveRequest Remove(char media, std::string text, bool dry_run = false) {
  return RemoveRequest{media, std::move(text), dry_run};
}

// Each test lays down exact file bytes with Put, runs a command in the test process, and compares
// its status, its whole output and the bytes Now() reads back. A change to the wording of a
// message therefore fails tests here just as a change to the files does.
class CollectorTest : public testing::CommandRun {
 protected:
  void SetUp() override { Put({}); }
  // Writes all five files each time, emptying those not named, so nothing of an earlier case is
  // left in them. A name outside kCollectionFiles is ignored without a word, so a misspelt one in
  // a table would only show up as an empty file.
  void Put(const Files& files) {
    for (const std::string& name : kCollectionFiles)
      drive.Write(name, files.count(name) ? files.at(name) : "");
    drive.Write("CONFIG.DAT", "JANE OWNER\r\n");
  }
  // Empty files are left out, so Files{} means that all five are empty, and a file emptied by a
  // command equals one that never held anything. An expected map must not name a file with empty
  // bytes: it could never be equal.
  Files Now() const {
    Files files;
    for (const std::string& name : kCollectionFiles)
      if (std::string bytes = drive.Read(name); !bytes.empty()) files[name] = bytes;
    return files;
  }
  // Lists what is in the folder by name, which shows any file a command leaves behind. Now()
  // cannot see such a file, as it reads only the five names it knows.
  std::vector<std::string> Names() const { return testing::Listing(drive.Root() + "/PWK"); }
  // Hides the base class's Context so that a test can lower the limit on entries with one number:
  // Context(2) makes a file of two entries a full one.
  CommandContext Context(int max_entries = 500) {
    return CommandRun::Context({.max_entries = max_entries});
  }
};

TEST_F(CollectorTest, AddLooksInTheFiveFilesFirst) {
  const std::string nevermind = "NIRVANA\r\nNEVERMIND\r\n";
  const std::string rumours = "FLEETWOOD MAC\r\nRUMOURS\r\n";
  const struct {
    const char* what;
    // In order: media letter, artist, title, and whether an entry on the wish list stays there.
    // The last is left out in most rows, which lets the add take the entry off the list.
    AddRequest request;
    Files before;
    int status;
    std::string said;
    // What all five files must hold afterwards, so files the command should leave alone have to be
    // named here too if they are not empty.
    Files after;
  } cases[] = {
      {"new",
       {'D', "Nirvana", "Nevermind"},
       {},
       0,
       "Added to Compact Discs: NIRVANA - NEVERMIND\n",
       {{"CDDATA.DAT", nevermind}}},
      {"held already, in other case",
       {'D', "nirvana", "NeverMind"},
       {{"CDDATA.DAT", nevermind}},
       1,
       "Already in Compact Discs: NIRVANA - NEVERMIND; nothing added.\n",
       {{"CDDATA.DAT", nevermind}}},
      {"held in lower case, as an import as-is keeps it",
       {'D', "NIRVANA", "NEVERMIND"},
       {{"CDDATA.DAT", "nirvana\r\nnevermind\r\n"}},
       1,
       "Already in Compact Discs: NIRVANA - NEVERMIND; nothing added.\n",
       {{"CDDATA.DAT", "nirvana\r\nnevermind\r\n"}}},
      {"held with an accent in the other case",
       {'D', "Bj\u00F6rk", "Post"},
       {{"CDDATA.DAT", "BJ\x99RK\r\nPOST\r\n"}},
       1,
       "Already in Compact Discs: BJ\u00F6RK - POST; nothing added.\n",
       {{"CDDATA.DAT", "BJ\x99RK\r\nPOST\r\n"}}},
      {"held with the accent, asked without it",
       {'D', "Bjork", "post"},
       {{"CDDATA.DAT", "BJ\x99RK\r\nPOST\r\n"}},
       1,
       "Already in Compact Discs: BJORK - POST; nothing added.\n",
       {{"CDDATA.DAT", "BJ\x99RK\r\nPOST\r\n"}}},
      {"on the wish list: taken off it in the same change",
       {'D', "fleetwood mac", "rumours"},
       {{"WISHFILE.DAT", nevermind + rumours}},
       0,
       "Added to Compact Discs: FLEETWOOD MAC - RUMOURS\nTaken off the Wish List.\n",
       {{"CDDATA.DAT", rumours}, {"WISHFILE.DAT", nevermind}}},
      {"on the wish list, kept there",
       {'D', "fleetwood mac", "rumours", true},
       {{"WISHFILE.DAT", rumours}},
       0,
       "Added to Compact Discs: FLEETWOOD MAC - RUMOURS\nIt stays on the Wish List "
       "(--keep-wish).\n",
       {{"CDDATA.DAT", rumours}, {"WISHFILE.DAT", rumours}}},
      {"in another collection: a CD and an LP are two entries",
       {'A', "Nirvana", "Nevermind"},
       {{"CDDATA.DAT", nevermind}},
       0,
       "Added to Albums: NIRVANA - NEVERMIND\nAlso in Compact Discs.\n",
       {{"CDDATA.DAT", nevermind}, {"ALDATA.DAT", nevermind}}},
      {"to the wish list, owned already",
       {'W', "Nirvana", "Nevermind"},
       {{"ALDATA.DAT", nevermind}},
       0,
       "Added to Wish List: NIRVANA - NEVERMIND\nAlso in Albums.\n",
       {{"ALDATA.DAT", nevermind}, {"WISHFILE.DAT", nevermind}}},
      {"after a last line without its line end",
       {'D', "U2", "War"},
       {{"CDDATA.DAT", "NIRVANA\r\nNEVERMIND"}},
       0,
       "Added to Compact Discs: U2 - WAR\n",
       {{"CDDATA.DAT", nevermind + "U2\r\nWAR\r\n"}}},
      {"over-long texts cut as data entry cuts them",
       {'D', std::string(31, 'a'), std::string(46, 'b')},
       {},
       0,
       "Added to Compact Discs: " + std::string(30, 'A') + " - " + std::string(45, 'B') +
           "\nThe artist was cut to 30 characters.\nThe title was cut to 45 characters.\n",
       {{"CDDATA.DAT", std::string(30, 'A') + "\r\n" + std::string(45, 'B') + "\r\n"}}},
      {"transliterated into code page 437",
       {'D', "Sigur R\u00F3s", "\u00C1g\u00E6tis byrjun"},
       {},
       0,
       "Added to Compact Discs: SIGUR R\u00F3S - AG\u00E6TIS BYRJUN\n"
       "Characters that code page 437 lacks were transliterated.\n",
       {{"CDDATA.DAT", "SIGUR R\xA2S\r\nAG\x91TIS BYRJUN\r\n"}}},
  };
  for (const auto& c : cases) {
    Put(c.before);
    EXPECT_EQ(RunAdd(c.request, Context()), c.status) << c.what << err.text;
    // The message gives the entry as asked for, after upper-casing, not as the file holds it: a
    // file with "nirvana" still gives NIRVANA. Upper-casing leaves accented letters as typed, so a
    // request with a small o-umlaut is answered with a small one although the file holds byte
    // 0x99, the capital.
    EXPECT_EQ(out.text, c.said) << c.what;
    EXPECT_EQ(Now(), c.after) << c.what;
  }
}

// Two kinds of refusal: text that cannot be used gives status 2 and a message on err, while a full
// collection gives status 1 and a message on out.
TEST_F(CollectorTest, AddRefusesBadTextAndAFullCollection) {
  const struct {
    AddRequest request;
    std::string message;
  } bad[] = {
      {{'D', "", "NEVERMIND"}, "platterwick add: the artist is empty\n"},
      {{'D', "NIRVANA", "   "}, "platterwick add: the title is empty\n"},
      {{'D', "NIR\xFF", "X"}, "platterwick add: the artist is not UTF-8 (byte 4)\n"},
  };
  // The files are not put back between these cases; SetUp left them empty and each refusal must
  // keep them so. Spaces alone count as empty, and the byte in the UTF-8 message is counted from
  // 1: three letters come before \xFF, so it is byte 4.
  for (const auto& c : bad) {
    EXPECT_EQ(RunAdd(c.request, Context()), 2);
    EXPECT_EQ(err.text, c.message);
    EXPECT_EQ(Now(), Files{});
  }
  // The entry to be added is also on the wish list. If it were taken off there before the limit
  // was checked, a refused add would lose it altogether, so both files must come back unchanged.
  const Files full = {{"CDDATA.DAT", "A\r\n1\r\nB\r\n2\r\n"}, {"WISHFILE.DAT", "U2\r\nWAR\r\n"}};
  Put(full);
  EXPECT_EQ(RunAdd({'D', "U2", "WAR"}, Context(2)), 1);
  EXPECT_EQ(out.text, "Compact Discs is full (2 entries): nothing added.\n");
  EXPECT_EQ(Now(), full);
}

TEST_F(CollectorTest, OwnGroupsOwnedAndWished) {
  Put({{"CDDATA.DAT", "NIRVANA\r\nNEVERMIND\r\nBJ\x99RK\r\nDEBUT\r\n"},
       {"ALDATA.DAT", "nirvana\r\nbleach\r\n"},
       {"WISHFILE.DAT", "NIRVANA\r\nIN UTERO\r\nABBA\r\nGOLD\r\n"}});
  const struct {
    std::string text;
    // The status answers whether the text is in a collection, not whether it was found at all:
    // "gold" is on the wish list only and gives 1, the same as "Rumours", which is nowhere.
    int status;
    // The media labels are padded to the longest one shown. With "album" in the list, "cd" is
    // followed by five spaces; alone it is followed by two. Entries appear as the file holds them,
    // so "nirvana  bleach" stays in lower case.
    std::string said;
  } cases[] = {
      {"Nirvana", 0,
       "You own:\n  cd     NIRVANA  NEVERMIND\n  album  nirvana  bleach\n"
       "On your wish list:\n  NIRVANA  IN UTERO\n"},
      {"bj\u00D6rk", 0, "You own:\n  cd  BJ\u00D6RK  DEBUT\nNot on your wish list.\n"},
      {"BJORK", 0, "You own:\n  cd  BJ\u00D6RK  DEBUT\nNot on your wish list.\n"},
      {"gold", 1, "Not in your collections.\nOn your wish list:\n  ABBA  GOLD\n"},
      {"Rumours", 1,
       "Nothing matches \"Rumours\": not in your collections, not on your wish list.\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RunOwn({c.text}, Context()), c.status) << c.text;
    EXPECT_EQ(out.text, c.said) << c.text;
  }
  EXPECT_EQ(RunOwn({"\xC0"}, Context()), 2);
  EXPECT_EQ(err.text, "platterwick own: the text to look for is not UTF-8\n");
  // An empty text is refused as an error rather than taken as a part of every entry.
  EXPECT_EQ(RunOwn({""}, Context()), 2);
  EXPECT_EQ(err.text, "platterwick own: the text to look for is empty\n");
}

TEST_F(CollectorTest, MoveAndRemoveTakeTheOneEntryNamed) {
  // NIRVANA is here twice with different titles, so the artist alone is ambiguous while either
  // title names one entry.
  const std::string wish =
      "NIRVANA\r\nNEVERMIND\r\nNIRVANA\r\nIN UTERO\r\nBJ\x99RK\r\nDEBUT\r\nABBA\r\nGOLD\r\n";
  const std::string without_nevermind =
      "NIRVANA\r\nIN UTERO\r\nBJ\x99RK\r\nDEBUT\r\nABBA\r\nGOLD\r\n";
  const std::string without_debut =
      "NIRVANA\r\nNEVERMIND\r\nNIRVANA\r\nIN UTERO\r\nABBA\r\nGOLD\r\n";
  // Shared by the move and the removal of "nirvana", which must list the matches in the same words
  // and in file order.
  const std::string listed =
      "\"nirvana\" matches 2 entries of the Wish List; nothing was changed. Name one as "
      "\"ARTIST - TITLE\":\n  NIRVANA - NEVERMIND\n  NIRVANA - IN UTERO\n";
  const struct {
    const char* what;
    MoveRequest request;
    int status;
    std::string said;
    // A moved entry has to be gone from one file and present in the other in the same comparison.
    // Its bytes travel unchanged: BJ\x99RK arrives with the same 0x99.
    Files after;
  } cases[] = {
      {"exact title",
       Move("nevermind", 'W', 'D'),
       0,
       "Moved from the Wish List to Compact Discs: NIRVANA - NEVERMIND\n",
       {{"CDDATA.DAT", "NIRVANA\r\nNEVERMIND\r\n"}, {"WISHFILE.DAT", without_nevermind}}},
      {"artist - title",
       Move("Nirvana - In Utero", 'W', 'A'),
       0,
       "Moved from the Wish List to Albums: NIRVANA - IN UTERO\n",
       {{"ALDATA.DAT", "NIRVANA\r\nIN UTERO\r\n"},
        {"WISHFILE.DAT", "NIRVANA\r\nNEVERMIND\r\nBJ\x99RK\r\nDEBUT\r\nABBA\r\nGOLD\r\n"}}},
      {"accent in the other case",
       Move("bj\u00D6rk", 'W', 'D'),
       0,
       "Moved from the Wish List to Compact Discs: BJ\u00D6RK - DEBUT\n",
       {{"CDDATA.DAT", "BJ\x99RK\r\nDEBUT\r\n"}, {"WISHFILE.DAT", without_debut}}},
      {"an exact match before a part of one",
       Move("gold", 'W', 'D'),
       0,
       "Moved from the Wish List to Compact Discs: ABBA - GOLD\n",
       {{"CDDATA.DAT", "ABBA\r\nGOLD\r\n"},
        {"WISHFILE.DAT", "NIRVANA\r\nNEVERMIND\r\nNIRVANA\r\nIN UTERO\r\nBJ\x99RK\r\nDEBUT\r\n"}}},
      {"ambiguous: listed, nothing moved",
       Move("nirvana", 'W', 'D'),
       1,
       listed,
       {{"WISHFILE.DAT", wish}}},
      {"a part of two: listed",
       Move("ir", 'W', 'D'),
       1,
       "\"ir\" matches 2 entries of the Wish List; nothing was changed. Name one as "
       "\"ARTIST - TITLE\":\n  NIRVANA - NEVERMIND\n  NIRVANA - IN UTERO\n",
       {{"WISHFILE.DAT", wish}}},
      {"none",
       Move("rumours", 'W', 'D'),
       1,
       "No entry of the Wish List matches \"rumours\".\n",
       {{"WISHFILE.DAT", wish}}},
      {"dry run",
       Move("debut", 'W', 'D', true),
       0,
       "Would move from the Wish List to Compact Discs: BJ\u00D6RK - DEBUT\n"
       "Dry run: nothing was written.\n",
       {{"WISHFILE.DAT", wish}}},
  };
  for (const auto& c : cases) {
    Put({{"WISHFILE.DAT", wish}});
    EXPECT_EQ(RunMove(c.request, Context()), c.status) << c.what << err.text;
    EXPECT_EQ(out.text, c.said) << c.what;
    EXPECT_EQ(Now(), c.after) << c.what;
  }

  // Into a collection that holds it already: only taken off the wish list.
  Put({{"WISHFILE.DAT", "ABBA\r\nGOLD\r\n"}, {"CDDATA.DAT", "abba\r\ngold\r\n"}});
  // The match ignores case, so the lower-case entry in CDDATA.DAT counts as the same one and no
  // second copy is added. The wish list is left empty, which is why the expected map below does
  // not name it.
  EXPECT_EQ(RunMove({"GOLD", 'W', 'D'}, Context()), 0);
  EXPECT_EQ(out.text, "Already in Compact Discs: ABBA - GOLD; taken off the Wish List.\n");
  EXPECT_EQ(Now(), (Files{{"CDDATA.DAT", "abba\r\ngold\r\n"}}));
  // Into a full collection: nothing moved.
  const Files full = {{"WISHFILE.DAT", "ABBA\r\nGOLD\r\n"}, {"CDDATA.DAT", "U2\r\nWAR\r\n"}};
  Put(full);
  // With a limit of 1 the single entry U2 - WAR fills the collection, and ABBA - GOLD must stay on
  // the wish list.
  EXPECT_EQ(RunMove({"GOLD", 'W', 'D'}, Context(1)), 1);
  EXPECT_EQ(out.text, "Compact Discs is full (1 entries): nothing moved.\n");
  EXPECT_EQ(Now(), full);
  EXPECT_EQ(RunMove({"GOLD", 'D', 'D'}, Context()), 2);
  EXPECT_EQ(err.text, "platterwick move: --to and --from name the same media: Compact Discs\n");

  const struct {
    RemoveRequest request;
    int status;
    std::string said;
    Files after;
  } removals[] = {
      {Remove('W', "In Utero"),
       0,
       "Removed from the Wish List: NIRVANA - IN UTERO\n",
       {{"WISHFILE.DAT", "NIRVANA\r\nNEVERMIND\r\nBJ\x99RK\r\nDEBUT\r\nABBA\r\nGOLD\r\n"}}},
      {Remove('W', "nirvana"), 1, listed, {{"WISHFILE.DAT", wish}}},
      {Remove('W', "abba - gold", true),
       0,
       "Would remove from the Wish List: ABBA - GOLD\nDry run: nothing was written.\n",
       {{"WISHFILE.DAT", wish}}},
      {Remove('D', "gold"),
       1,
       "No entry of Compact Discs matches \"gold\".\n",
       {{"WISHFILE.DAT", wish}}},
  };
  // The last row looks for "gold" in Compact Discs while only the Wish List has it: the search
  // keeps to the media named.
  for (const auto& c : removals) {
    Put({{"WISHFILE.DAT", wish}});
    EXPECT_EQ(RunRemove(c.request, Context()), c.status) << c.request.text;
    EXPECT_EQ(out.text, c.said) << c.request.text;
    EXPECT_EQ(Now(), c.after) << c.request.text;
  }
  // After all the moves and removals above, only the data files and the lock file may be in the
  // folder.
  EXPECT_EQ(Names(),
            (std::vector<std::string>{host::kLockFileName, "ALDATA.DAT", "CDDATA.DAT", "CONFIG.DAT",
                                      "CTDATA.DAT", "ETDATA.DAT", "WISHFILE.DAT"}));
}

TEST_F(CollectorTest, RemoveKeepsEveryOtherByteOfTheFile) {
  // Line ends of either kind and what follows the end of the data stay as they were; the
  // same entry twice counts as one, and the first goes.
  const struct {
    std::string before;
    std::string text;
    // In the first row the title "1" ends with CR alone. Removing B takes out "B\r\n2\r\n" and
    // nothing else, so that CR stays and the final "3" gains no line end. In the third row an
    // artist without a title line is still an entry that can be removed.
    std::string after;
  } cases[] = {
      {"A\r\n1\rB\r\n2\r\nC\r\n3", "B", "A\r\n1\rC\r\n3"},
      {"A\r\n1\r\nC\r\n3", "C", "A\r\n1\r\n"},
      {"A\r\n1\r\nB", "B", "A\r\n1\r\n"},
      {"A\r\n1\r\nB\r\n2\r\n\x1aJUNK", "A", "B\r\n2\r\n\x1aJUNK"},
      {"U2\r\nWAR\r\nu2\r\nwar\r\n", "war", "u2\r\nwar\r\n"},
      {"U2\r\nWAR\r\n", "war", ""},
  };
  for (const auto& c : cases) {
    Put({{"ALDATA.DAT", c.before}});
    EXPECT_EQ(RunRemove({'A', c.text}, Context()), 0) << c.before << out.text;
    // Read directly rather than through Now(), so that the last row can expect an empty file.
    EXPECT_EQ(drive.Read("ALDATA.DAT"), c.after) << c.before;
  }
}

// A move stopped (SIGKILL) the nth time it reaches a step of its change, then a clean
// start of a program that writes: the entry is in one of the two files, never in both or
// neither, and nothing but the data files is left in \PWK.

TEST_F(CollectorTest, AMoveStoppedAtAnyStepLeavesTheEntryInOnePlace) {
  const Files before = {{"CDDATA.DAT", "U2\r\nWAR\r\n"},
                        {"WISHFILE.DAT", "ABBA\r\nGOLD\r\nNIRVANA\r\nNEVERMIND\r\n"}};
  const Files moved = {{"CDDATA.DAT", "U2\r\nWAR\r\nNIRVANA\r\nNEVERMIND\r\n"},
                       {"WISHFILE.DAT", "ABBA\r\nGOLD\r\n"}};
  // Ends up with seven names: the five collections, CONFIG.DAT and the lock file.
  std::vector<std::string> six = kCollectionFiles;
  six.push_back("CONFIG.DAT");
  six.push_back(host::kLockFileName);  // made by the first save, kept
  std::sort(six.begin(), six.end());
  for (host::SaveStep step : testing::kRewriteSteps) {
    bool finished = false;
    // Each round lets the move get one arrival further at the step before it is killed. If a move
    // reached the step twice, rounds 1 and 2 would be killed and round 3 would run to its end. The
    // limit of 10 stops the loop if the child never gets through.
    for (int nth = 1; !finished && nth <= 10; ++nth) {
      Put(before);
      // The move runs in a child process, so its output is not seen here; the parent judges by how
      // the child ended and by the files it left.
      const testing::ChildEnd end = testing::KilledAt(
          step, nth, [&] { return RunMove(Move("nevermind", 'W', 'D'), Context()); });
      const std::string when = "killed at step " + std::to_string(static_cast<int>(step)) +
                               ", time " + std::to_string(nth);
      // A child that failed by itself was not killed either, so its success is checked separately.
      finished = !end.killed;
      if (finished) {
        EXPECT_TRUE(end.succeeded) << when;
        EXPECT_GT(nth, 1) << when << ": the step was never reached";
        EXPECT_EQ(Now(), moved) << when;
      }
      // The clean start: an add to another file, which takes the lock first.
      ASSERT_EQ(RunAdd({'A', "ABBA", "GOLD", true}, Context()), 0) << err.text << when;
      // ABBA - GOLD is on the wish list both before and after the move. The last field of the add
      // above keeps it there; without that, the wish list would lose it and match neither expected
      // state.
      Files found = Now();
      EXPECT_EQ(found["ALDATA.DAT"], "ABBA\r\nGOLD\r\n") << when;
      // Taken out so that what remains can be compared with the two states, neither of which knows
      // the added entry.
      found.erase("ALDATA.DAT");
      // Whole maps are compared, so an entry in both files or in neither, or a file cut short,
      // equals neither state.
      EXPECT_TRUE(found == before || found == moved) << when;
      EXPECT_EQ(Names(), six) << when;
    }
    EXPECT_TRUE(finished) << "step " << static_cast<int>(step);
  }
}

}  // namespace
}  // namespace pwk::exchange
