// COMMAND.COM's commands run in-process on real files in temporary drives.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "command/interpreter.hpp"
#include "host/host_files.hpp"
#include "tests/support/headless.hpp"
#include "tests/support/text_lines.hpp"

namespace pwk::command {
namespace {

using testing::JoinLines;

namespace fs = std::filesystem;
using namespace std::string_view_literals;
using testing::ReadHostFile;
using testing::WriteHostFile;

// Checks command lines by three things: the returned status, the exact text printed and the files
// left on the host. The fixture lays out the folders and changes the process's working directory,
// a test adds its own files, and Interpret splits the line, calls RunCommandLine and hands both
// results back in this struct. Working directory and gInterrupted belong to the whole process, so
// TearDown has to put both back before the next test.
struct Result {
  int status;
  std::string output;
};

// Splits a command line at blanks, as the installer passes it.
Result Interpret(const host::DriveMap& drives, const std::string& line) {
  // Runs of blanks count as one separator and quotes mean nothing here, so a name with a blank
  // cannot be passed. An empty line gives an empty argument list, which UnknownCommands relies on.
  std::vector<std::string> args;
  std::istringstream words(line);
  for (std::string word; words >> word;) args.push_back(word);
  std::string output;
  // The output may come in several pieces; appending them in order lets a test compare the whole
  // text at once.
  int status = RunCommandLine(drives, args, [&](std::string_view text) { output.append(text); });
  return {status, output};
}

// A folder with the program files (the working directory) and drives C and D.
class CommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so the pattern has to be a modifiable string and
    // not a literal.
    std::string pattern = (fs::temp_directory_path() / "pwk-command-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    // Links in the temporary path are resolved here because WideListingOutsideTheDrives expects
    // base_ word for word in the output.
    base_ = fs::canonical(pattern).string();
    fs::create_directories(base_ + "/dist");
    fs::create_directories(base_ + "/drive_c/PWK");
    fs::create_directories(base_ + "/drive_d");
    drives_.SetRoot('C', base_ + "/drive_c");
    drives_.SetRoot('D', base_ + "/drive_d");
    // The contents come from a literal with the sv suffix, whose length includes the NUL; a plain
    // C string would end there and the copies would be compared on fewer bytes.
    WriteHostFile(Dist("PWK.EXE"), program_);
    ::chmod(Dist("PWK.EXE").c_str(), 0755);
    // Has to be read before the change below, since TearDown returns to it. From then on a bare
    // PWK.EXE in a command means the one in dist, which lies on neither drive.
    old_cwd_ = fs::current_path();
    fs::current_path(base_ + "/dist");
  }

  void TearDown() override {
    // The process leaves the temporary tree before the tree is deleted, so the next test does not
    // start in a directory that is gone.
    fs::current_path(old_cwd_);
    // InterruptedCopyLeavesNoPartialCopy sets this global; left at 1 it would carry over into the
    // next test's command.
    gInterrupted = 0;
    // With an error_code remove_all reports a failure instead of throwing, so leftovers do not
    // fail a test that has passed.
    std::error_code ignored;
    fs::remove_all(base_, ignored);
  }

  std::string Dist(const std::string& name) const { return base_ + "/dist/" + name; }
  std::string C(const std::string& name) const { return base_ + "/drive_c/" + name; }

  // A NUL, a 26 and a line end among the bytes: a copy keeps every one.
  const std::string program_ = std::string(
                                   "\x7f"
                                   "ELF program bytes\0\x1a\r\n"sv) +
                               "tail";
  // The qualified name is needed: inside the class this member hides the free function of the same
  // name, which takes the drives as well.
  Result Interpret(const std::string& line) const { return pwk::command::Interpret(drives_, line); }

  std::string base_;
  // Only C and D get a root. CopyThatCannotBeDone uses E as a drive that does not exist.
  host::DriveMap drives_;
  fs::path old_cwd_;
};

const std::string kCopied = JoinLines({"        1 file(s) copied"});

// An existing directory as target keeps the source's name, with or without a closing backslash; a
// last part that does not exist, such as OTHER.EXE, becomes the new name. Letter case in /c and
// copy makes no difference, and /V is accepted without changing the output.
TEST_F(CommandTest, CopyIntoADirectoryOrOntoAFile) {
  struct Case {
    std::string line;
    std::string made;  // host path of the copy, under drive C
  };
  const Case cases[] = {
      {"/C Copy PWK.EXE C:\\PWK", "PWK/PWK.EXE"},
      {"/C COPY PWK.EXE C:\\PWK\\", "PWK/PWK.EXE"},
      {"/c copy PWK.EXE C:\\PWK\\OTHER.EXE", "PWK/OTHER.EXE"},
      {"/C COPY PWK.EXE C:\\", "PWK.EXE"},
      {"/C COPY ..\\dist\\PWK.EXE C:\\PWK", "PWK/PWK.EXE"},
      {"/C COPY PWK.EXE C:\\PWK /V", "PWK/PWK.EXE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Most cases make the same PWK/PWK.EXE, so a copy left by the case before would hide one that
    // did nothing. PWK is made anew because as a missing directory it would be taken for a file
    // name.
    fs::remove_all(C("PWK"));
    fs::remove(C("PWK.EXE"));
    fs::create_directory(C("PWK"));
    Result result = Interpret(c.line);
    EXPECT_EQ(result.status, kSucceeded);
    EXPECT_EQ(result.output, kCopied);
    EXPECT_EQ(ReadHostFile(C(c.made)), program_);
    // A copied program stays a program.
    EXPECT_EQ(fs::status(C(c.made)).permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
  }
}

TEST_F(CommandTest, CopyOntoAnExistingFileReplacesIt) {
  // The old file is far longer than the 26 bytes copied over it, so a copy that did not cut it off
  // would leave a tail of o's.
  WriteHostFile(C("PWK/PWK.EXE"), std::string(100000, 'o'));
  EXPECT_EQ(Interpret("/C COPY PWK.EXE C:\\PWK").output, kCopied);
  EXPECT_EQ(ReadHostFile(C("PWK/PWK.EXE")), program_);
}

TEST_F(CommandTest, RelativeAndCurrentDrivePaths) {
  // Relative names follow the host's working directory, which now lies inside drive C; that also
  // makes C the current drive for \B.DAT.
  fs::current_path(C("PWK"));
  WriteHostFile(C("PWK/A.DAT"), "bytes");
  fs::create_directory(C("PWK/SUB"));
  EXPECT_EQ(Interpret("/C COPY A.DAT SUB").status, kSucceeded);
  EXPECT_EQ(ReadHostFile(C("PWK/SUB/A.DAT")), "bytes");
  // \ is the root of the drive that holds the working directory.
  EXPECT_EQ(Interpret("/C COPY A.DAT \\B.DAT").status, kSucceeded);
  EXPECT_EQ(ReadHostFile(C("B.DAT")), "bytes");
  // Without a target the file comes into the working directory.
  EXPECT_EQ(Interpret("/C COPY D:\\..\\drive_c\\B.DAT").status, kSucceeded);
  // The source path goes from drive_d up to base_ and down into drive_c, so it names the B.DAT
  // made by the copy before.
  EXPECT_EQ(ReadHostFile(C("PWK/B.DAT")), "bytes");
}

// A copy that fails on its files still prints the count line with 0, while a wrong parameter or
// switch prints its message alone. Both give kFailed.
TEST_F(CommandTest, CopyThatCannotBeDone) {
  // A directory as source is reported in the same words as a missing file.
  fs::create_directory(Dist("FOLDER"));
  struct Case {
    std::string line;
    std::string output;
  };
  const Case cases[] = {
      {"/C COPY NOPE.EXE C:\\PWK",
       JoinLines({"File not found - NOPE.EXE", "        0 file(s) copied"})},
      {"/C COPY FOLDER C:\\PWK",
       JoinLines({"File not found - FOLDER", "        0 file(s) copied"})},
      {"/C COPY PWK.EXE C:\\NODIR\\PWK.EXE",
       JoinLines({"Path not found", "        0 file(s) copied"})},
      {"/C COPY PWK.EXE C:\\NODIR\\", JoinLines({"Path not found", "        0 file(s) copied"})},
      {"/C COPY PWK.EXE E:\\PWK", JoinLines({"Invalid drive", "        0 file(s) copied"})},
      {"/C COPY PWK.EXE PWK.EXE",
       JoinLines({"File cannot be copied onto itself", "        0 file(s) copied"})},
      {"/C COPY PWK.EXE .",
       JoinLines({"File cannot be copied onto itself", "        0 file(s) copied"})},
      {"/C COPY", JoinLines({"Required parameter missing"})},
      {"/C COPY A B C", JoinLines({"Too many parameters - C"})},
      {"/C COPY /Q PWK.EXE C:\\PWK", JoinLines({"Invalid switch - /Q"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Result result = Interpret(c.line);
    EXPECT_EQ(result.status, kFailed);
    EXPECT_EQ(result.output, c.output);
    // SetUp leaves C:\PWK empty and no case may fill it, so nothing needs clearing between cases.
    EXPECT_FALSE(fs::exists(C("PWK/PWK.EXE")));
  }
  // The file copied onto itself keeps its bytes.
  EXPECT_EQ(ReadHostFile(Dist("PWK.EXE")), program_);
}

TEST_F(CommandTest, FailedWriteLeavesNoPartialCopy) {
  // The size is three times the 100000 handed to WithWriteFault, which the 26 bytes of PWK.EXE
  // would not reach.
  WriteHostFile(Dist("BIG.EXE"), std::string(300000, 'b'));
  struct Case {
    int error;
    std::string message;
  };
  // A full disk and an exhausted quota share one message; another error names the drive written
  // to, here the target's C.
  const Case cases[] = {
      {ENOSPC, "Insufficient disk space"},
      {EDQUOT, "Insufficient disk space"},
      {EIO, "Write fault error writing drive C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Result result = testing::WithWriteFault({100000, c.error},
                                            [&] { return Interpret("/C COPY BIG.EXE C:\\PWK"); });
    EXPECT_EQ(result.status, kFailed);
    EXPECT_EQ(result.output, JoinLines({c.message, "        0 file(s) copied"}));
    EXPECT_FALSE(fs::exists(C("PWK/BIG.EXE")));
  }
}

TEST_F(CommandTest, InterruptedCopyLeavesNoPartialCopy) {
  // Set before the command starts, so the copy finds it already raised. The result has a status of
  // its own and prints ^C without the count line.
  gInterrupted = 1;
  Result result = Interpret("/C COPY PWK.EXE C:\\PWK");
  EXPECT_EQ(result.status, kInterrupted);
  EXPECT_EQ(result.output, JoinLines({"^C"}));
  EXPECT_FALSE(fs::exists(C("PWK/PWK.EXE")));
}

// The line without /C fails although its COPY is valid, and DIR is known only with /W. In DIR/X
// the switch is split off the name and refused by itself, while CLS /X counts as a bad command. /C
// with nothing after it succeeds.
TEST_F(CommandTest, UnknownCommands) {
  for (const char* line :
       {"/C FORMAT C:", "/C DIR", "/C DEL PWK.EXE", "COPY PWK.EXE C:\\PWK", "", "/C CLS /X"}) {
    SCOPED_TRACE(line);
    Result result = Interpret(line);
    EXPECT_EQ(result.status, kFailed);
    EXPECT_EQ(result.output, JoinLines({"Bad command or file name"}));
  }
  EXPECT_EQ(Interpret("/C DIR/X").output, JoinLines({"Invalid switch - /X"}));
  EXPECT_EQ(Interpret("/C").status, kSucceeded);
  EXPECT_EQ(Interpret("/C CLS").status, kSucceeded);
}

// A drive root lists no [.] and [..], so an empty one has no entries at all. That prints File not
// found, yet the status is success.
TEST_F(CommandTest, WideListingOfAnEmptyDriveRoot) {
  fs::current_path(base_ + "/drive_d");
  Result result = Interpret("/C DIR/W");
  EXPECT_EQ(result.status, kSucceeded);
  EXPECT_EQ(result.output, JoinLines({"", " Volume in drive D has no label", " Directory of D:\\",
                                      "", "File not found"}));
}

TEST_F(CommandTest, WideListingOfAFullDirectory) {
  fs::current_path(C("PWK"));
  for (const char* name :
       {"CDDATA.DAT", "ETDATA.DAT", "CTDATA.DAT", "ALDATA.DAT", "CONFIG.DAT", "WISHFILE.DAT"})
    WriteHostFile(C("PWK/") + name, "");
  WriteHostFile(C("PWK/PWK.EXE"), std::string(1234567, 'p'));
  WriteHostFile(C("PWK/README.EXE"), std::string(1000, 'r'));
  // Names starting with a dot are left out of the listing and out of both totals.
  WriteHostFile(C("PWK/.pwk-hidden"), "x");
  // The escape byte comes out as ? in the listing, so a file name cannot send control sequences to
  // the terminal.
  WriteHostFile(C("PWK/BAD\x1b[2JNAME"), "");
  WriteHostFile(C("PWK/A-NAME-LONGER-THAN-A-COLUMN.TXT"), "12");
  fs::create_directory(C("PWK/SUB"));
  Result result = Interpret("/C DIR /W");
  EXPECT_EQ(result.status, kSucceeded);
  // Columns are 15 wide, five to a row. The 31-character name takes three of them, so with [.] and
  // [..] it fills the first row. The 13 entries include [.], [..] and [SUB]; the bytes are
  // 1,234,567 + 1,000 + 2 = 1,235,569.
  std::string listing =
      JoinLines({"", " Volume in drive C has no label", " Directory of C:\\PWK", "",
                 "[.]            [..]           A-NAME-LONGER-THAN-A-COLUMN.TXT",
                 "ALDATA.DAT     BAD?[2JNAME    CDDATA.DAT     CONFIG.DAT     CTDATA.DAT",
                 "ETDATA.DAT     PWK.EXE        README.EXE     [SUB]          WISHFILE.DAT",
                 "       13 file(s)      1,235,569 bytes"});
  // This must stop the test on a mismatch, because the substr below throws if the output is
  // shorter than the listing.
  ASSERT_EQ(result.output.substr(0, listing.size()), listing);
  std::string free_line = result.output.substr(listing.size());
  // The free space, right-aligned under the byte count.
  ASSERT_EQ(free_line.size(), 32u + std::string_view(" bytes free\r\n").size()) << free_line;
  // The amount depends on the host's disk, so only its form is tested: blanks, digits and commas,
  // with the last place of the field filled.
  EXPECT_EQ(free_line.substr(0, 32).find_first_not_of(" 0123456789,"), std::string::npos);
  EXPECT_NE(free_line[31], ' ');
  EXPECT_EQ(free_line.substr(32), " bytes free\r\n");
}

// The working directory dist is under neither drive root, so the heading shows the host path. The
// 3 entries are [.], [..] and PWK.EXE, and 26 is the length of program_. Only this part is
// searched for, as the free space varies.
TEST_F(CommandTest, WideListingOutsideTheDrives) {
  Result result = Interpret("/C DIR/W");
  EXPECT_EQ(result.status, kSucceeded);
  EXPECT_NE(result.output.find(" Directory of " + base_ +
                               "/dist\r\n\r\n[.]            [..]           "
                               "PWK.EXE\r\n        3 file(s)             26 bytes\r\n"),
            std::string::npos)
      << result.output;
}

}  // namespace
}  // namespace pwk::command
