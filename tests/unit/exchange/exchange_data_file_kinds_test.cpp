// A collection file that is no regular file: every subcommand that reads or writes it
// says which file and what it is on one line, at once, and writes nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "base/clock.hpp"
#include "exchange/subcommands.hpp"
#include "tests/support/command_run.hpp"
#include "tests/support/headless.hpp"

namespace pwk::exchange {
namespace {

using testing::ImportOf;

// Opening a FIFO to read normally blocks until a writer comes, and none comes here: a subcommand
// that simply opened it would hang the test rather than fail it.
TEST(DataFileKinds, AFifoOrADirectoryIsNamedAndNeverWaitedOn) {
  struct Kind {
    const char* name;
    // Returns void because ASSERT_EQ needs that; a failed mkfifo leaves the lambda, not the whole
    // test.
    std::function<void(const std::string&)> make;
  } kinds[] = {
      {"a FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
      {"a directory", [](const std::string& path) { std::filesystem::create_directory(path); }},
  };
  for (const Kind& kind : kinds) {
    // A new drive for each kind, since mkfifo fails on a path that exists. CDDATA.DAT is left out
    // of the empty files for the same reason.
    testing::TempDrive drive;
    for (const char* name :
         {"CTDATA.DAT", "ALDATA.DAT", "ETDATA.DAT", "WISHFILE.DAT", "CONFIG.DAT"})
      drive.Write(name, "");
    const std::string path = drive.Data("CDDATA.DAT");
    kind.make(path);
    const std::string input = drive.Root() + "/in.csv";
    // The one row is a cd, so the import has to do with CDDATA.DAT.
    testing::WriteHostFile(input, "media,artist,title\ncd,a,b\n");
    const FixedClock clock(testing::kTestDay);
    struct Command {
      const char* name;
      std::function<int(const CommandContext&)> run;
    } commands[] = {
        {"import", [&](const CommandContext& c) { return RunImport(ImportOf(input), c); }},
        {"import --dry-run",
         [&](const CommandContext& c) { return RunImport(ImportOf(input, true), c); }},
        {"export",
         [&](const CommandContext& c) {
           return RunExport({{'D'}, Format::kCsv, ""}, c);
         }},
        {"print",
         [&](const CommandContext& c) {
           return RunPrint({'D', {}}, c);
         }},
    };
    for (const Command& command : commands) {
      SCOPED_TRACE(std::string(kind.name) + ", " + command.name);
      // Fresh for each command, so the count of line ends below is that of one command's message.
      StringOutput out, err;
      const CommandContext context{host::Settings{.drives = drive.Drives()}, std::nullopt, &out,
                                   &err, &clock};
      EXPECT_EQ(command.run(context), kExitFiles);
      EXPECT_NE(err.text.find(path + ": is " + kind.name + ", not a regular file"),
                std::string::npos)
          << err.text;
      EXPECT_EQ(std::count(err.text.begin(), err.text.end(), '\n'), 1) << err.text;
      // The import stops before it changes a neighbouring file too.
      EXPECT_EQ(drive.Read("CTDATA.DAT"), "");
    }
  }
}

}  // namespace
}  // namespace pwk::exchange
