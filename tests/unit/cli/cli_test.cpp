// The platterwick command line: subcommands from a table, the shared --drive, the launcher
// path; and where the launcher finds the four programs.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_line.hpp"
#include "cli/launcher.hpp"
#include "cli/usage_errors.hpp"

namespace pwk {
namespace {

namespace fs = std::filesystem;

// What the probe subcommand and the launcher saw.
struct Seen {
  bool ran = false;
  // '?' means that nothing ran, while 0 means that something ran with no drive chosen; the cases
  // below rely on the difference.
  char drive = '?';
  std::string name;
  bool launched = false;
  char launch_drive = '?';
};
Seen gSeen;

// Parsing writes --name straight into gSeen.name. The returned action holds common by reference,
// because the drive is known only after parsing, which comes after this set-up; a copy taken here
// would miss it.
cli::SubcommandRun SetUpProbe(CLI::App& command, const cli::CommonOptions& common) {
  command.add_option("--name", gSeen.name, "a name");
  return [&common] {
    gSeen.ran = true;
    gSeen.drive = common.drive;
    // The probe's 7 and the launcher's 42 differ from each other and from the statuses 0 and 2 of
    // help and usage errors, so the status alone tells which path was taken.
    return 7;
  };
}

const std::vector<cli::Subcommand> kTable = {{"probe", "a subcommand for the tests", SetUpProbe}};

int RunCommand(std::vector<const char*> args) {
  // Clears what the previous run left, or a case in which nothing runs would still show the
  // earlier drive and name.
  gSeen = Seen();
  args.insert(args.begin(), "platterwick");
  return cli::RunCommandLine(static_cast<int>(args.size()), args.data(), kTable, host::Settings{},
                             {}, [](char drive) {
                               gSeen.launched = true;
                               gSeen.launch_drive = drive;
                               return 42;
                             });
}

TEST(CommandLine, SubcommandsAndTheLauncherWithTheDriveBeforeOrAfter) {
  struct Case {
    std::vector<const char*> args;
    int status;
    bool ran, launched;
    char drive;
    std::string name;
  };
  // A drive letter is accepted in either case and reported as a capital: "--drive=d" gives 'D'.
  // With no subcommand the launcher runs, and it gets the same shared drive.
  const Case cases[] = {
      {{"probe"}, 7, true, false, 0, ""},
      {{"--drive", "D", "probe"}, 7, true, false, 'D', ""},
      {{"probe", "--drive", "c"}, 7, true, false, 'C', ""},
      {{"probe", "--name", "x", "--drive=d"}, 7, true, false, 'D', "x"},
      {{}, 42, false, true, 0, ""},
      {{"--drive", "d"}, 42, false, true, 'D', ""},
      // Usage errors: one line, status 2, nothing run.
      {{"--drive", "x"}, 2, false, false, '?', ""},
      {{"--drive", "CD"}, 2, false, false, '?', ""},
      {{"--drive"}, 2, false, false, '?', ""},
      {{"nope"}, 2, false, false, '?', ""},
      {{"probe", "--bogus"}, 2, false, false, '?', ""},
      {{"probe", "extra"}, 2, false, false, '?', ""},
      {{"probe", "probe"}, 2, false, false, '?', ""},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const char* arg : c.args) line += std::string(arg) + " ";
    SCOPED_TRACE(line);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunCommand(c.args), c.status);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(gSeen.ran, c.ran);
    EXPECT_EQ(gSeen.launched, c.launched);
    // Takes the drive from whichever of the two ran; when neither did, '?' stands in, to match the
    // usage-error cases.
    EXPECT_EQ(c.ran ? gSeen.drive : c.launched ? gSeen.launch_drive : '?', c.drive);
    EXPECT_EQ(gSeen.name, c.name);
    if (c.status == 2) {
      EXPECT_TRUE(err.starts_with("platterwick: ")) << err;
      // One newline in all means the message is a single line, with no usage text printed after
      // it.
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    } else {
      EXPECT_EQ(err, "");
    }
  }
}

TEST(CommandLine, HelpListsTheSubcommandsAndEachHasItsOwn) {
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(RunCommand({"--help"}), 0);
  std::string help = ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(help.starts_with("Usage: platterwick")) << help;
  EXPECT_NE(help.find("probe"), std::string::npos) << help;
  EXPECT_NE(help.find("--drive"), std::string::npos) << help;
  EXPECT_NE(help.find("\nExit codes:\n"), std::string::npos) << help;

  ::testing::internal::CaptureStdout();
  // Help asked of a subcommand ends with status 0 before the action is called, so ran stays false.
  EXPECT_EQ(RunCommand({"probe", "--help"}), 0);
  help = ::testing::internal::GetCapturedStdout();
  EXPECT_FALSE(gSeen.ran);
  EXPECT_TRUE(help.starts_with("Usage: platterwick probe")) << help;
  EXPECT_NE(help.find("a subcommand for the tests"), std::string::npos) << help;
  EXPECT_NE(help.find("--name"), std::string::npos) << help;
}

TEST(UsageErrors, TheNearestSubcommandOfATypo) {
  // The order is that of the real choice offered to NearestName; a null in the cases below stands
  // for no suggestion at all.
  const std::vector<std::string> names = {"export", "import", "find", "print", "check"};
  const std::pair<const char*, const char*> cases[] = {
      {"exprot", "export"},  // two letters swapped
      {"fnd", "find"},       // one left out
      {"finds", "find"},     // one added
      {"prant", "print"},    // one changed
      {"IMPORT", "import"},  // any case
      {"chk", "check"},      // two left out
      {"xyzzy", nullptr},    // nothing like any
      {"ab", nullptr},       // two edits of two letters is no guess
      {"", nullptr},
  };
  for (const auto& [typed, nearest] : cases) {
    SCOPED_TRACE(typed);
    const std::optional<std::string> found = cli::NearestName(typed, names);
    EXPECT_EQ(found, nearest ? std::optional<std::string>(nearest) : std::nullopt);
  }
}

// Only the last two choices are joined by "or", with no comma before it; a single choice is given
// back unchanged.
TEST(UsageErrors, SpokenChoices) {
  EXPECT_EQ(cli::SpokenChoices("C|D"), "C or D");
  EXPECT_EQ(cli::SpokenChoices("cp437"), "cp437");
  EXPECT_EQ(cli::SpokenChoices("cd|tape|album"), "cd, tape or album");
}

// A subcommand with a required argument and an option that takes a value.
cli::SubcommandRun SetUpAsking(CLI::App& command, const cli::CommonOptions&) {
  // Static because the options keep references to these strings and parsing fills them after this
  // function has returned; locals would be gone by then. They also keep their values from one run
  // to the next.
  static std::string collection, format;
  cli::AskWhenMissing(command.add_option("M", collection, "the collection"),
                      "which collection? a or b");
  // For CLI11 an empty string from the check means that the value is accepted, and other text is
  // the error. The second argument, "x|y", is the description, and the message for a missing value
  // is expected to say it as "x or y".
  command.add_option("--format", format, "the format")
      ->check(CLI::Validator(
          [](std::string& value) { return value == "x" || value == "y" ? "" : "not x or y"; },
          "x|y"));
  return [] { return 0; };
}

TEST(UsageErrors, OneLineNamingTheSubcommandAndWhatIsWrong) {
  const std::vector<cli::Subcommand> table = {{"probe", "a subcommand", SetUpProbe},
                                              {"ask", "asks", SetUpAsking}};
  // A mistake inside a known subcommand names it and points to its own help; an unknown subcommand
  // points to the general help. "asks" is near enough to "ask" for a suggestion, while "zzzzz" is
  // near neither name, so both are listed. In the case with a, b and c, the one positional takes
  // a, and the other two are reported together.
  const std::pair<std::vector<const char*>, std::string> cases[] = {
      {{"ask"}, "platterwick: ask: which collection? a or b (see platterwick ask --help)\n"},
      {{"--drive", "C", "ask"},
       "platterwick: ask: which collection? a or b (see platterwick ask --help)\n"},
      {{"asks", "a"},
       "platterwick: unknown subcommand \"asks\": did you mean ask? (see platterwick --help)\n"},
      {{"prboe"},
       "platterwick: unknown subcommand \"prboe\": did you mean probe? (see platterwick "
       "--help)\n"},
      {{"zzzzz"},
       "platterwick: unknown subcommand \"zzzzz\": it is none of probe or ask (see platterwick "
       "--help)\n"},
      {{"ask", "a", "b", "c"},
       "platterwick: ask: the following arguments were not expected: b c (see platterwick ask "
       "--help)\n"},
      {{"ask", "a", "--format"},
       "platterwick: ask: --format needs a value: x or y (see platterwick ask --help)\n"},
  };
  for (const auto& [args, message] : cases) {
    std::vector<const char*> argv = {"platterwick"};
    argv.insert(argv.end(), args.begin(), args.end());
    SCOPED_TRACE(message);
    ::testing::internal::CaptureStderr();
    // A run that wrongly got past the parser would return 7, 0 or 42 and not 2, so the status also
    // shows that neither a subcommand nor the launcher ran.
    EXPECT_EQ(cli::RunCommandLine(static_cast<int>(argv.size()), argv.data(), table,
                                  host::Settings{}, {}, [](char) { return 42; }),
              2);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), message);
  }
}

// A temporary folder; the drive settings a test changes are put back.
class Launcher : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"PWK_DRIVE_C", "PWK_DRIVE_D"}) {
      const char* value = getenv(name);
      // An unset variable is kept as nullopt, apart from one set to an empty string, so that
      // TearDown can unset the one and set the other. The value is copied because a later setenv
      // may invalidate getenv's pointer.
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    // The path is made canonical first, so that links in the temporary directory's path do not
    // enter the comparisons. The process number and the test's name keep tests running at the same
    // time out of each other's folders.
    base_ = fs::canonical(fs::temp_directory_path()) /
            ("pwk-cli-" + std::to_string(getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(base_);
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
    fs::remove_all(base_);
  }

  // The folder is made even for an empty list, so a case without programs still has an existing,
  // empty folder to look in.
  void Put(const fs::path& folder, std::vector<const char*> names) {
    fs::create_directories(base_ / folder);
    for (const char* name : names) std::ofstream(base_ / folder / name) << "x";
  }

  fs::path base_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(Launcher, ProgramsBesideItElseInLibOfThePrefix) {
  const std::vector<const char*> all = {"PWK.EXE", "INSTALL.EXE", "README.EXE", "COMMAND.COM"};
  struct Case {
    const char* name;
    std::vector<const char*> beside, in_lib;
    const char* found;  // relative to the prefix; nullptr: none
  };
  // A folder counts only when it holds all four programs. In "three beside", bin lacks COMMAND.COM
  // and is passed over for the full set in lib; in "three in lib", README.EXE is missing and
  // nothing is found. When both folders are complete, bin wins.
  const Case cases[] = {
      {"beside", all, {}, "bin"},
      {"installed", {}, all, "lib/platterwick"},
      {"both", all, all, "bin"},
      {"three beside", {"PWK.EXE", "INSTALL.EXE", "README.EXE"}, all, "lib/platterwick"},
      {"three in lib", {}, {"PWK.EXE", "INSTALL.EXE", "COMMAND.COM"}, nullptr},
      {"none", {}, {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path prefix = fs::path(c.name);
    Put(prefix / "bin", c.beside);
    Put(prefix / "lib" / "platterwick", c.in_lib);
    fs::path found = cli::ProgramsFolder(base_ / prefix / "bin" / "platterwick");
    // An empty path is the answer for no folder found.
    EXPECT_EQ(found, c.found ? base_ / prefix / c.found : fs::path());
  }
}

TEST_F(Launcher, InstalledDriveIsTheChosenOneElseCElseD) {
  struct Case {
    bool c_has, d_has;
    char chosen, found;
  };
  // With no drive chosen, C is tried before D. A chosen drive is not swapped for the other: D
  // chosen while only C has the directory gives 0, not 'C'.
  const Case cases[] = {
      {true, true, 0, 'C'},   {false, true, 0, 'D'}, {false, false, 0, 0},
      {true, true, 'D', 'D'}, {true, false, 'D', 0}, {true, false, 'C', 'C'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("C ") + (c.c_has ? "has" : "lacks") + ", D " +
                 (c.d_has ? "has" : "lacks") + ", chosen " + (c.chosen ? c.chosen : '-'));
    // The cases share base_, so a PWK directory left by the case before would make a drive look
    // installed.
    fs::remove_all(base_ / "c");
    fs::remove_all(base_ / "d");
    fs::create_directories(base_ / "c");
    fs::create_directories(base_ / "d");
    if (c.c_has) fs::create_directories(base_ / "c" / "PWK");
    if (c.d_has) fs::create_directories(base_ / "d" / "PWK");
    host::DriveMap drives;
    // Both drives are mapped in each case, so the result depends only on whether PWK exists under
    // the root.
    drives.SetRoot('C', (base_ / "c").string());
    drives.SetRoot('D', (base_ / "d").string());
    EXPECT_EQ(cli::InstalledDrive(drives, c.chosen), c.found);
  }
}

}  // namespace
}  // namespace pwk
