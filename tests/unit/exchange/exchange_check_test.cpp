// check's reading in pieces, and what it says of the data files themselves: their kind,
// who may write them, their other names and their owners.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "exchange/data_check.hpp"
#include "exchange/subcommands.hpp"
#include "tests/support/command_run.hpp"
#include "tests/support/headless.hpp"

namespace pwk::exchange {
namespace {

using testing::kDataFiles;
using testing::kOwnerConfig;

FileReport CheckInPieces(std::string_view bytes, size_t piece, int max_entries = 100000) {
  CollectionCheck check(max_entries);
  while (!bytes.empty()) {
    const size_t n = std::min({bytes.size(), check.Room(), piece});
    std::memcpy(check.Space(), bytes.data(), n);
    check.Filled(n);
    bytes.remove_prefix(n);
  }
  return check.Finish();
}

// Entries of 15 bytes, "ARTIST\r\nTITLE\r\n": line n begins at 15 * (n / 2) + 8 * (n % 2).
std::string Entries(size_t count) {
  std::string bytes;
  for (size_t i = 0; i < count; ++i) bytes += "ARTIST\r\nTITLE\r\n";
  return bytes;
}

// A fault placed anywhere, and above all about where one buffer of the reading ends and
// the next begins (256 KiB and the block left over), found on its line however the bytes
// arrive.
TEST(CollectionCheck, FindsEachFaultWhereverThePiecesEnd) {
  constexpr size_t kEntries = 40000;  // 600,000 bytes: more than two buffers
  const size_t boundary = size_t{256} << 10;
  struct Fault {
    const char* what;
    // Changes the bytes at the line end (the 13) at or after offset; the finding expected
    // for the line it ends (line numbers from 1).
    void (*apply)(std::string& bytes, size_t cr);
    std::string (*finding)(size_t line);
  };
  const Fault faults[] = {
      {"a 13 alone", [](std::string& b, size_t cr) { b[cr + 1] = 'Z'; },
       [](size_t line) {
         return "line " + std::to_string(line) + ": ended by CR alone, without LF";
       }},
      {"a long line", [](std::string& b, size_t cr) { b.insert(cr, std::string(46, 'L')); },
       [](size_t line) {
         return "line " + std::to_string(line) +
                ": longer than the screens keep (30 characters for an artist, 45 for a title); "
                "the catalogue cuts them";
       }},
  };
  const size_t offsets[] = {
      0,        17,           boundary - 66, boundary - 64, boundary - 2, boundary - 1,
      boundary, boundary + 1, boundary + 63, boundary + 64, 2 * boundary};
  const size_t pieces[] = {1, 7, 64, 4096, 1 << 20};
  for (const Fault& fault : faults) {
    for (size_t offset : offsets) {
      std::string bytes = Entries(kEntries);
      const size_t cr = bytes.find('\r', offset);
      const size_t line = 1 + std::count(bytes.begin(), bytes.begin() + cr, '\r');
      fault.apply(bytes, cr);
      for (size_t piece : pieces) {
        const FileReport report = CheckInPieces(bytes, piece);
        EXPECT_EQ(report.summary, "40000 entries");
        EXPECT_EQ(report.findings, std::vector<std::string>{fault.finding(line)})
            << fault.what << " at " << offset << ", pieces of " << piece;
      }
    }
  }
  // A 26 past the first buffer, between entries: what is after it is counted, not read.
  std::string bytes = Entries(kEntries);
  const size_t mark = (boundary / 15 + 3) * 15;
  bytes.insert(mark,
               "\x1a"
               "ABC\r\r\r");
  for (size_t piece : pieces)
    EXPECT_EQ(CheckInPieces(bytes, piece).findings,
              std::vector<std::string>{std::to_string(bytes.size() - mark - 1) +
                                       " bytes after a 26 (the end of the data) on line " +
                                       std::to_string(2 * (boundary / 15 + 3) + 1) +
                                       ": the catalogue never reads them"})
        << piece;
}

// A file is read in place a stretch of 4 MiB at a time: a fault about where one stretch
// ends, or a 26 there, is found as the reading in pieces finds it.
TEST(CollectionCheck, AFileReadInPlaceSaysWhatThePiecesSay) {
  const size_t stretch = size_t{4} << 20;
  const testing::TempDrive drive;
  const std::string path = drive.Data("CDDATA.DAT");
  const std::string sound = Entries(2 * stretch / 15 + 100);
  const struct {
    const char* what;
    void (*apply)(std::string& bytes, size_t cr);
  } faults[] = {
      {"a 13 alone", [](std::string& b, size_t cr) { b[cr + 1] = 'Z'; }},
      {"a long line", [](std::string& b, size_t cr) { b.insert(cr, std::string(46, 'L')); }},
      {"an empty line", [](std::string& b, size_t cr) { b.insert(cr + 2, "\r\n"); }},
      {"a 26", [](std::string& b, size_t cr) { b.insert(cr + 2, "\x1a\r"); }},
  };
  for (const auto& fault : faults)
    for (size_t offset : {stretch - 66, stretch - 2, stretch - 1, stretch, 2 * stretch - 1}) {
      std::string bytes = sound;
      fault.apply(bytes, bytes.find('\r', offset));
      testing::WriteHostFile(path, bytes);
      const FileReport in_place = CheckCollectionFile(path, 1000000);
      const FileReport in_pieces = CheckInPieces(bytes, 1 << 20, 1000000);
      EXPECT_EQ(in_place.summary, in_pieces.summary) << fault.what << " at " << offset;
      EXPECT_EQ(in_place.findings, in_pieces.findings) << fault.what << " at " << offset;
      EXPECT_FALSE(in_place.findings.empty()) << fault.what << " at " << offset;
    }
}

TEST(CollectionCheck, EmptyArtistsAndTitlesAndLongListsOfLines) {
  const struct {
    std::string bytes;
    std::vector<std::string> findings;
  } cases[] = {
      {"\r\nGOLD\r\nABBA\r\n\r\n",
       {"line 1: an entry with an empty artist",
        "line 4: an entry with an empty title: the edit screen cannot reach it"}},
      {"\r\n\r\n",
       {"line 1: an entry with an empty artist",
        "line 2: an entry with an empty title: the edit screen cannot reach it"}},
      // A missing title line is said as such, not again as an empty title.
      {"ABBA\r\n", {"line 1: an artist line without its title line"}},
      {Entries(1) +
           [] {
             std::string empty;
             for (int i = 0; i < 25; ++i) empty += "\r\n\r\n";
             return empty;
           }(),
       {"lines 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31, 33, 35, 37, 39, 41 and 5 "
        "more: an entry with an empty artist",
        "lines 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32, 34, 36, 38, 40, 42 and 5 "
        "more: an entry with an empty title: the edit screen cannot reach it"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CheckCollection(c.bytes, 500).findings, c.findings);
    EXPECT_EQ(CheckInPieces(c.bytes, 1).findings, c.findings);
  }
}

using FileStateTest = testing::EmptyDataRun;

// The kinds of file, and what a rewrite by a user who is not root cannot keep (that user
// given, as the process runs as root).
TEST_F(FileStateTest, EachKindOwnerAndLink) {
  const std::string path = drive.Data("CDDATA.DAT");
  const UserIds root{0, {0}};
  struct stat info;
  ASSERT_EQ(::stat(drive.Root().c_str(), &info), 0);
  const UserIds other{info.st_uid + 1000, {static_cast<gid_t>(info.st_gid + 1000)}};
  const UserIds owner_only{info.st_uid + 1000, {info.st_gid}};
  // A user who is not root, owning the file, with its group as a second one.
  const UserIds own{4321, {5, 4322}};
  const passwd* user_entry = ::getpwuid(info.st_uid);
  const group* group_entry = ::getgrgid(info.st_gid);
  const std::string owner =
      "owned by " + (user_entry ? std::string(user_entry->pw_name) : std::to_string(info.st_uid));
  const std::string group =
      group_entry ? std::string(group_entry->gr_name) : std::to_string(info.st_gid);
  const auto write = [](const std::string& p) { testing::WriteHostFile(p, "A\r\nB\r\n"); };
  const std::string not_read =
      "not read: the catalogue can neither read its entries nor save them there";
  const struct {
    const char* what;
    void (*make)(const std::string& path);
    UserIds user;
    std::string summary;  // empty for a regular file
    std::vector<std::string> findings;
  } cases[] = {
      {"a file", write, root, "", {}},
      {"a FIFO",
       [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
       root,
       "a FIFO (named pipe), not a regular file",
       {not_read}},
      {"a directory",
       [](const std::string& p) { std::filesystem::create_directory(p); },
       root,
       "a directory, not a regular file",
       {not_read}},
      {"a device",
       [](const std::string& p) { std::filesystem::create_symlink("/dev/null", p); },
       root,
       "a character device, not a regular file",
       {not_read}},
      {"a socket",
       [](const std::string& p) {
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         p.copy(address.sun_path, sizeof address.sun_path - 1);
         ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
         ::close(fd);
       },
       root,
       "a socket, not a regular file",
       {not_read}},
      {"a file of two more names",
       [](const std::string& p) {
         testing::WriteHostFile(p, "A\r\nB\r\n");
         std::filesystem::create_hard_link(p, p + ".1");
         std::filesystem::create_hard_link(p, p + ".2");
       },
       root,
       "",
       {"it has 2 other names (hard links): a save will separate it from its other names"}},
      {"another user's file of another group",
       write,
       other,
       "",
       {owner + ", not this user: a save by this user makes it this user's",
        "its group " + group + " is not one of this user's: a save by this user cannot keep it"}},
      {"another user's file of this user's group",
       write,
       owner_only,
       "",
       {owner + ", not this user: a save by this user makes it this user's"}},
      {"this user's file of a group of this user's",
       [](const std::string& p) {
         testing::WriteHostFile(p, "A\r\nB\r\n");
         ASSERT_EQ(::chown(p.c_str(), 4321, 4322), 0);
       },
       own,
       "",
       {}},
  };
  for (const auto& c : cases) {
    for (const char* suffix : {"", ".1", ".2"}) std::filesystem::remove_all(path + suffix);
    c.make(path);
    const FileState state = CheckFileState(path, c.user);
    EXPECT_EQ(state.regular, c.summary.empty()) << c.what;
    EXPECT_EQ(state.summary, c.summary) << c.what;
    EXPECT_EQ(state.findings, c.findings) << c.what;
  }
}

// A FIFO and a directory in place of a collection are findings, never read: the check
// neither waits on the FIFO nor stops at the directory.
TEST_F(FileStateTest, CheckSaysWhatIsNoFileAndReadsTheRest) {
  std::filesystem::remove(drive.Data("CDDATA.DAT"));
  ASSERT_EQ(::mkfifo(drive.Data("CDDATA.DAT").c_str(), 0644), 0);
  std::filesystem::remove(drive.Data("CONFIG.DAT"));
  std::filesystem::create_directory(drive.Data("CONFIG.DAT"));
  drive.Write("ALDATA.DAT", "YES\r\nFRAGILE\r\n");
  EXPECT_EQ(RunCheck(Context()), 1) << err.text;
  EXPECT_EQ(out.text, "Checking \\PWK of drive C (" + drive.Root() +
                          "/PWK)\n"
                          "CDDATA.DAT: a FIFO (named pipe), not a regular file\n"
                          "  not read: the catalogue can neither read its entries nor save them "
                          "there\n"
                          "CTDATA.DAT: 0 entries\n"
                          "ETDATA.DAT: 0 entries\n"
                          "ALDATA.DAT: 1 entry\n"
                          "WISHFILE.DAT: 0 entries\n"
                          "CONFIG.DAT: a directory, not a regular file\n"
                          "  not read: the catalogue can neither read its entries nor save them "
                          "there\n"
                          "2 findings.\n");
  EXPECT_EQ(err.text, "");
}

// A read-only disk, mounted for real: root is refused there too.
TEST(CheckReadOnly, TheFolderAndEachFileThatCannotBeWritten) {
  testing::ScratchMount mount;
  if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
  std::filesystem::create_directory(mount.Path() + "/PWK");
  for (const std::string& name : kDataFiles)
    testing::WriteHostFile(mount.Path() + "/PWK/" + name, "");
  testing::WriteHostFile(mount.Path() + "/PWK/CONFIG.DAT", kOwnerConfig);
  ASSERT_TRUE(mount.MakeReadOnly()) << mount.Why();
  host::DriveMap drives;
  drives.SetRoot('C', mount.Path());
  StringOutput out;
  StringOutput err;
  FixedClock clock{testing::kTestDay};
  EXPECT_EQ(RunCheck({host::Settings{.drives = drives}, std::nullopt, &out, &err, &clock}), 1)
      << err.text;
  const std::string file =
      "  this user cannot write it (Read-only file system): a save to it fails\n";
  EXPECT_EQ(out.text, "Checking \\PWK of drive C (" + mount.Path() +
                          "/PWK)\n"
                          "\\PWK: this user cannot make files in it (Read-only file system): no "
                          "save can replace a data file\n"
                          "CDDATA.DAT: 0 entries\n" +
                          file + "CTDATA.DAT: 0 entries\n" + file + "ETDATA.DAT: 0 entries\n" +
                          file + "ALDATA.DAT: 0 entries\n" + file + "WISHFILE.DAT: 0 entries\n" +
                          file + "CONFIG.DAT: set up\n" + file + "7 findings.\n");
}

}  // namespace
}  // namespace pwk::exchange
