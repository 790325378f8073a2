// The printer stream on its three kinds of target: the default file, a path, a spooler.
#include "host/printer.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/program_stop.hpp"
#include "host/unique_fd.hpp"
#include "tests/support/headless.hpp"

namespace pwk {
namespace {

using testing::HeadlessConsole;
using testing::ReadHostFile;
using testing::StopOf;
using testing::TempDrive;
using testing::WriteHostFile;

// The printer setting (PWK_PRINTER's value) is target; drive C is a temporary drive.
class Printing : public ::testing::Test {
 protected:
  void Target(const std::string& value) { target = value; }
  std::string Out(const char* name) const { return drive.Root() + "/" + name; }

  HeadlessConsole console;
  TempDrive drive;
  const host::DriveMap drives = drive.Drives();
  std::string target;
};

TEST_F(Printing, DefaultIsLpt1PrnInTheDataDirectoryAppendedRaw) {
  {
    host::PrinterStream printer(target, drives);
    EXPECT_FALSE(drive.Exists("LPT1.PRN")) << "opened before the first printed character";
    printer.WriteLine("\xc9\xcd\xbb Box");
    printer.Write("no end");
  }
  {
    host::PrinterStream second_run(target, drives);
    second_run.WriteLine();
    second_run.WriteLine("again");
  }
  EXPECT_EQ(drive.Read("LPT1.PRN"), "\xc9\xcd\xbb Box\r\nno end\r\nagain\r\n");
}

TEST_F(Printing, APathIsAppendedToAndNeverTruncated) {
  WriteHostFile(Out("printer.out"), "EARLIER\r\n");
  Target(Out("printer.out"));
  host::PrinterStream printer(target, drives);
  printer.WriteLine("LINE");
  printer.EndJob();  // a file has no jobs: it stays open
  printer.WriteLine("MORE");
  printer.Close();
  EXPECT_EQ(ReadHostFile(Out("printer.out")), "EARLIER\r\nLINE\r\nMORE\r\n");
}

TEST_F(Printing, EachPrintoutIsOneSpoolerJob) {
  // The command marks the end of every job it was given.
  Target("|{ cat; echo '<end of job>'; } >> '" + Out("spool.out") + "'");
  host::PrinterStream printer(target, drives);
  printer.WriteLine("FIRST 1");
  printer.WriteLine("FIRST 2");
  printer.EndJob();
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
  host::PrinterStream printer(target, drives);
  printer.WriteLine("X");
  printer.EndJob();
  const std::string status = ReadHostFile(Out("sigign"));
  ASSERT_EQ(status.rfind("SigIgn:", 0), 0u) << status;
  const unsigned long mask = std::stoul(status.substr(7), nullptr, 16);
  EXPECT_EQ(mask & (1ul << 12), 0u) << "the spooler inherited an ignored SIGPIPE";
}

TEST_F(Printing, FailuresStopWithTheirNumbers) {
  struct Case {
    const char* what;
    std::string target;
    int number;
    std::string detail;  // what standard error says, or how it begins
  } cases[] = {
      {"a spooler that fails", "|cat > /dev/null; exit 3", 160,
       "cannot print to |cat > /dev/null; exit 3: the spooler ended with status 3"},
      {"a spooler that cannot start", "|/nonexistent/lp", 160,
       "cannot print to |/nonexistent/lp: "},
      {"a spooler that quits before reading", "|exit 0", 160,
       "cannot print to |exit 0: Broken pipe"},
      {"a full device", "/dev/full", 101, "cannot print to /dev/full: No space left on device"},
      {"a directory of the path missing", "/nonexistent/dir/lp0", 3,
       "cannot print to /nonexistent/dir/lp0: No such file or directory"},
      {"a directory as the printer", "/tmp", 5, "cannot print to /tmp: Is a directory"},
      {"a FIFO that nobody reads", Out("fifo"), 160,
       "cannot print to " + Out("fifo") + ": no program is reading this FIFO"},
      // What the spooler says on its standard error ends the detail: its last line.
      {"a spooler that says why it fails",
       "|cat >/dev/null; echo 'lp: first' >&2; echo 'lp: the printer does not exist' >&2; exit 1",
       160,
       "cannot print to |cat >/dev/null; echo 'lp: first' >&2; echo 'lp: the printer does not "
       "exist' >&2; exit 1: the spooler ended with status 1: lp: the printer does not exist"},
      {"a spooler that says why before it reads", "|echo 'no such queue' >&2; exit 2", 160,
       "cannot print to |echo 'no such queue' >&2; exit 2: the spooler ended with status 2: no "
       "such queue"},
      {"a spooler that writes more errors than a pipe holds",
       "|yes 'a line of errors' | head -n 10000 >&2; cat >/dev/null; echo 'last words' >&2; "
       "exit 5",
       160,
       "cannot print to |yes 'a line of errors' | head -n 10000 >&2; cat >/dev/null; echo 'last "
       "words' >&2; exit 5: the spooler ended with status 5: last words"},
      {"a spooler whose words hold escape sequences",
       "|cat >/dev/null; printf '\\033[2J\\033]0;title\\007 \\303\\251t\\303\\251\\n\\n' >&2; "
       "exit 6",
       160, "the spooler ended with status 6: ?[2J?]0;title? \xc3\xa9t\xc3\xa9"},
  };
  ASSERT_EQ(::mkfifo(Out("fifo").c_str(), 0600), 0);
  for (const Case& c : cases) {
    Target(c.target);
    host::PrinterStream printer(target, drives);
    ProgramStop stop = StopOf(console.console, [&] {
      // Enough to fill a pipe, so a spooler that is gone is met by the writes.
      for (int i = 0; i < 2000; ++i) printer.WriteLine(std::string(70, 'x'));
      printer.EndJob();
    });
    EXPECT_EQ(stop.exit_code, c.number) << c.what;
    if (c.detail.starts_with("cannot"))
      EXPECT_EQ(stop.detail.substr(0, c.detail.size()), c.detail) << c.what;
    else
      EXPECT_TRUE(stop.detail.ends_with(c.detail)) << c.what << ": " << stop.detail;
  }
}

// A stop (Ctrl-C, SIGTERM) that the program's top level throws while a printer holds it,
// at the first look for one once ready says so.
class StopWhilePrinting : public Printing {
 protected:
  StopWhilePrinting() {
    SetStopPoll([this] {
      ++polls;
      if (!ready || ready()) throw ProgramStop{128 + SIGTERM, {}, {}};
    });
  }
  ~StopWhilePrinting() override { SetStopPoll(nullptr); }

  // Gone, or left a zombie for whoever reaps orphans here.
  static bool Gone(pid_t pid) {
    std::string state;
    try {
      state = ReadHostFile("/proc/" + std::to_string(pid) + "/stat");
    } catch (...) {
      return true;
    }
    const size_t paren = state.rfind(')');
    return paren == std::string::npos || state.substr(paren + 2, 1) == "Z";
  }

  int polls = 0;
  std::function<bool()> ready;
};

TEST_F(StopWhilePrinting, APrinterThatTakesNoMoreWaitsOnlyUntilTheStop) {
  ASSERT_EQ(::mkfifo(Out("fifo").c_str(), 0600), 0);
  // A reader that never reads: the FIFO fills and the writes must wait.
  host::UniqueFd reader = host::OpenFd(Out("fifo"), O_RDONLY | O_NONBLOCK);
  ASSERT_TRUE(reader);
  Target(Out("fifo"));
  host::PrinterStream printer(target, drives);
  ProgramStop stop = StopOf(console.console, [&] {
    for (int i = 0; i < 4000; ++i) printer.WriteLine(std::string(70, 'x'));
  });
  EXPECT_EQ(stop.exit_code, 128 + SIGTERM);
  EXPECT_EQ(polls, 1);
}

TEST_F(StopWhilePrinting, ASpoolerStillAtWorkIsEndedWithWhatItStarted) {
  // Each spooler writes its own pid and its child's to the file pids, then waits.
  const std::string pids_then =
      "echo $$ > '" + Out("pids") + "'; sleep 30 & echo $! >> '" + Out("pids") + "'; wait";
  struct Case {
    const char* what;
    std::string spooler;
    int lines;  // printed before the end of the job
  } cases[] = {
      {"a job that never ends", "|" + pids_then, 1},
      {"a spooler that reads nothing and ignores SIGTERM", "|trap '' TERM; " + pids_then, 4000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    polls = 0;
    std::remove(Out("pids").c_str());
    std::vector<pid_t> pids;
    ready = [&] {
      std::string text;
      try {
        text = ReadHostFile(Out("pids"));
      } catch (...) {
      }
      if (std::count(text.begin(), text.end(), '\n') != 2) return false;
      for (size_t at = 0; at < text.size(); at = text.find('\n', at) + 1)
        pids.push_back(std::stoi(text.substr(at)));
      return true;
    };
    {
      Target(c.spooler);
      host::PrinterStream printer(target, drives);
      ProgramStop stop = StopOf(console.console, [&] {
        for (int i = 0; i < c.lines; ++i) printer.WriteLine(std::string(70, 'x'));
        printer.EndJob();
      });
      EXPECT_EQ(stop.exit_code, 128 + SIGTERM);
      ASSERT_EQ(pids.size(), 2u);
      for (pid_t pid : pids) EXPECT_FALSE(Gone(pid)) << "pid " << pid << " before the close";
    }
    // The signals are sent by now; a process that took one may still be on its way out.
    for (pid_t pid : pids) {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (!Gone(pid) && std::chrono::steady_clock::now() < deadline) ::usleep(1000);
      EXPECT_TRUE(Gone(pid)) << "pid " << pid << " outlived the printer";
    }
  }
}

}  // namespace
}  // namespace pwk
