// The import: this program's CSV and Discogs exports, taken into the collection files of a
// real \PWK, each case a small file; bad files write nothing and name their line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "exchange/subcommands.hpp"
#include "host/leftovers.hpp"
#include "host/replacement_file.hpp"
#include "tests/support/command_run.hpp"
#include "tests/support/headless.hpp"
#include "tests/support/killed_child.hpp"
#include "tests/support/text_lines.hpp"

namespace pwk::exchange {
namespace {

using testing::JoinLines;

using testing::kDataFiles;
// These are 13 columns, the number that the error for a short row quotes. Rows built by Discogs
// fill every one of them.
constexpr std::string_view kDiscogsHeader =
    "Catalog#,Artist,Title,Label,Format,Rating,Released,release_id,CollectionFolder,"
    "Date Added,Collection Media Condition,Collection Sleeve Condition,Collection Notes";

// Nine columns, with no CollectionFolder or condition columns. The wantlist rows in the table
// carry ten values, one more than this header names, and are still accepted.
constexpr std::string_view kWantlistHeader =
    "Catalog#,Artist,Title,Label,Format,Rating,Released,release_id,Notes";

// A Discogs row with the other columns filled as an export fills them.
std::string Discogs(std::string_view artist, std::string_view title, std::string_view format) {
  // The three texts go in as they are, so the caller does the CSV quoting: a value with a comma is
  // passed with quotes around it, and a quote inside it is doubled. A plain name such as Moby
  // needs neither.
  return "CAT 1," + std::string(artist) + "," + std::string(title) + ",Label," +
         std::string(format) + ",,1991,123,Uncategorized,2024-01-02 10:11:12,,,";
}

std::string DiscogsFile(const std::vector<std::string>& rows, std::string_view end = "\r\n") {
  std::string file(kDiscogsHeader);
  file += end;
  for (const std::string& row : rows) file += row + std::string(end);
  return file;
}

// Text as a spreadsheet saves "Unicode text": UTF-16 with its byte-order mark.
std::string Utf16(std::u16string_view text, bool big_endian = false) {
  // The mark is U+FEFF in the byte order of the text that follows. Little-endian therefore starts
  // FF FE, and ö (U+00F6) is written F6 00; big-endian starts FE FF and writes 00 F6.
  std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  // The loop goes by UTF-16 units, not characters. U+1F600 is already two units in the literal,
  // D83D and DE00, and each is written in turn with its own two bytes swapped or not.
  for (char16_t unit : text) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    bytes += big_endian ? high : low;
    bytes += big_endian ? low : high;
  }
  return bytes;
}

// One import run from start to end. A data file named in neither map starts empty and must stay
// empty; one named only in before must come out byte for byte as it went in. So a case that
// expects no change simply leaves after empty.
struct ImportCase {
  const char* name;
  std::string input;
  ImportRequest request;
  std::map<std::string, std::string> before;  // data files other than empty ones
  std::map<std::string, std::string> after;   // the files that change
  // 0 is a finished import, also when rows were left out or skipped. 1 means that a collection
  // became full and some rows found no room. 2 means that the input was refused and no data file
  // changed.
  int status;
  // Each must equal a whole line of the output, leading spaces included, but other lines may stand
  // between them. For status 2 the output has just one line, so there this is the complete
  // message.
  std::vector<std::string> said;  // lines of the summary (or the one error line)
  // Last in the struct so that cases can leave it out. The case of the full collection sets 3:
  // CDDATA.DAT holds one entry, rows a and b fill it, row c is reported as not imported, and the
  // album row still goes into its own collection.
  int max_entries = 500;
};

// The file name only fills the field; TableOfFiles puts the real path in its place. The empty
// braces are the report, which no case in the table asks for.
ImportRequest Request(std::optional<char> media = std::nullopt, bool as_is = false,
                      bool dry_run = false, bool keep_wish = false) {
  return ImportRequest{"collection.csv", media, as_is, dry_run, {}, keep_wish};
}

// 31 characters, one past the 30 an artist may have, and all different, so the expected text shows
// that it is the end that is cut. The title below is 46 characters, one past its 45.
const std::string kThirtyOne = "ABCDEFGHIJKLMNOPQRSTUVWXYZ12345";
const std::string kFortySix(46, 'T');

// Names are converted to code page 437 before they are compared or stored, and upper-casing
// changes only the letters a to z. Beyoncé becomes BEYONC\x82, where \x82 is still the small é,
// while Été keeps its capital as \x90T\x82. A character without a byte of its own is replaced
// where a likeness exists, as Ø by O, and otherwise dropped. If nothing remains of an artist or
// title, the row is left out, unless --as-is is given.
const std::vector<ImportCase>& Cases() {
  static const std::vector<ImportCase> cases = {
      {"this program's own CSV",
       "media,artist,title\r\ncd,Abba,Waterloo\r\nAlbum,Queen,Innuendo\r\nWISH,Yes,Fragile\r\n"
       "8-Track Tape,Boston,Boston\r\nCompact Discs,Abba,Gold\r\nALBUMS,Queen,Jazz\r\n",
       Request(),
       {},
       {{"CDDATA.DAT", JoinLines({"ABBA", "WATERLOO", "ABBA", "GOLD"})},
        {"ALDATA.DAT", JoinLines({"QUEEN", "INNUENDO", "QUEEN", "JAZZ"})},
        {"WISHFILE.DAT", JoinLines({"YES", "FRAGILE"})},
        {"ETDATA.DAT", JoinLines({"BOSTON", "BOSTON"})}},
       0,
       {"Imported from collection.csv", "  Compact Discs: 2 new entries",
        "  8-Track Tapes: 1 new entry", "  Albums: 2 new entries", "  Wish List: 1 new entry"}},
      {"own CSV without its media column, --media given",
       "artist,title\nabba,waterloo\n",
       Request('C'),
       {},
       {{"CTDATA.DAT", JoinLines({"ABBA", "WATERLOO"})}},
       0,
       {"  Cassette Tapes: 1 new entry", "Every row is taken as Cassette Tapes (--media tape)"}},
      {"after the collection's own entries, in the file's order",
       "media,artist,title\ncd,b,2\ncd,a,1\n",
       Request(),
       {{"CDDATA.DAT", "OLD\r\nONE\r\n"}},
       {{"CDDATA.DAT", JoinLines({"OLD", "ONE", "B", "2", "A", "1"})}},
       0,
       {"  Compact Discs: 2 new entries"}},
      {"Discogs: quoting, a byte-order mark, an empty title, disambiguation, formats",
       "\xEF\xBB\xBF" +
           DiscogsFile(
               {Discogs("\"Crosby, Stills & Nash\"", "\"Suite: Judy Blue Eyes\"", "\"CD, Album\""),
                Discogs("Nirvana (2)", "\"The \"\"Best\"\"\"", "\"2xCD, Comp\""),
                Discogs("Nirvana", "Nevermind", "\"Vinyl, LP, Album\""),
                Discogs("Madonna", "Holiday", "\"Vinyl, 12\"\", 33 \u2153 RPM\""),
                Discogs("The Beatles", "\"\"", "\"Vinyl, 7\"\", Single\""),
                Discogs("Ten Inch", "Shellac", "\"Shellac, 10\"\"\""),
                Discogs("Prince", "1999", "\"Cassette, Album\""),
                Discogs("Boston", "Boston", "\"8-Track Cartridge, Album\""),
                Discogs("Moby", "Play", "\"File, FLAC, Album\""),
                Discogs("Queen", "Live", "\"DVD, NTSC\""), Discogs("Sonic Youth", "Demo", "CDr")}),
       Request(),
       {},
       {{"CDDATA.DAT", JoinLines({"CROSBY, STILLS & NASH", "SUITE: JUDY BLUE EYES", "NIRVANA",
                                  "THE \"BEST\"", "SONIC YOUTH", "DEMO"})},
        {"ALDATA.DAT",
         JoinLines({"NIRVANA", "NEVERMIND", "MADONNA", "HOLIDAY", "TEN INCH", "SHELLAC"})},
        {"CTDATA.DAT", JoinLines({"PRINCE", "1999"})},
        {"ETDATA.DAT", JoinLines({"BOSTON", "BOSTON"})}},
       0,
       {"Imported from collection.csv (a Discogs collection export)",
        "  Compact Discs: 3 new entries", "  Cassette Tapes: 1 new entry",
        "  8-Track Tapes: 1 new entry", "  Albums: 3 new entries", "New entries: 8 rows",
        "  line 3: NIRVANA - THE \"BEST\" (Compact Discs)",
        "Left out, their format names no media: 2 rows",
        "  line 10: MOBY - PLAY (File, FLAC, Album)", "  line 11: QUEEN - LIVE (DVD, NTSC)",
        "Left out, an empty artist or title: 1 row", "  line 6: THE BEATLES - \"\" (no title)"}},
      {"Discogs Format: the first medium name, its count and wrappers passed over",
       DiscogsFile({Discogs("Reel", "Seven", "\"Reel-To-Reel, 7\"\"\""),
                    Discogs("Reel", "Speed", "\"Reel-To-Reel, 7\"\", 3 \u00BE ips\""),
                    Discogs("Box", "Of CDs", "\"Box Set, Comp, 4xCD, Album\""),
                    Discogs("All", "Media", "\"All Media, Vinyl, LP + CD\""),
                    Discogs("Super", "Audio", "\"SACD, Hybrid, Album\""),
                    Discogs("Flexi", "Disc", "\"Flexi-disc, 7\"\", Single\""),
                    Discogs("Lathe", "Cut", "\"Lathe Cut, 10\"\"\""),
                    Discogs("Ace", "Tate", "\"Acetate, 12\"\"\""),
                    Discogs("Two", "Media", "\"2xVinyl, LP + CD, Album\""),
                    Discogs("Mini", "Disc", "\"Minidisc, Album\""),
                    Discogs("Digital", "Tape", "DAT"),
                    Discogs("Nothing", "Known", "\"Album, LP\"")}),
       Request(),
       {},
       {{"CDDATA.DAT", JoinLines({"BOX", "OF CDS", "SUPER", "AUDIO"})},
        {"ALDATA.DAT", JoinLines({"ALL", "MEDIA", "FLEXI", "DISC", "LATHE", "CUT", "ACE", "TATE",
                                  "TWO", "MEDIA"})}},
       0,
       {"  Compact Discs: 2 new entries", "  Albums: 5 new entries",
        "Left out, their format names no media: 5 rows",
        "  line 2: REEL - SEVEN (Reel-To-Reel, 7\")",
        "  line 3: REEL - SPEED (Reel-To-Reel, 7\", 3 \u00BE ips)",
        "  line 11: MINI - DISC (Minidisc, Album)", "  line 12: DIGITAL - TAPE (DAT)",
        "  line 13: NOTHING - KNOWN (Album, LP)"}},
      {"Discogs: every disambiguation number leaves the artist, wherever the name stands",
       DiscogsFile({Discogs("\"Kate Bush (2), Peter Gabriel (3)\"", "Games", "CD"),
                    Discogs("Prince (2) And The Revolution", "Purple Rain", "CD"),
                    Discogs("\"Sly (4) & Robbie (12)\"", "Rhythm", "CD"),
                    Discogs("Artist (2) / Other (3)", "Split", "CD"), Discogs("(2)", "Kept", "CD"),
                    Discogs("The (1975)", "Kept", "CD"), Discogs("Mixed (2)x", "Kept", "CD")}),
       Request(),
       {},
       {{"CDDATA.DAT", JoinLines({"KATE BUSH, PETER GABRIEL", "GAMES", "PRINCE AND THE REVOLUTION",
                                  "PURPLE RAIN", "SLY & ROBBIE", "RHYTHM", "ARTIST / OTHER",
                                  "SPLIT", "(2)", "KEPT", "THE", "KEPT", "MIXED (2)X", "KEPT"})}},
       0,
       {"  Compact Discs: 7 new entries"}},
      {"a Discogs wantlist export goes into the Wish List, multi-line notes and the tenth value",
       std::string(kWantlistHeader) +
           "\r\n"
           "CAT 1,Slint,Spiderland,Touch And Go,\"CD, Album\",,1991,1234,,\r\n"
           "CAT 2,Talk Talk (2),Laughing Stock,Verve,\"Vinyl, LP\",,1991,99,"
           "\"first line\r\n\"\"quoted\"\", second line\",\r\n"
           "CAT 3,Moby,Play,Mute,\"File, FLAC\",,1999,5,,\r\n",
       Request(),
       {{"WISHFILE.DAT", "OLD\r\nWISH\r\n"}},
       {{"WISHFILE.DAT", JoinLines({"OLD", "WISH", "SLINT", "SPIDERLAND", "TALK TALK",
                                    "LAUGHING STOCK", "MOBY", "PLAY"})}},
       0,
       {"Imported from collection.csv (a Discogs wantlist export, into the Wish List)",
        "  Wish List: 3 new entries"}},
      {"a Discogs wantlist export with --media",
       std::string(kWantlistHeader) + "\nCAT 1,Slint,Spiderland,Touch And Go,CD,,1991,1234,,\n",
       Request('A'),
       {},
       {{"ALDATA.DAT", JoinLines({"SLINT", "SPIDERLAND"})}},
       0,
       {"Imported from collection.csv (a Discogs wantlist export)", "  Albums: 1 new entry",
        "Every row is taken as Albums (--media album); the Format column is not used"}},
      {"Discogs with LF line ends, --media for every row",
       DiscogsFile({Discogs("Moby", "Play", "\"File, FLAC\""), Discogs("Abba", "Gold", "CD")},
                   "\n"),
       Request('W'),
       {},
       {{"WISHFILE.DAT", JoinLines({"MOBY", "PLAY", "ABBA", "GOLD"})}},
       0,
       {"  Wish List: 2 new entries",
        "Every row is taken as Wish List (--media wish); the Format column is not used"}},
      {"names converted to code page 437, then upper-cased as data entry does",
       "media,artist,title\r\n"
       "cd,Bj\u00F6rk,Debut\r\n"
       "cd,Beyonc\u00E9,\u00C9t\u00E9\r\n"
       "cd,\u00D8ystein Sevåg,Links\r\n"
       "cd,Czes\u0142aw Niemen,Dziwny jest ten \u015Bwiat\r\n"
       "cd,Goran Bregovi\u0107,Stra\u00DFe\r\n"
       "cd,Ed \u2014 Band,\u201CQuoted\u201D \u2018too\u2019\r\n",
       Request(),
       {},
       {{"CDDATA.DAT",
         JoinLines({"BJ\x94RK", "DEBUT", "BEYONC\x82", "\x90T\x82", "OYSTEIN SEV\x86G", "LINKS",
                    "CZESLAW NIEMEN", "DZIWNY JEST TEN SWIAT", "GORAN BREGOVIC",
                    "STRA\xE1"
                    "E",
                    "ED -- BAND", "\"QUOTED\" 'TOO'"})}},
       0,
       {"Texts transliterated to code page 437: 4 rows", "  line 4: OYSTEIN SEV\u00E5G - LINKS",
        "  line 5: CZESLAW NIEMEN - DZIWNY JEST TEN SWIAT",
        "  line 6: GORAN BREGOVIC - STRA\u00DFE", "  line 7: ED -- BAND - \"QUOTED\" 'TOO'"}},
      {"empty texts left out; what code page 437 cannot hold dropped, apart from transliterated",
       "media,artist,title\r\n"
       "cd,,UNTITLED\r\n"
       "album,SLINT,\r\n"
       "cd,\u5742\u672C\u9F8D\u4E00,\u97F3\u697D\u56F3\u9451\r\n"
       "cd,David Bowie,\u2605 (Blackstar)\r\n"
       "cd,\u00D8ystein,\u2605\r\n"
       "cd,\u00D8ystein,Links\r\n"
       "cd,\u263A,  \r\n",
       Request(),
       {},
       {{"CDDATA.DAT", JoinLines({"DAVID BOWIE", " (BLACKSTAR)", "OYSTEIN", "LINKS", ":)", "  "})}},
       0,
       {"  Compact Discs: 3 new entries", "Left out, an empty artist or title: 4 rows",
        "  line 2: \"\" - UNTITLED (no artist)", "  line 3: SLINT - \"\" (no title)",
        "  line 4: \"\" - \"\" (no artist)", "  line 6: OYSTEIN - \"\" (no title)",
        "Texts transliterated to code page 437: 3 rows", "  line 8: :) -   ",
        "Characters dropped, code page 437 cannot hold them: 3 rows",
        "  line 5: DAVID BOWIE -  (BLACKSTAR)"}},
      {"--as-is keeps empty texts: a restore gives back what the files held",
       "media,artist,title\r\ncd,,\r\ncd,a,\r\n",
       Request(std::nullopt, true),
       {},
       {{"CDDATA.DAT", JoinLines({"", "", "a", ""})}},
       0,
       {"  Compact Discs: 2 new entries"}},
      {"duplicates within the file and against the collection, counted per collection",
       "media,artist,title\ncd,abba,gold\ncd,ABBA,GOLD\nalbum,abba,gold\ncd,queen,live\n",
       Request(),
       {{"CDDATA.DAT", "QUEEN\r\nLIVE\r\n"}},
       {{"CDDATA.DAT", JoinLines({"QUEEN", "LIVE", "ABBA", "GOLD"})},
        {"ALDATA.DAT", JoinLines({"ABBA", "GOLD"})}},
       0,
       {"  Compact Discs: 1 new entry", "  Albums: 1 new entry",
        "Repeated in this file, skipped: 1 row", "  line 3: ABBA - GOLD (as line 2)",
        "Already in the collection, skipped: 1 row", "  line 5: QUEEN - LIVE (Compact Discs)"}},
      // The wish list: a wish met by a row new in a collection goes in the same change,
      // compared with case and accents folded; every other byte of the list stays.
      {"rows new in a collection taken off the wish list, accents and case folded",
       "media,artist,title\r\ncd,Bj\u00F6rk,debut\r\nalbum,sigur ros,\u00C1g\u00E6tis\r\n"
       "cd,Queen,Live\r\n",
       Request(),
       {{"WISHFILE.DAT",
         "BJORK\r\nDEBUT\r\nYES\r\nFRAGILE\r\nSIGUR R\xA2S\r\nAG\x91TIS\r\n"
         "BJ\x94RK\r\nD\x82"
         "BUT\r\n\x1A"}},
       {{"CDDATA.DAT", JoinLines({"BJ\x94RK", "DEBUT", "QUEEN", "LIVE"})},
        {"ALDATA.DAT", JoinLines({"SIGUR ROS", "AG\x91TIS"})},
        {"WISHFILE.DAT", "YES\r\nFRAGILE\r\n\x1A"}},
       0,
       {"Taken off the Wish List, now in a collection: 2 rows", "  line 2: BJ\u00F6RK - DEBUT",
        "  line 3: SIGUR ROS - AG\u00E6TIS"}},
      {"--keep-wish leaves the wish; a wish imported into the wish list is no wish met",
       "media,artist,title\r\ncd,Yes,Fragile\r\nwish,Abba,Gold\r\n",
       Request(std::nullopt, false, false, true),
       {{"WISHFILE.DAT", "YES\r\nFRAGILE\r\nABBA\r\nGOLD\r\n"}},
       {{"CDDATA.DAT", JoinLines({"YES", "FRAGILE"})}},
       0,
       {"On the Wish List and now in a collection, kept there (--keep-wish): 1 row",
        "  line 2: YES - FRAGILE", "  line 3: ABBA - GOLD (Wish List)"}},
      {"a row that another collection holds is added, and said to be there too",
       "media,artist,title\r\ncd,abba,gold\r\ntape,ABBA,GOLD\r\n",
       Request(),
       {{"ALDATA.DAT", "ABBA\r\nG\x99LD\r\n"}},
       {{"CDDATA.DAT", JoinLines({"ABBA", "GOLD"})}, {"CTDATA.DAT", JoinLines({"ABBA", "GOLD"})}},
       0,
       {"Also in another collection, added all the same: 2 rows",
        "  line 2: ABBA - GOLD (also in Albums)",
        "  line 3: ABBA - GOLD (also in Compact Discs, Albums)"}},
      {"texts past 30 and 45 characters are cut",
       "media,artist,title\ncd," + kThirtyOne + "," + kFortySix + "\ncd,short,short\n",
       Request(),
       {},
       {{"CDDATA.DAT",
         JoinLines({kThirtyOne.substr(0, 30), kFortySix.substr(0, 45), "SHORT", "SHORT"})}},
       0,
       {"Texts cut to 30 (artist) or 45 (title) characters: 1 row",
        "  line 2: " + kThirtyOne.substr(0, 30) + " - " + kFortySix.substr(0, 45)}},
      {"a collection that becomes full takes what fits",
       "media,artist,title\ncd,a,1\ncd,b,2\ncd,c,3\nalbum,d,4\n",
       Request(),
       {{"CDDATA.DAT", "OLD\r\nONE\r\n"}},
       {{"CDDATA.DAT", JoinLines({"OLD", "ONE", "A", "1", "B", "2"})},
        {"ALDATA.DAT", JoinLines({"D", "4"})}},
       1,
       {"Not imported, the collection is full (3 entries): 1 row",
        "  line 4: C - 3 (Compact Discs)"},
       3},
      {"--dry-run says the same and writes nothing",
       "media,artist,title\ncd,a,1\n",
       Request(std::nullopt, false, true),
       {},
       {},
       0,
       {"Would import from collection.csv", "  Compact Discs: 1 new entry",
        "Dry run: nothing was written."}},
      {"--as-is keeps case, glyphs of control bytes and the file's repeats",
       "media,artist,title\r\ncd,abba \u263A,\u25D9 x\u2302\r\ncd,a,b\r\ncd,a,b\r\n",
       Request(std::nullopt, true),
       {},
       {{"CDDATA.DAT", JoinLines({"abba \x01", "\x0A x\x7F", "a", "b", "a", "b"})}},
       0,
       {"  Compact Discs: 3 new entries"}},
      // Files told apart before parsing.
      {"UTF-16 with a byte-order mark, either byte order, a character of two units",
       Utf16(u"media,artist,title\r\ncd,Bj\u00F6rk,Post\r\ncd,\U0001F600 Emoji,Sm\u00EFle\r\n"),
       Request(),
       {},
       {{"CDDATA.DAT", JoinLines({"BJ\x94RK", "POST", " EMOJI", "SM\x8BLE"})}},
       0,
       {"  Compact Discs: 2 new entries",
        "Characters dropped, code page 437 cannot hold them: 1 row",
        "  line 3:  EMOJI - SM\u00EFLE", "  read as UTF-16 text"}},
      {"UTF-16 big-endian",
       Utf16(u"artist\ttitle\nBj\u00F6rk\tPost\n", true),
       Request('A'),
       {},
       {{"ALDATA.DAT", JoinLines({"BJ\x94RK", "POST"})}},
       0,
       {"  Albums: 1 new entry", "  read as UTF-16 text, values separated by tabs"}},
      {"a header separated by semicolons, as spreadsheets write CSV in many locales",
       "media;artist;title\r\ncd;\"Crosby; Stills\";Deja Vu, Again\r\n",
       Request(),
       {},
       {{"CDDATA.DAT", JoinLines({"CROSBY; STILLS", "DEJA VU, AGAIN"})}},
       0,
       {"  Compact Discs: 1 new entry", "  read as UTF-8 text, values separated by semicolons"}},
      {"a Discogs export separated by tabs",
       "Catalog#\tArtist\tTitle\tLabel\tFormat\tCollectionFolder\n"
       "X1\tNirvana (2)\tNevermind\tDGC\tVinyl, LP\tUncategorized\n",
       Request(),
       {},
       {{"ALDATA.DAT", JoinLines({"NIRVANA", "NEVERMIND"})}},
       0,
       {"Imported from collection.csv (a Discogs collection export)", "  Albums: 1 new entry"}},
      {"a spreadsheet workbook: a zip archive",
       std::string("PK\x03\x04\x14\0\x06\0\x08\0\0\0!\0[Content_Types].xml", 33),
       Request(),
       {},
       {},
       2,
       {"platterwick import: collection.csv: is a zip archive, such as a spreadsheet workbook "
        "(.xlsx, .ods), not a CSV file: save it from the spreadsheet as \"CSV UTF-8 (comma "
        "delimited)\" and import that file"}},
      {"an Excel 97-2003 workbook",
       std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0\0\0", 12),
       Request(),
       {},
       {},
       2,
       {"platterwick import: collection.csv: is an Excel 97-2003 workbook (.xls), not a CSV "
        "file: save it from the spreadsheet as \"CSV UTF-8 (comma delimited)\" and import that "
        "file"}},
      {"a binary file",
       std::string("\x7F"
                   "ELF\x02\x01\x01\0\0\0\n",
                   12),
       Request(),
       {},
       {},
       2,
       {"platterwick import: collection.csv: is a binary file (its first line holds NUL bytes), "
        "not a CSV file: export it as CSV in UTF-8 and import that file"}},
      // Bad files: one line naming the file and line, nothing written.
      {"a NUL byte after the first line",
       std::string("media,artist,title\ncd,a,b\ncd,a\0b,c\n", 33),
       Request(),
       {},
       {},
       2,
       {"platterwick import: collection.csv:3: a NUL byte"}},
      {"a field longer than 1 MiB",
       "media,artist,title\ncd,a,b\ncd,\"" + std::string(1 << 20, 'a') + "\n\",c\n",
       Request(),
       {},
       {},
       2,
       {"platterwick import: collection.csv:3: a field longer than 1 MiB (1048576 bytes)"}},
      {"UTF-16 that is not: a surrogate alone",
       Utf16(u"artist,title\r\na,b\r\n") + std::string("\x00\xD8"
                                                       "a\0",
                                                       4),
       Request('D'),
       {},
       {},
       2,
       {"platterwick import: collection.csv:3: invalid UTF-16"}},
      {"an unbalanced quote, at the line where its field opens",
       "media,artist,title\ncd,a,b\ncd,\"open,b\ncd,c,d\n",
       Request(),
       {},
       {},
       2,
       {"platterwick import: collection.csv:3: unbalanced quote"}},
      {"no Artist column",
       "media,name,title\ncd,a,b\n",
       Request(),
       {},
       {},
       2,
       {"platterwick import: collection.csv:1: no Artist column"}},
      {"no Title column",
       "Catalog#,Artist,Album,Format\r\n",
       Request(),
       {},
       {},
       2,
       {"platterwick import: collection.csv:1: no Title column"}},
      {"invalid UTF-8",
       "media,artist,title\ncd,a,b\ncd,Bj\x94rk,b\n",
       Request(),
       {},
       {},
       2,
       {"platterwick import: collection.csv:3: invalid UTF-8"}},
      {"a media it does not know",
       "media,artist,title\ncd,a,b\nvhs,c,d\n",
       Request(),
       {},
       {},
       2,
       {"platterwick import: collection.csv:3: unknown media \"vhs\": use cd, tape, 8track, album "
        "or wish (or Compact Disc(s), Cassette Tape(s), 8-Track Tape(s), Album(s), Wish List), "
        "in any case"}},
      {"a row that stops before a column in use",
       "media,artist,title\ncd,a,b\ncd,A\n",
       Request(),
       {},
       {},
       2,
       {"platterwick import: collection.csv:3: the row has no title value (2 of the header's 3 "
        "columns)"}},
      {"a Discogs row that stops before its Format",
       DiscogsFile({Discogs("Abba", "Gold", "CD"), "CAT 2,Abba,Arrival,Polar"}),
       Request(),
       {},
       {},
       2,
       {"platterwick import: collection.csv:3: the row has no Format value (4 of the header's 13 "
        "columns)"}},
      {"rows lacking only trailing columns nobody reads; --media needs no media column",
       DiscogsFile({"CAT 1,Abba,Gold,Polar,CD", "CAT 2,Abba,Arrival,Polar,\"Vinyl, LP\",,1976"}),
       Request(),
       {},
       {{"CDDATA.DAT", JoinLines({"ABBA", "GOLD"})},
        {"ALDATA.DAT", JoinLines({"ABBA", "ARRIVAL"})}},
       0,
       {"  Compact Discs: 1 new entry", "  Albums: 1 new entry"}},
      {"no media value needed when --media names the media",
       "artist,title,media\nabba,gold\n",
       Request('D'),
       {},
       {{"CDDATA.DAT", JoinLines({"ABBA", "GOLD"})}},
       0,
       {"  Compact Discs: 1 new entry"}},
      {"no media column and no --media",
       "artist,title\na,b\n",
       Request(),
       {},
       {},
       2,
       {"platterwick import: collection.csv:1: no media column, and no --media to say which "
        "media"}},
      {"as-is, the glyph of 13",
       "media,artist,title\ncd,a,b\ncd,a\u266Ab,c\n",
       Request(std::nullopt, true),
       {},
       {},
       2,
       {"platterwick import: collection.csv:3: \u266A (byte 13) would end a line of the data "
        "file"}},
      {"an empty file",
       "",
       Request(),
       {},
       {},
       2,
       {"platterwick import: collection.csv:1: no header line"}},
  };
  // In the wish list case one row can meet several wishes: Björk's Debut removes both BJORK -
  // DEBUT and BJ\x94RK - D\x82BUT, since both fold to the same text. Three entries go but the
  // summary says 2 rows, because it counts rows of the input. The entry of YES and the closing
  // \x1A byte stay where they were.
  return cases;
}

// The lines of a program's output, which 10 ends.
std::vector<std::string> OutputLines(const std::string& text) {
  // Empty text gives no lines, and a line break at the very end does not add an empty one. The
  // count of lines can then stand for the count of messages.
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    // A last line without its line break is returned as well. The next start then lies past the
    // end of the text, which ends the loop.
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// Every case gets its own temporary drive and is checked in three ways: the exit status, the lines
// said, and the bytes of all data files. SCOPED_TRACE puts the name of the case into each failure,
// which is the way to find it in the table.
TEST(Import, TableOfFiles) {
  for (const ImportCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    testing::TempDrive drive;
    // All data files are made empty first and the case's own content is written over them. In the
    // other order the empty files would wipe out what the case asked for.
    for (const std::string& name : kDataFiles) drive.Write(name, "");
    for (const auto& [name, bytes] : c.before) drive.Write(name, bytes);
    const std::string input = drive.Root() + "/collection.csv";
    testing::WriteHostFile(input, c.input);
    StringOutput out;
    StringOutput err;
    // The limit comes from the case, so a full collection can be tested with a handful of rows.
    // The context points at out and err, which must live until RunImport has returned.
    CommandContext context{host::Settings{.drives = drive.Drives(), .max_entries = c.max_entries},
                           std::nullopt, &out, &err};
    ImportRequest request = c.request;
    // The table is shared and const, so the path of this run's drive goes into a copy of the
    // request.
    request.file = input;
    const int status = RunImport(request, context);
    // Messages name the file as it was given.
    std::string said = err.text;
    // The path differs from run to run, so it is cut down to the bare name before comparing. The
    // loop ends because each replacement removes one occurrence of the full path, and the shorter
    // name cannot contain that path again.
    for (size_t at; (at = said.find(input)) != std::string::npos;)
      said.replace(at, input.size(), "collection.csv");
    EXPECT_EQ(status, c.status) << said;
    const std::vector<std::string> lines = OutputLines(said);
    // Looking for whole lines keeps "1 new entry" from being found inside "11 new entry" or in a
    // line for another collection. The message prints the whole output, since a missing line is
    // often there in slightly different words.
    for (const std::string& line : c.said)
      EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end())
          << "no line \"" << line << "\" in:\n"
          << said;
    // A refused file must give its one error and nothing else, no summary begun before the bad
    // line was met.
    if (c.status == 2) {
      EXPECT_EQ(lines.size(), 1u) << said;
    }
    // Every data file is read back, not just those expected to change, so a row that landed in the
    // wrong collection is found too. The content in after has precedence over that in before.
    for (const std::string& name : kDataFiles) {
      std::string expected = c.before.contains(name) ? c.before.at(name) : "";
      if (c.after.contains(name)) expected = c.after.at(name);
      EXPECT_EQ(drive.Read(name), expected) << name;
    }
    // The summary goes to the error output. Standard output is kept free for a report sent there
    // with "-".
    EXPECT_EQ(out.text, "");
  }
}

// The summary names the first ten rows of a kind and counts the rest; --report lists every
// row with its outcome, also the ones the summary does not name.
TEST(Import, SummaryNamesTenRowsAndTheReportEveryRow) {
  testing::TempDrive drive;
  for (const std::string& name : kDataFiles) drive.Write(name, "");
  drive.Write("CDDATA.DAT", "QUEEN\r\nLIVE\r\n");
  std::string csv = "media,artist,title\r\n";
  for (int i = 1; i <= 12; ++i) csv += "cd,a" + std::to_string(i) + ",t\r\n";
  csv += "cd,queen,live\r\ncd,A1,T\r\nalbum,Bj\u00F8rk,\"Post, Live\"\r\ncd,,x\r\n";
  const std::string input = drive.Root() + "/collection.csv";
  const std::string report = drive.Root() + "/report.csv";
  testing::WriteHostFile(input, csv);
  StringOutput out;
  StringOutput err;
  const CommandContext context{host::Settings{.drives = drive.Drives()}, std::nullopt, &out, &err};
  // The report is the fifth field, after the media, as-is and dry-run. With dry-run false the
  // import really changes the files, which is why the later runs have to empty CDDATA.DAT again.
  ImportRequest request{input, std::nullopt, false, false, report};
  EXPECT_EQ(RunImport(request, context), 0) << err.text;
  std::string named = "New entries: 13 rows\n";
  for (int i = 1; i <= 10; ++i)
    named +=
        "  line " + std::to_string(i + 1) + ": A" + std::to_string(i) + " - T (Compact Discs)\n";
  named += "  and 3 more\n";
  // The block is sought as one piece, so the order of its lines is checked too, and that the count
  // follows straight after the tenth row.
  EXPECT_NE(err.text.find(named), std::string::npos) << err.text;
  std::string rows = "line,media,artist,title,outcome,detail\r\n";
  for (int i = 1; i <= 12; ++i)
    rows += std::to_string(i + 1) + ",cd,A" + std::to_string(i) + ",T,new,Compact Discs\r\n";
  // The outcomes are in the order of the file, not grouped as in the summary. Texts appear as they
  // are stored, upper-cased and converted, and are quoted only where CSV needs it: "POST, LIVE"
  // has a comma, BJORK has none. A row that is new and also transliterated says both in its detail
  // column.
  rows +=
      "14,cd,QUEEN,LIVE,already in the collection,Compact Discs\r\n"
      "15,cd,A1,T,repeated in the file,as line 2\r\n"
      "16,album,BJORK,\"POST, LIVE\",new,transliterated; Albums\r\n"
      "17,cd,,X,left out,no artist\r\n";
  EXPECT_EQ(testing::ReadHostFile(report), rows);
  EXPECT_EQ(out.text, "");
  // "-" writes it to standard output; a data file of the catalogue is refused, and then
  // nothing is imported.
  drive.Write("CDDATA.DAT", "");
  request.report = "-";
  EXPECT_EQ(RunImport(request, context), 0);
  // The first 40 bytes are exactly the header line, 38 characters and its CR LF. The rows after it
  // would differ from the first run, because the album is already in its collection now, while
  // QUEEN - LIVE is no longer in the emptied CDDATA.DAT.
  EXPECT_EQ(out.text.substr(0, 40), rows.substr(0, 40));
  drive.Write("CDDATA.DAT", "");
  // CDDATA.DAT has just been emptied, so any row imported in spite of the refusal would show
  // there. The error text is cleared as well, so that the count below sees the lines of this run
  // alone.
  request.report = drive.Data("ALDATA.DAT");
  err.text.clear();
  EXPECT_EQ(RunImport(request, context), 2) << err.text;
  EXPECT_EQ(drive.Read("CDDATA.DAT"), "");
  EXPECT_EQ(std::count(err.text.begin(), err.text.end(), '\n'), 1) << err.text;
}

// An import stopped (SIGKILL) the nth time it reaches a step of its change, then a clean
// run of the next writer: each entry is in exactly one place (all of the import or none of
// it, the wish it meets on the wish list or in the collection) and no temporary file is
// left.
TEST(Import, StoppedAtAnyStepTheWishIsInExactlyOnePlace) {
  // The import changes three files in one go: ABBA - GOLD is added to the CDs and leaves the wish
  // list, and PRINCE - 1999 goes into the tapes. A half-done change would show as the wish being
  // in both places or in neither, or as a tape without its CD.
  const std::string old_cd = "QUEEN\r\nLIVE\r\n";
  const std::string old_wish = "YES\r\nFRAGILE\r\nABBA\r\nGOLD\r\n";
  const std::string new_cd = old_cd + "ABBA\r\nGOLD\r\n";
  const std::string new_tape = "PRINCE\r\n1999\r\n";
  const std::string new_wish = "YES\r\nFRAGILE\r\n";
  int killed = 0;
  for (host::SaveStep step : testing::kRewriteSteps) {
    // With several files in one change a step can be reached more than once, so each is tried at
    // its first, second and third time. If it is not reached that often, the import runs to its
    // end and has to succeed.
    for (int nth = 1; nth <= 3; ++nth) {
      SCOPED_TRACE("step " + std::to_string(static_cast<int>(step)) + ", time " +
                   std::to_string(nth));
      testing::TempDrive drive;
      for (const std::string& name : kDataFiles) drive.Write(name, "");
      drive.Write("CDDATA.DAT", old_cd);
      drive.Write("WISHFILE.DAT", old_wish);
      const std::string input = drive.Root() + "/collection.csv";
      testing::WriteHostFile(input, "media,artist,title\ncd,abba,gold\ntape,prince,1999\n");
      StringOutput out;
      StringOutput err;
      const CommandContext context{host::Settings{.drives = drive.Drives()}, std::nullopt, &out,
                                   &err};
      // The import runs in a child process, so the kill does not end the test itself. What it
      // writes to out and err stays in the child's memory; the error text shown further down is
      // that of the clean run only.
      const testing::ChildEnd end = testing::KilledAt(step, nth, [&] {
        return RunImport({input, std::nullopt, false, false, {}}, context);
      });
      const bool stopped = end.killed;
      killed += stopped;
      if (!stopped) {
        EXPECT_TRUE(end.succeeded);
      }
      // The clean run: an import of nothing takes the lock as every writer does.
      testing::WriteHostFile(input, "media,artist,title\n");
      // The input now holds only its header, so this run has no entries of its own to add.
      // Whatever it changes is the settling of the import that was stopped, and the same request
      // with the old rows would hide that.
      EXPECT_EQ(RunImport({input, std::nullopt, false, false, {}}, context), 0) << err.text;
      // The CD file decides which outcome to expect, and the other two must agree with it. A CD
      // file that is neither old nor new counts as not new here and then fails the comparison with
      // the old content.
      const bool all_new = drive.Read("CDDATA.DAT") == new_cd;
      EXPECT_EQ(drive.Read("CDDATA.DAT"), all_new ? new_cd : old_cd);
      EXPECT_EQ(drive.Read("CTDATA.DAT"), all_new ? new_tape : "");
      EXPECT_EQ(drive.Read("WISHFILE.DAT"), all_new ? new_wish : old_wish);
      // Both checks come after the clean run, because a killed process has no chance to remove its
      // own files. The record of the change must be gone too, or a later writer would find it and
      // act on it.
      EXPECT_TRUE(host::FindLeftovers(drive.Root() + "/PWK").empty());
      EXPECT_FALSE(std::filesystem::exists(drive.Data(".pwk-change")));
    }
  }
  // Without this the test would pass even if no kill ever took place, for every round would then
  // end in a complete import.
  EXPECT_GT(killed, 0);
}

// A disk that fails mid-write: every collection stays whole as it was, also one written
// before the failing one, and the one line names the file that failed.
TEST(Import, AFailedWriteLeavesEveryFileAsItWas) {
  // The allowance counts bytes over the whole change, not per file. The new CDDATA.DAT is 16
  // bytes: the old 10, then A and 1 with their line ends. With 4 allowed it fails inside that
  // file. With 20 it is complete, and 4 bytes are left for the 6 of CTDATA.DAT, which then fails.
  struct Case {
    const char* name;
    long bytes_allowed;
    std::string failing;
  } cases[] = {
      {"in the only collection's file", 4, "CDDATA.DAT"},
      // CDDATA.DAT's 16 bytes reach the disk, CTDATA.DAT's do not.
      {"in the second collection's file", 20, "CTDATA.DAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDrive drive;
    for (const std::string& name : kDataFiles) drive.Write(name, "");
    drive.Write("CDDATA.DAT", "OLD\r\nONE\r\n");
    const std::string input = drive.Root() + "/collection.csv";
    // Written before the fault is set, so these bytes neither fail nor use up any of the
    // allowance.
    testing::WriteHostFile(input, "media,artist,title\ncd,a,1\ntape,b,2\n");
    StringOutput out;
    StringOutput err;
    const CommandContext context{host::Settings{.drives = drive.Drives()}, std::nullopt, &out,
                                 &err};
    // The fault holds for the writes made inside the lambda and reports a full disk. The reads
    // below it are made after the call has returned.
    const int status = testing::WithWriteFault({c.bytes_allowed, ENOSPC}, [&] {
      return RunImport({input, std::nullopt, false, false, {}}, context);
    });
    // A status of its own for files that could not be written, apart from the 2 for input that was
    // refused.
    EXPECT_EQ(status, 3);
    // In the second case the new content of this file had already been written in full, and the
    // old must still be what a reader finds. No file may take its new content until every one has
    // been written.
    EXPECT_EQ(drive.Read("CDDATA.DAT"), "OLD\r\nONE\r\n");
    EXPECT_EQ(drive.Read("CTDATA.DAT"), "");
    EXPECT_EQ(std::count(err.text.begin(), err.text.end(), '\n'), 1) << err.text;
    // The whole path is looked for, so the message has to name the file that failed and not merely
    // the first one of the change.
    EXPECT_NE(err.text.find(drive.Data(c.failing)), std::string::npos) << err.text;
    EXPECT_NE(err.text.find("(run-time error 101)"), std::string::npos) << err.text;
    // Here the import was not killed, so it has to clear away its temporary files itself. No
    // second writer runs first, unlike in the test with the kills.
    EXPECT_TRUE(host::FindLeftovers(drive.Root() + "/PWK").empty());
  }
}

}  // namespace
}  // namespace pwk::exchange
