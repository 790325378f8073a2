// Host files: the text reading rules, the run-time error numbers and the writers that
// must never leave a file half written.
#include "host/host_files.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "base/program_stop.hpp"
#include "host/data_lock.hpp"
#include "tests/support/headless.hpp"

namespace pwk {
namespace {

using testing::HeadlessConsole;
using testing::ReadHostFile;
using testing::ScratchMount;
using testing::StopOf;
using testing::TempDrive;
using testing::WriteHostFile;

// Checks host file reading, writing and directory making against exact bytes and run-time error
// numbers. A typical test puts a file on a temporary drive, runs one operation and reads back what
// is left. An operation that fails ends in a program stop, which StopOf hands back so that the
// test can compare its exit code, message and detail. Disk errors come about in two ways: a write
// fault that lets a given amount through, and a small scratch mount that is really full or
// read-only. After a failed append or replace the old file must still be there byte for byte.
class HostFiles : public ::testing::Test {
 protected:
  HeadlessConsole console;
  TempDrive drive;
};

// Reads a fixed number of lines without asking for the end of the data, so reads past the end show
// up in the result as empty strings.
std::vector<std::string> ReadLines(const std::string& path, size_t max, int count) {
  host::TextReader reader(path);
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) lines.push_back(reader.ReadLine(max));
  return lines;
}

TEST_F(HostFiles, ReadingRules) {
  // The last case puts CR at offset 65535 and LF at 65536, on the two sides of a 64 KiB boundary.
  // Its limit of 70000 keeps the line whole, so a forgotten CR would show as an LF in front of Y.
  struct Case {
    const char* what;
    std::string bytes;
    // The longest line handed back. With 4, ABCDEFGHIJ comes back as ABCD and the next read gives
    // K, because the cut rest is skipped up to its line end.
    size_t max;
    // The length of this list is also the number of reads, so a trailing empty string asks for one
    // read beyond the data.
    std::vector<std::string> lines;
  } cases[] = {
      {"CR LF", "AB\r\nCD\r\n", 255, {"AB", "CD", "", ""}},
      {"CR alone ends a line", "AB\rCD", 255, {"AB", "CD", ""}},
      {"LF alone is a character", "AB\nCD\r\nE", 255, {"AB\nCD", "E", ""}},
      {"only the first LF after CR is skipped", "A\r\n\nB\r\n", 255, {"A", "\nB", ""}},
      {"CR CR LF", "A\r\r\nB", 255, {"A", "", "B"}},
      {"26 ends the data",
       "AB\x1a"
       "CD\r\nEF\r\n",
       255,
       {"AB", "", ""}},
      {"26 at the start of a line", "AB\r\n\x1a\r\nCD", 255, {"AB", "", ""}},
      {"long line cut, rest skipped", "ABCDEFGHIJ\r\nK\r\n", 4, {"ABCD", "K", ""}},
      {"long line without end", "ABCDEFGHIJ", 4, {"ABCD", ""}},
      {"empty file", "", 255, {"", "", ""}},
      {"empty lines", "\r\n\r\nX", 255, {"", "", "X"}},
      {"high bytes pass", "\xeb\r\n\xc9\xcd", 255, {"\xeb", "\xc9\xcd"}},
      {"NUL is a character", std::string("A\0B\r\n", 5), 255, {std::string("A\0B", 3), ""}},
      {"long line over the chunk", std::string(65540, 'x') + "\r\nY", 3, {"xxx", "Y", ""}},
      {"CR LF split over the chunk",
       std::string(65535, 'x') + "\r\nY",
       70000,
       {std::string(65535, 'x'), "Y", ""}},
  };
  for (const Case& c : cases) {
    drive.Write("T.DAT", c.bytes);
    EXPECT_EQ(ReadLines(drive.Data("T.DAT"), c.max, static_cast<int>(c.lines.size())), c.lines)
        << c.what;
  }
}

TEST_F(HostFiles, EndOfDataIsThePhysicalEndOrA26) {
  struct Case {
    std::string bytes;
    // For A, CR, LF, B the values are false, false, true: the end is seen once B has been read. A
    // final CR LF opens no further line, and a 26 ends the data even with bytes behind it.
    std::vector<bool> at_end;  // before each read of a line
  } cases[] = {
      {"", {true, true}},
      {"A\r\n", {false, true, true}},
      {"A\r\nB", {false, false, true}},
      {"A\r\n\x1a"
       "B\r\n",
       {false, true, true}},
      {"\x1a", {true, true}},
  };
  for (const Case& c : cases) {
    drive.Write("T.DAT", c.bytes);
    host::TextReader reader(drive.Data("T.DAT"));
    // The read follows the check even when the end was reported, so a second true means that
    // reading past the end does not undo it.
    for (size_t i = 0; i < c.at_end.size(); ++i) {
      EXPECT_EQ(reader.AtEnd(), c.at_end[i]) << ::testing::PrintToString(c.bytes) << " read " << i;
      reader.ReadLine(255);
    }
  }
}

TEST_F(HostFiles, OpeningAMissingFileOrDirectoryStops) {
  // Puts the cursor at a known place, column 1 of row 5, because the message is looked for there
  // below.
  console.console.MoveTo(1, 5);
  ProgramStop stop =
      StopOf(console.console, [&] { host::TextReader reader(drive.Data("MISSING.DAT")); });
  // 2 means that the directory exists but the file does not; 3, further down, means that the
  // directory itself is missing.
  EXPECT_EQ(stop.exit_code, 2);
  // The location depends on the call site, so the pattern fixes its form and not its digits.
  EXPECT_TRUE(std::regex_match(stop.message,
                               std::regex(R"(Runtime error 002 at [0-9A-F]{4}:[0-9A-F]{4}\.)")))
      << stop.message;
  EXPECT_EQ(console.Text(1, 5, static_cast<int>(stop.message.size())), stop.message);
  EXPECT_EQ(console.console.CursorRow(), 6);  // a line end follows the message

  EXPECT_EQ(StopOf(console.console, [&] { host::TextReader r(drive.Root() + "/NOPE/CONFIG.DAT"); })
                .exit_code,
            3);
  // RequireFile has to tell the two cases apart with the same numbers as opening a reader.
  EXPECT_EQ(
      StopOf(console.console, [&] { host::RequireFile(drive.Data("MISSING.DAT")); }).exit_code, 2);
  EXPECT_EQ(
      StopOf(console.console, [&] { host::RequireFile(drive.Root() + "/NOPE/X.DAT"); }).exit_code,
      3);
  EXPECT_EQ(StopOf(console.console, [] { host::TextReader r(""); }).exit_code,
            152);  // a drive without a root
}

// The number depends on three things: the host error, the kind of access and whether the path's
// directory exists. ENOENT on a read is 2 for present and 3 for absent, while for making a
// directory it is 3 even with the parent there. EIO splits into 160 for writing and 161 for
// reading, and EEXIST is 5 for a directory but 162 for a write. Zero stays zero.
TEST_F(HostFiles, ErrorNumbersOfHostErrors) {
  const std::string present = drive.Data("X.DAT");          // its directory exists
  const std::string absent = drive.Root() + "/NOPE/X.DAT";  // its directory does not
  using host::Access;
  struct Case {
    int error;
    Access access;
    // A reference, so the two strings above must outlive the table.
    const std::string& path;
    int number;
  } cases[] = {
      {ENOENT, Access::kRead, present, 2},          {ENOENT, Access::kWrite, present, 2},
      {ENOENT, Access::kRead, absent, 3},           {ENOTDIR, Access::kRead, present, 3},
      {ENOENT, Access::kMakeDirectory, present, 3}, {EACCES, Access::kWrite, present, 5},
      {EPERM, Access::kWrite, present, 5},          {EROFS, Access::kWrite, present, 5},
      {EISDIR, Access::kRead, present, 5},          {EEXIST, Access::kMakeDirectory, present, 5},
      {ENOSPC, Access::kWrite, present, 101},       {EDQUOT, Access::kWrite, present, 101},
      {EIO, Access::kWrite, present, 160},          {EIO, Access::kRead, present, 161},
      {ENXIO, Access::kWrite, present, 160},        {ENODEV, Access::kWrite, present, 160},
      {EPIPE, Access::kWrite, present, 160},        {EINVAL, Access::kWrite, present, 162},
      {EMFILE, Access::kRead, present, 162},        {EFBIG, Access::kWrite, present, 162},
      {EEXIST, Access::kWrite, present, 162},       {0, Access::kWrite, present, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(host::ErrorNumber(c.error, c.access, c.path), c.number)
        << "errno " << c.error << " on " << c.path;
}

TEST(RuntimeError, MessageHasThreeDigitsAndAFixedLocation) {
  // Taken once and passed to several calls below, so that they share one location and differ in
  // the number alone.
  auto where = std::source_location::current();
  const std::string message = RuntimeErrorMessage(101, where);
  EXPECT_TRUE(
      std::regex_match(message, std::regex(R"(Runtime error 101 at [0-9A-F]{4}:[0-9A-F]{4}\.)")))
      << message;
  EXPECT_EQ(RuntimeErrorMessage(101, where), message);
  // The first 17 characters are the 14 of the words with their spaces and the three digits, 5
  // being padded to 005.
  EXPECT_EQ(RuntimeErrorMessage(5, where).substr(0, 17), "Runtime error 005");
  // Position 18 is just behind the number and its space, so what is compared is the location. The
  // number is 5 on both sides, and current() here names another line than where does.
  EXPECT_NE(RuntimeErrorMessage(5, std::source_location::current()).substr(18),
            RuntimeErrorMessage(5, where).substr(18))
      << "two call sites share a location";
}

TEST(RuntimeError, IoCheckPassesZeroAndStopsOnAnError) {
  HeadlessConsole h;
  // A colour and a position set beforehand show that the message is written at the cursor in the
  // current colour.
  h.console.SetForeground(kYellow);
  h.console.MoveTo(10, 3);
  IoCheck(0, "not shown");
  // The column has not moved, so a zero result printed nothing.
  EXPECT_EQ(h.console.CursorColumn(), 10);
  ProgramStop stop = StopOf(h.console, [] { IoCheck(160, "cannot print to LPT1: gone"); });
  EXPECT_EQ(stop.exit_code, 160);
  // The detail passed to IoCheck is not part of the message; the 18 characters end with the space
  // before the location.
  EXPECT_EQ(h.Text(10, 3, 18), "Runtime error 160 ");
  EXPECT_EQ(h.At(10, 3).attr.fg, kYellow);
}

TEST_F(HostFiles, AppendWritesAtTheEnd) {
  drive.Write("A.DAT", "AB\r\n");
  host::AppendToFile(drive.Data("A.DAT"), "CD\r\n");
  EXPECT_EQ(drive.Read("A.DAT"), "AB\r\nCD\r\n");
}

TEST_F(HostFiles, AppendCutsAtA26AmongTheLast128Bytes) {
  // 201 bytes with the 26 in front, which puts it outside the last 128 bytes.
  const std::string early = "\x1a" + std::string(200, 'x');
  // The last case is the boundary: one 26 and 127 y make exactly 128 bytes, so that 26 is still
  // found and Q alone survives in front of the new line. In the second case the cut is at the
  // first 26 of the tail, not at the later one.
  struct Case {
    const char* what;
    std::string before, after;
  } cases[] = {
      {"end mark last", "AB\r\n\x1a", "AB\r\nCD\r\n"},
      {"first 26 of the tail, rest dropped",
       "AB\r\n\x1a"
       "junk\x1a"
       "more",
       "AB\r\nCD\r\n"},
      {"26 as the only byte", "\x1a", "CD\r\n"},
      // The new lines go before it, and what follows it stays.
      {"26 before the last 128 bytes stays", early, "CD\r\n" + early},
      {"26 before the last 128 bytes after data", "AB\r\n" + early, "AB\r\nCD\r\n" + early},
      {"26 exactly 128 from the end", "Q" + ("\x1a" + std::string(127, 'y')), "QCD\r\n"},
  };
  for (const Case& c : cases) {
    drive.Write("A.DAT", c.before);
    host::AppendToFile(drive.Data("A.DAT"), "CD\r\n");
    EXPECT_EQ(drive.Read("A.DAT"), c.after) << c.what;
  }
}

TEST_F(HostFiles, AppendToAMissingFileStops) {
  EXPECT_EQ(StopOf(console.console, [&] { host::AppendToFile(drive.Data("NEW.DAT"), "X\r\n"); })
                .exit_code,
            2);
  // Appending needs an existing file and must not make one on the way to the stop.
  EXPECT_FALSE(drive.Exists("NEW.DAT"));
  EXPECT_EQ(StopOf(console.console, [&] { host::AppendToFile(drive.Root() + "/NOPE/X.DAT", "X"); })
                .exit_code,
            3);
}

TEST_F(HostFiles, AFailedAppendLeavesTheFileAsItWas) {
  struct Case {
    std::string before;
    // How much the fault lets through before writing fails. Each value is less than the 11 bytes
    // of the new entry, so the append cannot finish.
    long allowed;
    int error, number;
  } cases[] = {
      {"AB\r\n", 3, ENOSPC, 101},
      {"AB\r\n", 0, EIO, 160},
      {"AB\r\n\x1a"
       "tail",
       2, ENOSPC, 101},  // the cut tail comes back too
  };
  for (const Case& c : cases) {
    // Written before the fault is set, and anew for each case, so that the fault meets the append
    // alone.
    drive.Write("A.DAT", c.before);
    // StopOf sits inside the fault, so the stop is caught there and just its exit code comes out
    // as the result.
    EXPECT_EQ(testing::WithWriteFault(
                  {c.allowed, c.error},
                  [&] {
                    return StopOf(console.console,
                                  [&] { host::AppendToFile(drive.Data("A.DAT"), "NEW ENTRY\r\n"); })
                        .exit_code;
                  }),
              c.number);
    // In the third case the append has to cut at the 26 first, so undoing it means putting back
    // the 26 and the word behind it, not merely shortening the file.
    EXPECT_EQ(drive.Read("A.DAT"), c.before);
  }
}

TEST_F(HostFiles, ReplaceKeepsPermissions) {
  drive.Write("R.DAT", "OLD\r\n");
  // 0640 differs from both 0600 and 0644, so a new file with a common default mode in place of the
  // old one would be noticed. chmod is not subject to the umask.
  ASSERT_EQ(::chmod(drive.Data("R.DAT").c_str(), 0640), 0);
  host::ReplaceFile(drive.Data("R.DAT"), "NEW\r\n");
  EXPECT_EQ(drive.Read("R.DAT"), "NEW\r\n");
  struct stat info;
  ASSERT_EQ(::stat(drive.Data("R.DAT").c_str(), &info), 0);
  // The mask drops the file type bits that st_mode also holds.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(HostFiles, ReplaceCreatesAMissingFileUnderTheUmask) {
  // A new file's 0666 less 027 gives the 0640 expected below. The umask belongs to the whole
  // process, so the old one is put back right after the call.
  mode_t old_mask = ::umask(027);
  host::ReplaceFile(drive.Data("N.DAT"), "X\r\n");
  ::umask(old_mask);
  EXPECT_EQ(drive.Read("N.DAT"), "X\r\n");
  struct stat info;
  ASSERT_EQ(::stat(drive.Data("N.DAT").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// Nothing but the file itself may be left in the directory.
std::vector<std::string> Names(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.push_back(entry.path().filename().string());
  // Directory iteration has no fixed order, so the names are sorted and callers must list theirs
  // in byte order.
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(HostFiles, AFailedReplaceKeepsTheOldFileWhole) {
  // The faults strike before anything is written and part of the way through, with two different
  // errors.
  struct Case {
    long allowed;
    int error, number;
  } cases[] = {{0, ENOSPC, 101}, {5, ENOSPC, 101}, {2, EIO, 160}};
  for (const Case& c : cases) {
    drive.Write("R.DAT", "OLD CONTENT\r\n");
    EXPECT_EQ(testing::WithWriteFault({c.allowed, c.error},
                                      [&] {
                                        return StopOf(console.console,
                                                      [&] {
                                                        host::ReplaceFile(drive.Data("R.DAT"),
                                                                          "NEW CONTENT\r\n");
                                                      })
                                            .exit_code;
                                      }),
              c.number);
    EXPECT_EQ(drive.Read("R.DAT"), "OLD CONTENT\r\n");
    // The lock file may stay, but an unfinished copy of the new content would appear here as a
    // third name.
    EXPECT_EQ(Names(drive.Root() + "/PWK"),
              (std::vector<std::string>{host::kLockFileName, "R.DAT"}));
  }
}

TEST_F(HostFiles, ReplaceInAMissingDirectoryStops) {
  EXPECT_EQ(StopOf(console.console, [&] { host::ReplaceFile(drive.Root() + "/NOPE/R.DAT", "X"); })
                .exit_code,
            3);
}

TEST(HostFilesOnMounts, FullDiskLeavesOldFilesWhole) {
  HeadlessConsole console;
  ScratchMount disk("64k");
  // Where no scratch disk can be mounted the test is skipped with the reason, not failed.
  if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
  const std::string file = disk.Path() + "/R.DAT";
  WriteHostFile(file, "OLD\r\n");
  // Four times the size of the 64k disk, so that it cannot fit whatever the file system itself
  // takes up.
  const std::string big(256 * 1024, 'x');
  EXPECT_EQ(StopOf(console.console, [&] { host::ReplaceFile(file, big); }).exit_code, 101);
  EXPECT_EQ(ReadHostFile(file), "OLD\r\n");
  EXPECT_EQ(Names(disk.Path()), (std::vector<std::string>{host::kLockFileName, "R.DAT"}));

  // Part of the text may reach the disk before it is full, and that part must be taken off again.
  EXPECT_EQ(StopOf(console.console, [&] { host::AppendToFile(file, big); }).exit_code, 101);
  EXPECT_EQ(ReadHostFile(file), "OLD\r\n");

  // The number alone is checked here; nothing is asked about what C.DAT holds afterwards.
  EXPECT_EQ(
      StopOf(console.console, [&] { host::CreateFile(disk.Path() + "/C.DAT", big); }).exit_code,
      101);
}

TEST(HostFilesOnMounts, ReadOnlyDiskIsAccessDenied) {
  HeadlessConsole console;
  ScratchMount disk("64k");
  if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
  const std::string file = disk.Path() + "/R.DAT";
  // The old file has to be written before the disk is made read-only.
  WriteHostFile(file, "OLD\r\n");
  if (!disk.MakeReadOnly()) GTEST_SKIP() << disk.Why();
  // The operations that change the disk all have to end in 5, whichever of them meets the
  // read-only file system.
  EXPECT_EQ(StopOf(console.console, [&] { host::ReplaceFile(file, "NEW\r\n"); }).exit_code, 5);
  EXPECT_EQ(StopOf(console.console, [&] { host::AppendToFile(file, "NEW\r\n"); }).exit_code, 5);
  EXPECT_EQ(StopOf(console.console, [&] { host::CreateFile(disk.Path() + "/C.DAT"); }).exit_code,
            5);
  EXPECT_EQ(StopOf(console.console, [&] { host::MakeDirectory(disk.Path() + "/PWK"); }).exit_code,
            5);
  EXPECT_EQ(ReadHostFile(file), "OLD\r\n");
  host::TextReader reader(file);  // reading still works
  EXPECT_EQ(reader.ReadLine(255), "OLD");
}

TEST_F(HostFiles, CreateEmptiesOrMakesTheFile) {
  // Longer than the new content, so that bytes left over from the old file would show.
  drive.Write("C.DAT", "OLD OLD OLD\r\n");
  host::CreateFile(drive.Data("C.DAT"), "N\r\n");
  EXPECT_EQ(drive.Read("C.DAT"), "N\r\n");
  // Without a content argument the file is made empty.
  host::CreateFile(drive.Data("E.DAT"));
  EXPECT_EQ(drive.Read("E.DAT"), "");
  EXPECT_EQ(
      StopOf(console.console, [&] { host::CreateFile(drive.Root() + "/NOPE/C.DAT"); }).exit_code,
      3);
}

TEST_F(HostFiles, MakeDirectory) {
  host::MakeDirectory(drive.Root() + "/NEW");
  EXPECT_TRUE(std::filesystem::is_directory(drive.Root() + "/NEW"));
  // A directory that is already there counts as an error, not as success.
  EXPECT_EQ(StopOf(console.console, [&] { host::MakeDirectory(drive.Root() + "/NEW"); }).exit_code,
            5);
  // A does not exist and is not made along the way, so the missing parent gives 3.
  EXPECT_EQ(StopOf(console.console, [&] { host::MakeDirectory(drive.Root() + "/A/B"); }).exit_code,
            3);
}

}  // namespace
}  // namespace pwk

namespace pwk {
namespace {

// The line below the run-time error on standard error: the operation, the host path and
// the host's error text. The console shows the message only.
TEST_F(HostFiles, AStopSaysWhatItMet) {
  const std::string missing = drive.Data("MISSING.DAT");
  const std::string no_directory = drive.Root() + "/NOPE/X.DAT";
  // The file that the full disk case tries to replace; it is compared again after the loop.
  drive.Write("A.DAT", "AB\r\n");
  struct Case {
    const char* what;
    // Run later, inside the loop. The lambdas hold the paths and the drive by reference, so these
    // must live as long as the table.
    std::function<void()> operation;
    int number;
    std::string detail;
  } cases[] = {
      {"a missing file read", [&] { host::TextReader reader(missing); }, 2,
       "cannot open for reading: " + missing + ": No such file or directory"},
      {"a missing directory read", [&] { host::TextReader reader(no_directory); }, 3,
       "cannot open for reading: " + no_directory + ": No such file or directory"},
      {"a missing file required", [&] { host::RequireFile(missing); }, 2,
       "cannot open for reading: " + missing + ": No such file or directory"},
      {"a file made in a missing directory", [&] { host::CreateFile(no_directory); }, 3,
       "cannot create: " + no_directory + ": No such file or directory"},
      {"an append to a missing file", [&] { host::AppendToFile(missing, "X"); }, 2,
       "cannot write: " + missing + ": No such file or directory"},
      {"a replace in a missing directory", [&] { host::ReplaceFile(no_directory, "X"); }, 3,
       "cannot replace: " + no_directory + ": No such file or directory"},
      {"a directory that exists", [&] { host::MakeDirectory(drive.Root() + "/PWK"); }, 5,
       "cannot make directory: " + drive.Root() + "/PWK: File exists"},
      {"a full disk at save",
       [&] {
         // Here the fault lies inside the operation, so the stop passes out through WithWriteFault
         // to the StopOf in the loop.
         testing::WithWriteFault({2, ENOSPC},
                                 [&] { host::ReplaceFile(drive.Data("A.DAT"), "NEW\r\n"); });
       },
       101, "cannot replace: " + drive.Data("A.DAT") + ": No space left on device"},
      {"a drive without a folder", [] { host::TextReader reader(""); }, 152,
       "cannot open for reading: the drive has no folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case expects its message on row 1, so it must not find the cursor or the text of the
    // case before.
    HeadlessConsole& h = console.Fresh();
    const ProgramStop stop = StopOf(h.console, c.operation);
    EXPECT_EQ(stop.exit_code, c.number);
    EXPECT_EQ(stop.detail, c.detail);
    // The message padded to 80 columns has to equal the whole row, so a detail printed behind it
    // would be noticed.
    EXPECT_EQ(h.Row(1), stop.message + std::string(80 - stop.message.size(), ' '));
  }
  EXPECT_EQ(drive.Read("A.DAT"), "AB\r\n");
}

TEST(HostFilesOnMounts, AReadOnlyFileAtSaveIsNamed) {
  HeadlessConsole console;
  ScratchMount disk("64k");
  if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
  const std::string file = disk.Path() + "/CONFIG.DAT";
  WriteHostFile(file, "OLD\r\n");
  if (!disk.MakeReadOnly()) GTEST_SKIP() << disk.Why();
  const ProgramStop stop = StopOf(console.console, [&] { host::ReplaceFile(file, "NEW\r\n"); });
  EXPECT_EQ(stop.exit_code, kErrAccessDenied);
  // Exit code 5 stands for several host errors, EACCES and EROFS among them; the detail is what
  // tells them apart.
  EXPECT_EQ(stop.detail, "cannot replace: " + file + ": Read-only file system");
}

}  // namespace
}  // namespace pwk
