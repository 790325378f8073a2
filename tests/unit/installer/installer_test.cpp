// INSTALL.EXE's steps on a headless console, with real files in temporary drives and
// small shell scripts standing in for the command interpreter.
#include "installer/installer.hpp"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "base/clock.hpp"
#include "base/program_stop.hpp"
#include "console/console.hpp"
#include "console/screen_kit.hpp"
#include "installer/interpreter_start.hpp"
#include "tests/support/headless.hpp"
#include "tests/support/screen_texts.hpp"

namespace pwk::install {
namespace {

// The installer's screen title.
constexpr testing::Landmark kInstallationTitle{32, 6, "\xB5 INSTALLATION \xC6"};

namespace fs = std::filesystem;
using testing::HeadlessConsole;
using testing::ReadHostFile;
using testing::WriteHostFile;

// Puts an environment variable back when it goes out of scope. An empty optional means the
// variable was not set, which is kept apart from set but empty, so the destructor knows whether to
// set it again or remove it.
class SavedVariable {
 public:
  explicit SavedVariable(const char* name) : name_(name) {
    // Copied into a string at once, because the pointer from getenv may no longer hold after a
    // later setenv or unsetenv.
    if (const char* value = std::getenv(name)) saved_ = value;
  }
  ~SavedVariable() {
    if (saved_)
      ::setenv(name_, saved_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; a string literal does.
  const char* name_;
  std::optional<std::string> saved_;
};

// Drives C and D in a temporary folder, a fixed clock; the working directory and the
// interpreter setting come back as they were.
class InstallerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "pwk-install-XXXXXX").string();
    // mkdtemp replaces the X's inside the string itself, so afterwards the pattern holds the real
    // folder name.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    base_ = pattern;
    drive_c_ = base_ + "/drive_c";
    drive_d_ = base_ + "/drive_d";
    fs::create_directory(drive_c_);
    fs::create_directory(drive_d_);
    ::unsetenv("COMSPEC");
    old_cwd_ = fs::current_path();
  }

  // The order matters: the process first leaves the temporary folder, then the mounts go, and only
  // then the tree, since a mount point cannot be removed while something is mounted on it.
  // MNT_DETACH lets go even of a mount still in use.
  void TearDown() override {
    fs::current_path(old_cwd_);
    for (const std::string& mount_point : mounts_) ::umount2(mount_point.c_str(), MNT_DETACH);
    std::error_code ignored;
    fs::remove_all(base_, ignored);
  }

  // An executable /bin/sh script in the temporary folder.
  std::string Script(const std::string& name, const std::string& body) {
    std::string path = base_ + "/" + name;
    WriteHostFile(path, "#!/bin/sh\n" + body + "\n");
    ::chmod(path.c_str(), 0755);
    return path;
  }

  // An interpreter that logs its working directory and each argument, then answers a copy.
  std::string LoggingInterpreter(
      const std::string& answer = "printf '        1 file(s) copied\\r\\n'", int status = 0) {
    // Each start appends two lines to the log: the working directory with links resolved, then the
    // arguments in brackets, such as [/C][Copy][PWK.EXE][C:\PWK]. Only a start whose second
    // argument is Copy goes on to the answer and the exit status; others, such as CLS and DIR/W,
    // end at once with 0. The brackets show where an argument begins and ends, so a wrong split is
    // seen.
    return Script("interpreter.sh",
                  "{ pwd -P; for a in \"$@\"; do printf '[%s]' \"$a\"; done; "
                  "echo; } >> " +
                      Log() + "\n[ \"$2\" = Copy ] || exit 0\n" + answer + "\nexit " +
                      std::to_string(status));
  }

  std::string Log() const { return base_ + "/log"; }
  // A missing log reads as empty, so comparing with "" proves that the interpreter was not
  // started.
  std::string ReadLog() const { return fs::exists(Log()) ? ReadHostFile(Log()) : std::string(); }

  // A tmpfs at the path (made when missing); false when this machine refuses mounts.
  bool MountTmpfs(const std::string& path, bool read_only) {
    fs::create_directories(path);
    if (::mount("tmpfs", path.c_str(), "tmpfs", 0, "size=64k") != 0) return false;
    // Noted before the read-only step, so TearDown unmounts it even when that step fails.
    mounts_.push_back(path);
    if (read_only && ::mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
      return false;
    return true;
  }

  // The installer on this console, drive C at the root given (empty: drive_c_).
  Installation Setup(HeadlessConsole& h, const std::string& c_root = {}) const {
    host::DriveMap drives;
    drives.SetRoot('C', c_root.empty() ? drive_c_ : c_root);
    drives.SetRoot('D', drive_d_);
    // The interpreter as the test has set COMSPEC before.
    std::string unused_error;
    // Reads the real environment at this moment, so a test has to set COMSPEC before it calls
    // Setup.
    host::Settings settings = host::ReadEverySetting(host::EnvironmentValue, unused_error);
    // Replaces whatever drives the environment gave, so the tests write to the temporary folders
    // and not to drives set up on the machine.
    settings.drives = drives;
    return Installation(h.console, clock_, std::move(settings));
  }

  std::string base_, drive_c_, drive_d_;
  fs::path old_cwd_;
  std::vector<std::string> mounts_;
  const FixedClock clock_{testing::kTestDay};
  // Being a member, it saves COMSPEC before SetUp unsets it and restores it after TearDown.
  SavedVariable comspec_{"COMSPEC"};
};

TEST_F(InstallerTest, DriveQuestionScreen) {
  HeadlessConsole h;
  Installation setup = Setup(h);
  DrawDriveQuestion(setup);
  testing::ExpectShown(h, testing::kProgramTitle);
  EXPECT_EQ(h.At(30, 2).attr, (Attribute{kWhite, kBlue, false}));
  EXPECT_EQ(h.At(1, 1).attr.bg, kBlue);
  for (int row : {23, 24, 25}) EXPECT_EQ(h.At(80, row).attr.bg, kBlack) << row;
  testing::ExpectShown(h, testing::kTestDayFooter);  // the fixed clock's day
  EXPECT_EQ(h.At(7, 25).attr, (Attribute{kWhite, kBlack, false}));
  // The box, and the frame one column and one row wider.
  EXPECT_EQ(h.At(20, 7).attr.bg, kCyan);
  // The filled box reaches column 66, the frame stands in column 67, and column 68 is the blue
  // screen again. The frame's lower edge shares row 16 with the last row of the box.
  EXPECT_EQ(h.At(66, 16).attr.bg, kCyan);
  EXPECT_EQ(h.At(68, 7).attr.bg, kBlue);
  EXPECT_EQ(h.At(19, 6).ch, kBoxTopLeft);
  EXPECT_EQ(h.At(67, 6).ch, kBoxTopRight);
  EXPECT_EQ(h.At(19, 16).ch, kBoxBottomLeft);
  EXPECT_EQ(h.At(67, 16).ch, kBoxBottomRight);
  EXPECT_EQ(h.At(19, 11).ch, kBoxVertical);
  testing::ExpectShown(h, kInstallationTitle);
  // The questions start left of the frame and cover its edge.
  EXPECT_EQ(h.Text(18, 8, 35), "Enter Destination Drive (C) or (D):");
  // The text starts in column 18, so column 19, where the frame's left side runs, now holds the
  // second letter of the question in the question's own yellow.
  EXPECT_EQ(h.At(19, 8).attr, (Attribute{kYellow, kCyan, false}));
  EXPECT_EQ(h.Text(18, 9, 47), "Destination Drive is the drive that you want to");
  EXPECT_EQ(h.Text(18, 10, 23), "install Platterwick TO!");
  EXPECT_EQ(h.At(18, 10).attr, (Attribute{kWhite, kCyan, false}));
}

// A drive letter in either case ends the question with the capital, and Esc ends it with 0. The
// empty queue afterwards shows that the refused keys were read too, one after another, up to the
// one that counts.
TEST_F(InstallerTest, DriveQuestionKeys) {
  struct Case {
    std::vector<KeyEvent> keys;
    char drive;
  };
  const Case cases[] = {
      {{CharKey('c')}, 'C'},
      {{CharKey('C')}, 'C'},
      {{CharKey('d')}, 'D'},
      {{CharKey('D')}, 'D'},
      {{CharKey(kEsc)}, 0},
      // Other keys only ask again.
      {{CharKey('x'), CharKey(kEnter), CharKey('7'), CharKey('0'), CharKey('d')}, 'D'},
      {{ExtendedKey(kScanDown), CharKey(kEsc)}, 0},
      // An extended key is two keys: F9 is 0 and then 67, the letter C.
      {{ExtendedKey(kScanF1 + 8)}, 'C'},
  };
  for (const Case& c : cases) {
    HeadlessConsole h;
    Installation setup = Setup(h);
    DrawDriveQuestion(setup);
    for (KeyEvent key : c.keys) h.keys.keys.push_back(key);
    EXPECT_EQ(AskDrive(h.console), c.drive);
    EXPECT_TRUE(h.keys.keys.empty());
    // The question fills columns 18 to 52 of row 8, and the cursor waits one blank further on,
    // however many keys were refused.
    EXPECT_EQ(h.console.CursorColumn(), 54);
    EXPECT_EQ(h.console.CursorRow(), 8);
  }
}

TEST_F(InstallerTest, EscCreatesNothing) {
  // With the drive's root gone, even making that folder again would show. The logging interpreter
  // likewise leaves a trace of any start.
  fs::remove(drive_c_);
  LoggingInterpreter();
  ::setenv("COMSPEC", (base_ + "/interpreter.sh").c_str(), 1);
  HeadlessConsole h;
  Installation setup = Setup(h);
  h.Press(kEsc);
  EXPECT_EQ(testing::StopCode(h.console, [&] { RunInstaller(setup); }), std::nullopt);
  EXPECT_FALSE(fs::exists(drive_c_));
  EXPECT_TRUE(fs::is_empty(drive_d_));
  EXPECT_EQ(ReadLog(), "");
}

TEST_F(InstallerTest, InstallsOnTheChosenDrive) {
  // Started from the folder of the program files, which is not this program's own.
  fs::create_directory(base_ + "/dist");
  // Made canonical because the script logs pwd -P, which resolves links; a temporary folder
  // reached through a link would not compare equal otherwise.
  const std::string folder = fs::canonical(base_ + "/dist").string();
  // The drive pressed at the question, or told on the command line (nothing asked).
  const struct { char key, told; } cases[] = {{'c', 0}, {'C', 0}, {'d', 0}, {0, 'D'}, {0, 'C'}};
  for (const auto [key, told] : cases) {
    fs::current_path(folder);
    SCOPED_TRACE(std::string("key ") + (key ? key : '-') + ", told " + (told ? told : '-'));
    // A directory left by the case before would stop this one with access denied, and an old log
    // would be added to, so both drives and the log are cleared.
    fs::remove_all(drive_c_ + "/PWK");
    fs::remove_all(drive_d_ + "/PWK");
    fs::remove(Log());
    ::setenv("COMSPEC", LoggingInterpreter().c_str(), 1);
    const char drive = told ? told : static_cast<char>(UpcaseKey(key));
    const std::string root = drive == 'C' ? drive_c_ : drive_d_;
    HeadlessConsole h;
    Installation setup = Setup(h);
    if (key) h.Press(key);
    h.Press('z');  // the completion screen's key
    EXPECT_EQ(testing::StopCode(h.console, [&] { RunInstaller(setup, told); }), std::nullopt);
    // With the drive told, only the z is queued. It has to be left for the completion screen, so a
    // question asked by mistake would take it.
    EXPECT_TRUE(h.keys.keys.empty());
    for (std::string_view name : kDataFiles) {
      std::string path = root + "/PWK/" + std::string(name);
      EXPECT_TRUE(fs::is_regular_file(path)) << path;
      EXPECT_EQ(fs::file_size(path), 0u) << path;
    }
    const std::string dir = std::string(1, drive) + ":\\PWK";
    // The copies name their files without a path, so they must run while the working directory is
    // still the folder of the program files. Only after both does the installer move to the new
    // directory, where CLS and DIR/W run.
    EXPECT_EQ(ReadLog(), folder + "\n[/C][Copy][PWK.EXE][" + dir + "]\n" +  //
                             folder + "\n[/C][Copy][README.EXE][" + dir + "]\n" +
                             fs::canonical(root + "/PWK").string() + "\n[/C][CLS]\n" +
                             fs::canonical(root + "/PWK").string() + "\n[/C][DIR/W]\n");
    EXPECT_EQ(fs::current_path(), fs::canonical(root + "/PWK"));
    // The completion screen stays in the console model.
    EXPECT_EQ(h.Text(28, 6, 24), "\xB5 INSTALLATION COMPLETE\xC6");
    EXPECT_EQ(h.At(28, 6).attr, (Attribute{kWhite, kCyan, true}));
    EXPECT_EQ(h.Text(17, 8, 46), "Installation is now Complete, to start program");
    EXPECT_EQ(h.Text(17, 9, 35),
              "type PWK from the " + std::string(1, drive) + ":\\PWK directory ");
    EXPECT_EQ(h.Text(17, 12, 20), "Example: " + std::string(1, drive) + ":\\PWK\\PWK ");
    EXPECT_EQ(h.At(17, 12).attr, (Attribute{kYellow, kCyan, false}));
    EXPECT_EQ(h.Text(28, 20, 26), "\xB5 Hit any key to continue\xC6");
    EXPECT_EQ(h.At(28, 20).attr, (Attribute{kWhite, kCyan, false}));
    EXPECT_EQ(h.At(27, 20).attr.bg, kBlue);
    testing::ExpectShown(h, testing::kProgramTitle);
    const Date today = clock_.Today();
    const std::string date_line = std::string(kWeekdayNames[today.weekday]) + ", " +
                                  std::string(kMonthNames[today.month]) + " " +
                                  std::to_string(today.day) + ", " + std::to_string(today.year);
    // One column more than the date is read, so leftovers of a longer text right behind it would
    // be seen.
    EXPECT_EQ(h.Text(7, 25, static_cast<int>(date_line.size()) + 1), date_line + " ");
    fs::current_path(old_cwd_);
  }
}

// The option counts only as the first argument, with exactly one letter, C or D in either case,
// after it. Everything else gives 0, the same value RunInstaller gets when no drive was told, and
// then it asks.
TEST(InstallerArguments, TheDriveAsThePlatterwickCommandGivesIt) {
  const std::pair<std::vector<const char*>, char> cases[] = {
      {{"--drive", "D"}, 'D'}, {{"--drive", "c"}, 'C'},    {{"--drive", "E"}, 0},
      {{"--drive", "CD"}, 0},  {{"--drive"}, 0},           {{}, 0},
      {{"--bogus", "D"}, 0},   {{"x", "--drive", "D"}, 0}, {{"--drive", ""}, 0},
  };
  for (const auto& [args, drive] : cases) {
    std::vector<const char*> argv = {"INSTALL.EXE"};
    // The list gets no closing null pointer, so the count alone tells where the arguments end.
    argv.insert(argv.end(), args.begin(), args.end());
    EXPECT_EQ(DriveArgument(static_cast<int>(argv.size()), argv.data()), drive)
        << (args.empty() ? "" : args.back());
  }
}

TEST_F(InstallerTest, NewHostGetsItsDriveRoot) {
  // Several levels of this path are missing, so making just the last folder would not be enough.
  const std::string root = base_ + "/new/host/drive_c";
  HeadlessConsole h;
  Installation setup = Setup(h, root);
  PrepareDriveRoot(setup, 'C');
  EXPECT_TRUE(fs::is_directory(root));
}

TEST_F(InstallerTest, DriveRootThatIsNoDirectoryIsNotReady) {
  WriteHostFile(base_ + "/plain", "x");
  // The root is once a plain file and once a path below one, where no folder can be made either.
  // Both stop with error 152, written at the top left as no screen has been drawn yet.
  for (const std::string& root : {base_ + "/plain", base_ + "/plain/below"}) {
    HeadlessConsole h;
    Installation setup = Setup(h, root);
    EXPECT_EQ(testing::StopCode(h.console, [&] { InstallOn(setup, 'C'); }), kErrDriveNotReady)
        << root;
    EXPECT_EQ(h.Text(1, 1, 18), "Runtime error 152 ");
  }
  EXPECT_EQ(ReadHostFile(base_ + "/plain"), "x");
}

// CreateDataFiles empties files that exist, so the data survives only because the installer makes
// the directory first and stops when it is already there. That order must stay. The message
// appears at column 54 of row 8, where the question left the cursor.
TEST_F(InstallerTest, SecondRunStopsAtTheDirectoryAndKeepsTheData) {
  fs::create_directory(drive_c_ + "/PWK");
  for (std::string_view name : kDataFiles)
    WriteHostFile(drive_c_ + "/PWK/" + std::string(name), "KEPT " + std::string(name) + "\r\n");
  ::setenv("COMSPEC", LoggingInterpreter().c_str(), 1);
  HeadlessConsole h;
  Installation setup = Setup(h);
  h.Press('c');
  EXPECT_EQ(testing::StopCode(h.console, [&] { RunInstaller(setup); }), kErrAccessDenied);
  EXPECT_EQ(h.Text(54, 8, 18), "Runtime error 005 ");
  for (std::string_view name : kDataFiles)
    EXPECT_EQ(ReadHostFile(drive_c_ + "/PWK/" + std::string(name)),
              "KEPT " + std::string(name) + "\r\n");
  EXPECT_EQ(ReadLog(), "");
}

TEST_F(InstallerTest, DataFilesAreMadeInOrderUntilOneCannotBe) {
  // A directory in the way of one name: the files before it are made, none after it.
  for (size_t blocked = 0; blocked < kDataFiles.size(); ++blocked) {
    SCOPED_TRACE(kDataFiles[blocked]);
    fs::remove_all(drive_c_ + "/PWK");
    fs::create_directories(drive_c_ + "/PWK/" + std::string(kDataFiles[blocked]));
    HeadlessConsole h;
    Installation setup = Setup(h);
    // Called directly, since InstallOn would stop at the existing directory before any data file.
    // With the second name blocked, the first must be a file and those from the third on must not
    // exist.
    EXPECT_EQ(testing::StopCode(h.console, [&] { CreateDataFiles(setup, "C:\\PWK"); }),
              kErrAccessDenied);
    for (size_t i = 0; i < kDataFiles.size(); ++i) {
      std::string path = drive_c_ + "/PWK/" + std::string(kDataFiles[i]);
      if (i < blocked) {
        EXPECT_TRUE(fs::is_regular_file(path)) << path;
      } else if (i > blocked) {
        EXPECT_FALSE(fs::exists(path)) << path;
      }
    }
  }
}

// The other side of the second run's rule: once this step is reached, an old file is cut to zero
// bytes and not kept.
TEST_F(InstallerTest, ExistingDataFileIsEmptied) {
  fs::create_directory(drive_d_ + "/PWK");
  WriteHostFile(drive_d_ + "/PWK/CONFIG.DAT", "OLD\r\n");
  HeadlessConsole h;
  Installation setup = Setup(h);
  CreateDataFiles(setup, "D:\\PWK");
  EXPECT_EQ(fs::file_size(drive_d_ + "/PWK/CONFIG.DAT"), 0u);
}

// Uses read-only mounts because permission bits do not hold back root, while a read-only file
// system refuses writes from everyone. Two steps are tried: making the directory on C, and making
// the first data file on D, where the directory is the mount itself.
TEST_F(InstallerTest, ReadOnlyDriveStopsWithAccessDenied) {
  // A read-only drive root: the directory cannot be made.
  if (!MountTmpfs(drive_c_, true)) GTEST_SKIP() << "this machine refuses tmpfs mounts";
  {
    HeadlessConsole h;
    Installation setup = Setup(h);
    EXPECT_EQ(testing::StopCode(h.console, [&] { InstallOn(setup, 'C'); }), kErrAccessDenied);
  }
  EXPECT_TRUE(fs::is_empty(drive_c_));
  // A read-only installation directory: the first data file cannot be made.
  if (!MountTmpfs(drive_d_ + "/PWK", true)) GTEST_SKIP() << "this machine refuses tmpfs mounts";
  HeadlessConsole h;
  Installation setup = Setup(h);
  EXPECT_EQ(testing::StopCode(h.console, [&] { CreateDataFiles(setup, "D:\\PWK"); }),
            kErrAccessDenied);
  EXPECT_TRUE(fs::is_empty(drive_d_ + "/PWK"));
}

TEST_F(InstallerTest, CopyScreenShowsTheInterpreterFromTheCursor) {
  ::setenv("COMSPEC", LoggingInterpreter().c_str(), 1);
  HeadlessConsole h;
  Installation setup = Setup(h);
  CopyProgramFiles(setup, "C:\\PWK");
  EXPECT_EQ(h.Text(1, 2, 80), std::string(80, ' '));  // no title on this screen
  EXPECT_EQ(h.At(1, 25).attr.bg, kBlue);              // nor a footer
  testing::ExpectShown(h, kInstallationTitle);
  EXPECT_EQ(h.Text(17, 8, 16), "Copying files...");
  EXPECT_EQ(h.At(17, 8).attr, (Attribute{kWhite, kCyan, false}));
  EXPECT_EQ(h.Text(17, 10, 25), "        1 file(s) copied ");
  EXPECT_EQ(h.At(17, 10).attr, (Attribute{kWhite, kCyan, false}));
  // The second copy's output starts at row 13, three rows below the first. Its line end moves the
  // cursor to row 14 and the installer's own to row 15, which is where the cursor is expected at
  // the end.
  EXPECT_EQ(h.Text(17, 13, 25), "        1 file(s) copied ");
  for (int row = 1; row <= 25; ++row)
    EXPECT_EQ(h.Row(row).find("Could not"), std::string::npos) << h.Row(row);
  // Its line ends, then the installer's own.
  EXPECT_EQ(h.console.CursorColumn(), 1);
  EXPECT_EQ(h.console.CursorRow(), 15);
}

TEST_F(InstallerTest, HostLineEndsStartTheNextLineAtTheLeft) {
  ::setenv("COMSPEC", LoggingInterpreter("printf 'one\\ntwo\\n'").c_str(), 1);
  HeadlessConsole h;
  Installation setup = Setup(h);
  CopyProgramFiles(setup, "C:\\PWK");
  // A 10 without a 13 has to return to column 1 as well. Were it only a step down, "two" would
  // stand behind the end of "one" near column 20.
  EXPECT_EQ(h.Text(17, 10, 4), "one ");
  EXPECT_EQ(h.Text(1, 11, 4), "two ");
}

TEST_F(InstallerTest, FailedCopyIsNamedUnderTheInterpreterMessage) {
  struct Case {
    std::string answer;
    int status;
    // Output starts at row 10. Two full lines fill rows 10 and 11, so the name comes on row 12.
    // Text without a line end, or no output at all, leaves the cursor on row 10, and the name must
    // still begin a new line, row 11.
    int first_row;  // of the line naming the file for the first copy
  };
  const Case cases[] = {
      {"printf 'File not found - %s\\r\\n        0 file(s) copied\\r\\n' \"$3\"", 1, 12},
      {"printf 'Insufficient disk space'", 1, 11},  // no line end of its own
      {"kill -INT $$", 0, 11},                      // ended by Ctrl-C
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    ::setenv("COMSPEC", LoggingInterpreter(c.answer, c.status).c_str(), 1);
    HeadlessConsole h;
    Installation setup = Setup(h);
    CopyProgramFiles(setup, "C:\\PWK");
    EXPECT_EQ(h.Text(17, c.first_row, 23), "Could not copy PWK.EXE ");
    EXPECT_EQ(h.At(17, c.first_row).attr, (Attribute{kWhite, kCyan, false}));
    // Three rows further down for the same reason as the first: the second copy begins at row 13
    // in place of row 10.
    EXPECT_EQ(h.Text(17, c.first_row + 3, 26), "Could not copy README.EXE ");
    // The interpreter did start here, so a failed copy must not also be reported as an interpreter
    // that could not run.
    EXPECT_EQ(h.Row(c.first_row + 4).find("Could not execute"), std::string::npos);
  }
  ::setenv("COMSPEC", LoggingInterpreter("printf 'File not found - PWK.EXE\\r\\n'", 1).c_str(), 1);
  HeadlessConsole h;
  Installation setup = Setup(h);
  CopyProgramFiles(setup, "C:\\PWK");
  EXPECT_EQ(h.Text(17, 10, 24), "File not found - PWK.EXE");
}

// Covers a missing file, a text file marked executable and a folder. The text file has no #! line,
// so the system refuses to run it, and it must count as not started and not be handed to a shell.
TEST_F(InstallerTest, InterpreterThatCannotStart) {
  std::string missing = base_ + "/NOSUCH.COM";
  std::string not_a_program = base_ + "/data.txt";
  WriteHostFile(not_a_program, "plain text\n");
  ::chmod(not_a_program.c_str(), 0755);
  const bool beside = fs::exists(ProgramFolder() + "/COMMAND.COM");
  // nullptr: unset, the COMMAND.COM beside the program, which the test folder lacks.
  for (const char* comspec :
       {missing.c_str(), not_a_program.c_str(), base_.c_str(), static_cast<const char*>(nullptr)}) {
    // A COMMAND.COM beside the test program would really be started in the unset case, so that
    // case is left out then.
    if (comspec == nullptr && beside) continue;
    SCOPED_TRACE(comspec ? comspec : "unset");
    if (comspec)
      ::setenv("COMSPEC", comspec, 1);
    else
      ::unsetenv("COMSPEC");
    HeadlessConsole h;
    Installation setup = Setup(h);
    CopyProgramFiles(setup, "C:\\PWK");
    EXPECT_EQ(h.Row(10), h.Row(11));  // nothing written there
    // The failure is told once, at the second copy's place on row 13, and no line naming a file
    // follows it.
    EXPECT_EQ(h.Text(17, 13, 30), "Could not execute COMMAND.COM ");
    EXPECT_EQ(h.Row(14).find("Could not"), std::string::npos);
  }
}

TEST_F(InstallerTest, CompletionFollowsAFailedStart) {
  // Made by hand because this test skips the earlier steps, and finishing moves into this
  // directory.
  fs::create_directory(drive_c_ + "/PWK");
  ::setenv("COMSPEC", (base_ + "/NOSUCH.COM").c_str(), 1);
  HeadlessConsole h;
  Installation setup = Setup(h);
  h.Press(kEnter);
  // CLS and DIR/W cannot start either, yet the program must go on to its completion screen and end
  // without a runtime error.
  EXPECT_EQ(testing::StopCode(h.console, [&] { FinishInstallation(setup, 'C'); }), std::nullopt);
  EXPECT_EQ(h.Text(17, 9, 35), "type PWK from the C:\\PWK directory ");
  EXPECT_EQ(fs::current_path(), fs::canonical(drive_c_ + "/PWK"));
}

TEST_F(InstallerTest, StartSplitsAtBlanksAndTakesTheInterpreterGivenEachTime) {
  std::string first = Script("first.sh", "echo first \"$#\" \"$1\" \"$2\" >> " + Log());
  std::string second = Script("second.sh", "pwd -P >> " + Log() + "; exit 4");
  HeadlessConsole h;
  // Two blanks stand between /C and Copy. The script must still count 2 arguments, so a run of
  // blanks separates and gives no empty argument.
  StartOutcome one =
      StartInterpreter(h.console, first, "/C  Copy", InterpreterOutput::kStraightToTerminal);
  // This start is given a directory to run in, and its exit status 4 must show as started but not
  // succeeded.
  StartOutcome two = StartInterpreter(h.console, second, "/C DIR/W",
                                      InterpreterOutput::kStraightToTerminal, base_);
  EXPECT_TRUE(one.started && one.succeeded);
  EXPECT_TRUE(two.started);
  EXPECT_FALSE(two.succeeded);
  // Read right after the calls, so this also shows that each start waits until its interpreter has
  // ended.
  EXPECT_EQ(ReadLog(), "first 2 /C Copy\n" + fs::canonical(base_).string() + "\n");
}

// An ignored signal stays ignored in a program started with exec, so the interpreter must get the
// recorded handling back before it runs. Otherwise the script would outlive its own interrupt and
// print "survived".
TEST_F(InstallerTest, InterruptGoesToTheInterpreterUnderTheSystemsHandling) {
  std::string interpreter = Script("interrupted.sh", "kill -INT $$; echo survived");
  ::setenv("COMSPEC", interpreter.c_str(), 1);
  struct sigaction before {};
  sigaction(SIGINT, nullptr, &before);
  // Taken before SystemHandling makes this program ignore the interrupt, so the handling recorded
  // is the one the test was started with.
  RecordSystemHandling();
  {
    HeadlessConsole h;
    Installation setup = Setup(h);
    SystemHandling system_handling;
    struct sigaction during {};
    sigaction(SIGINT, nullptr, &during);
    EXPECT_EQ(during.sa_handler, SIG_IGN);  // this program waits it out
    h.console.MoveTo(1, 1);
    StartOutcome outcome =
        StartInterpreter(h.console, setup.settings.comspec, "/C", InterpreterOutput::kIntoConsole);
    EXPECT_TRUE(outcome.started);
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(h.Row(1).find("survived"), std::string::npos);
  }
  struct sigaction after {};
  sigaction(SIGINT, nullptr, &after);
  // Compared after the inner block, because SystemHandling gives the old handling back when it is
  // destroyed.
  EXPECT_EQ(after.sa_handler, before.sa_handler);

  // An interrupt the system ignored when the program started stays ignored.
  std::signal(SIGINT, SIG_IGN);
  RecordSystemHandling();
  {
    HeadlessConsole h;
    Installation setup = Setup(h);
    h.console.MoveTo(1, 1);
    EXPECT_TRUE(
        StartInterpreter(h.console, setup.settings.comspec, "/C", InterpreterOutput::kIntoConsole)
            .succeeded);
    // With the interrupt recorded as ignored, the interpreter inherits that, so its own kill has
    // no effect and the script runs to its echo.
    EXPECT_EQ(h.Text(1, 1, 8), "survived");
  }
  // Both steps are needed: the first restores this process, the second replaces the recorded
  // ignore, which later starts in the same process would otherwise pass on.
  sigaction(SIGINT, &before, nullptr);
  RecordSystemHandling();
}

// The installer changes its working directory while it runs, and a relative root would then point
// elsewhere. The relative C is joined to the directory current at the call, and the absolute D
// stays as it was.
TEST_F(InstallerTest, RelativeDriveRootsAreFixedAtTheStart) {
  fs::current_path(base_);
  ::setenv("PWK_DRIVE_C", "drive_c", 1);
  ::setenv("PWK_DRIVE_D", "/elsewhere/d", 1);
  AnchorDriveRoots(host::EnvironmentValue);
  // Compared with the current path and not with base_, which may go through a link.
  EXPECT_EQ(fs::path(std::getenv("PWK_DRIVE_C")), fs::current_path() / "drive_c");
  EXPECT_STREQ(std::getenv("PWK_DRIVE_D"), "/elsewhere/d");
}

}  // namespace
}  // namespace pwk::install
