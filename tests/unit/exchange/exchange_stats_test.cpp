// stats on a small fixture whose figures are known: the text table and the JSON.
#include <gtest/gtest.h>

#include <string>

#include "exchange/collector.hpp"
#include "tests/support/command_run.hpp"
#include "tests/support/headless.hpp"

namespace pwk::exchange {
namespace {

// Writes five small collection files before each test, then runs stats over them and compares the
// whole text or JSON, or single lines of it. The files hold an artist line followed by a title
// line for each entry. The options passed to RunStats are the --top count, JSON or text, and bars
// or none. Both tests rest on the same fixture, so a changed entry shifts figures in both.
class StatsTest : public testing::CommandRun {
 protected:
  void SetUp() override {
    // The lower-case pair counts as NIRVANA - NEVERMIND again, which gives that artist 3 entries
    // here and makes the one duplicate.
    drive.Write("CDDATA.DAT",
                "NIRVANA\r\nNEVERMIND\r\nNIRVANA\r\nIN UTERO\r\nnirvana\r\nnevermind\r\n"
                "BJ\x99RK\r\nDEBUT\r\nABBA\r\nGOLD\r\n");
    // Spelled without the accent, yet counted with the BJ\x99RK of the CDs: one artist in two
    // collections, shown with the accent.
    drive.Write("CTDATA.DAT", "BJORK\r\nPOST\r\n");
    drive.Write("ETDATA.DAT", "");
    // 2PAC starts with a digit and so falls under "other".
    drive.Write("ALDATA.DAT", "NIRVANA\r\nBLEACH\r\n2PAC\r\nME AGAINST THE WORLD\r\n");
    // Wishes stay out of the owned figures: ABBA is also on CD but is not listed as in several
    // collections, and U2 adds nothing to the letters.
    drive.Write("WISHFILE.DAT", "ABBA\r\nARRIVAL\r\nU2\r\nWAR\r\n");
  }
};

// The letters add up to the four collections' entries: 1 + 2 + 4 + 1 = 8 = 5 + 1 + 0 + 2.
TEST_F(StatsTest, TheFiguresAsATable) {
  ASSERT_EQ(RunStats({2, false, false}, Context()), 0) << err.text;
  EXPECT_EQ(out.text,
            "Entries\n"
            "  Compact Discs   5\n"
            "  Cassette Tapes  1\n"
            "  8-Track Tapes   0\n"
            "  Albums          2\n"
            "  Wish List       2\n"
            "\n"
            "Artists with the most entries in the four collections\n"
            "  artist   cd  tape  8track  album  all  wish\n"
            "  NIRVANA   3     0       0      1    4     0\n"
            "  BJ\u00D6RK     1     1       0      0    2     0\n"
            "\n"
            "Artists in more than one collection\n"
            "  BJ\u00D6RK    cd, tape\n"
            "  NIRVANA  cd, album\n"
            "\n"
            "Duplicates: the same artist and title more than once in one file\n"
            "  cd  NIRVANA - NEVERMIND  2 times\n"
            "\n"
            "Entries per first letter of the artist, in the four collections\n"
            "  A      1\n"
            "  B      2\n"
            "  N      4\n"
            "  other  1\n");
  // On a terminal, bars beside the counts, the longest 40 cells.
  ASSERT_EQ(RunStats({1, false, true}, Context()), 0);
  // 5 is the largest count, so it gets the full 40 cells.
  EXPECT_NE(out.text.find("  Compact Discs   5  " +
                          [] {
                            std::string bar;
                            for (int i = 0; i < 40; ++i) bar += "\u2588";
                            return bar;
                          }() +
                          "\n"),
            std::string::npos)
      << out.text;
  // Scaled against the 5 above: 1 * 40 / 5 = 8 cells.
  EXPECT_NE(
      out.text.find("  Cassette Tapes  1  \u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\n"),
      std::string::npos)
      << out.text;
  // With a top of 1, the list of artists in several collections shows one of its two.
  EXPECT_NE(out.text.find("  ... and 1 more (--format json lists them all)\n"), std::string::npos);
}

// Here the top of 1 cuts only top_artists; both artists in several collections are listed, and
// letters with no entries appear as 0.
TEST_F(StatsTest, TheFiguresAsJson) {
  ASSERT_EQ(RunStats({1, true, false}, Context()), 0) << err.text;
  EXPECT_EQ(out.text, R"({
  "entries": {
    "cd": 5,
    "tape": 1,
    "8track": 0,
    "album": 2,
    "wish": 2
  },
  "top_artists": [
    {
      "artist": "NIRVANA",
      "cd": 3,
      "tape": 0,
      "8track": 0,
      "album": 1,
      "wish": 0,
      "owned": 4
    }
  ],
  "in_several_collections": [
    {
      "artist": "BJÖRK",
      "media": [
        "cd",
        "tape"
      ]
    },
    {
      "artist": "NIRVANA",
      "media": [
        "cd",
        "album"
      ]
    }
  ],
  "duplicates": [
    {
      "media": "cd",
      "artist": "NIRVANA",
      "title": "NEVERMIND",
      "times": 2
    }
  ],
  "first_letters": {
    "A": 1,
    "B": 2,
    "C": 0,
    "D": 0,
    "E": 0,
    "F": 0,
    "G": 0,
    "H": 0,
    "I": 0,
    "J": 0,
    "K": 0,
    "L": 0,
    "M": 0,
    "N": 4,
    "O": 0,
    "P": 0,
    "Q": 0,
    "R": 0,
    "S": 0,
    "T": 0,
    "U": 0,
    "V": 0,
    "W": 0,
    "X": 0,
    "Y": 0,
    "Z": 0,
    "other": 1
  }
}
)");
  // A top of 0 gives exit code 2 and a message, even when JSON is asked for.
  EXPECT_EQ(RunStats({0, true, false}, Context()), 2);
  EXPECT_EQ(err.text, "platterwick stats: --top must be 1 or more\n");
}

}  // namespace
}  // namespace pwk::exchange
