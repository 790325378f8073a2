// The printer stream on its three kinds of target: the default file, a path, a spooler.
#include "shell/printer.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/headless.hpp"

namespace pwk {
namespace {

using testing::HeadlessConsole;
using testing::ReadHostFile;
using testing::StopOf;
using testing::TempDrive;
using testing::WriteHostFile;

// Gives each test a temporary drive and no PWK_PRINTER. The variable and the working directory
// belong to the whole process, so both are put back afterwards for the tests that follow.
class Printing : public ::testing::Test {
 protected:
  void SetUp() override {
    // The value is copied before unsetenv, after which the pointer from getenv may no longer be
    // used. An empty saved_ records that the variable was not set, and TearDown then unsets it
    // again.
    if (const char* old = getenv("PWK_PRINTER")) saved_ = old;
    unsetenv("PWK_PRINTER");
    old_cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(drive.Root() + "/PWK");
  }
  void TearDown() override {
    // TearDown runs before the members are destroyed, so the process has left the temporary folder
    // by the time drive goes.
    std::filesystem::current_path(old_cwd_);
    if (saved_)
      setenv("PWK_PRINTER", saved_->c_str(), 1);
    else
      unsetenv("PWK_PRINTER");
  }
  // The tests call this before they construct the PrinterStream that is to use the target.
  void Target(const std::string& value) { setenv("PWK_PRINTER", value.c_str(), 1); }
  std::string Out(const char* name) const { return drive.Root() + "/" + name; }

  HeadlessConsole console;
  TempDrive drive;

 private:
  std::optional<std::string> saved_;
  std::filesystem::path old_cwd_;
};

TEST_F(Printing, DefaultIsLpt1PrnInTheDataDirectoryAppendedRaw) {
  {
    PrinterStream printer;
    EXPECT_FALSE(drive.Exists("LPT1.PRN")) << "opened before the first printed character";
    printer.WriteLine("\xc9\xcd\xbb Box");
    printer.Write("no end");
  }
  {
    // A second stream must append to the first one's file. Its empty WriteLine ends the line left
    // open by "no end", so the two runs join without a gap or a lost character.
    PrinterStream second_run;
    second_run.WriteLine();
    second_run.WriteLine("again");
  }
  EXPECT_EQ(drive.Read("LPT1.PRN"), "\xc9\xcd\xbb Box\r\nno end\r\nagain\r\n");
}

TEST_F(Printing, APathIsAppendedToAndNeverTruncated) {
  WriteHostFile(Out("printer.out"), "EARLIER\r\n");
  Target(Out("printer.out"));
  PrinterStream printer;
  printer.WriteLine("LINE");
  printer.EndJob();  // a file has no jobs: it stays open
  printer.WriteLine("MORE");
  printer.Close();
  EXPECT_EQ(ReadHostFile(Out("printer.out")), "EARLIER\r\nLINE\r\nMORE\r\n");
}

TEST_F(Printing, EachPrintoutIsOneSpoolerJob) {
  // The command marks the end of every job it was given.
  Target("|{ cat; echo '<end of job>'; } >> '" + Out("spool.out") + "'");
  PrinterStream printer;
  printer.WriteLine("FIRST 1");
  printer.WriteLine("FIRST 2");
  printer.EndJob();
  // The file is read straight after EndJob, so EndJob has to wait for the command to finish: the
  // marker is written only once cat has met the end of its input.
  EXPECT_EQ(ReadHostFile(Out("spool.out")), "FIRST 1\r\nFIRST 2\r\n<end of job>\n");
  printer.WriteLine("SECOND");
  printer.EndJob();
  printer.EndJob();  // a printout that printed nothing starts no job
  EXPECT_EQ(ReadHostFile(Out("spool.out")),
            "FIRST 1\r\nFIRST 2\r\n<end of job>\nSECOND\r\n<end of job>\n");
}

TEST_F(Printing, TheSpoolerRunsWithSigpipeAtItsDefault) {
  // SIGPIPE is signal 13, bit 12 of the mask of ignored signals.
  Target("|cat > /dev/null; grep SigIgn /proc/$$/status > '" + Out("sigign") + "'");
  PrinterStream printer;
  printer.WriteLine("X");
  printer.EndJob();
  const std::string status = ReadHostFile(Out("sigign"));
  // An assertion, because the parsing below relies on this seven-character prefix.
  ASSERT_EQ(status.rfind("SigIgn:", 0), 0u) << status;
  // stoul skips the blank space after the prefix and reads the mask as hexadecimal. An ignored
  // SIGPIPE would show as 0x1000, which is 1 shifted left by 12. Ignored signals stay ignored
  // across exec, so the child has to reset it.
  const unsigned long mask = std::stoul(status.substr(7), nullptr, 16);
  EXPECT_EQ(mask & (1ul << 12), 0u) << "the spooler inherited an ignored SIGPIPE";
}

TEST_F(Printing, FailuresStopWithTheirNumbers) {
  struct Case {
    const char* what;
    std::string target;
    int number;
  } cases[] = {
      {"a spooler that fails", "|cat > /dev/null; exit 3", 160},
      {"a spooler that cannot start", "|/nonexistent/lp", 160},
      {"a spooler that quits before reading", "|exit 0", 160},
      {"a full device", "/dev/full", 101},
      {"a directory of the path missing", "/nonexistent/dir/lp0", 3},
      {"a directory as the printer", "/tmp", 5},
  };
  for (const Case& c : cases) {
    Target(c.target);
    PrinterStream printer;
    // Writing and ending the job are both inside the call, since a failure may surface in either.
    // The 2000 lines of 72 bytes make 144,000 bytes, more than a default Linux pipe holds. The
    // command that exits with 3 reads them all, so only its exit status tells of the failure.
    ProgramStop stop = StopOf([&] {
      // Enough to fill a pipe, so a spooler that is gone is met by the writes.
      for (int i = 0; i < 2000; ++i) printer.WriteLine(std::string(70, 'x'));
      printer.EndJob();
    });
    EXPECT_EQ(stop.exit_code, c.number) << c.what;
  }
}

}  // namespace
}  // namespace pwk
