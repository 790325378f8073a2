// No way out of a file, printer, copy or program start leaves a descriptor open: the
// stops above all, which unwind past the code that opened it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "command/interpreter.hpp"
#include "host/host_files.hpp"
#include "host/printer.hpp"
#include "installer/interpreter_start.hpp"
#include "tests/support/headless.hpp"

namespace pwk {
namespace {

using testing::HeadlessConsole;
using testing::TempDrive;

// Listing the directory itself holds a descriptor open, which is counted too. It is there in each
// call alike, so it drops out when two counts are compared.
int OpenDescriptors() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    ++count;
  return count;
}

struct Case {
  const char* name;
  std::function<void()> run;
};

class Descriptors : public ::testing::Test {
 protected:
  // Runs every case as the program's top level would, and counts the descriptors around it.
  void ExpectNoneLeft(const std::vector<Case>& cases) {
    // The count is taken anew for each case, so a descriptor left by one is not charged to the
    // next. Whether the case stops or runs to its end is not checked here, only that the count
    // comes back to where it was.
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const int before = OpenDescriptors();
      testing::StopOf(console.console, [&] {
        testing::WithWriteFault(fault, [&] {
          c.run();
          return 0;
        });
      });
      EXPECT_EQ(OpenDescriptors(), before);
    }
  }

  HeadlessConsole console;
  TempDrive drive;
  // Initialised from the drive, so it must stay declared after it.
  const host::DriveMap drives = drive.Drives();
  // Read at each run of a case: a test sets it between two calls of ExpectNoneLeft, and it then
  // holds for all cases of the second.
  host::WriteFault fault;
};

TEST_F(Descriptors, HostFilesCloseOnEveryPath) {
  drive.Write("DATA.DAT", "A\r\nB\r\n");
  const std::string data = drive.Data("DATA.DAT");
  const std::string missing = drive.Data("MISSING.DAT");
  ExpectNoneLeft({
      {"a whole read", [&] { host::TextReader(data).ReadLine(10); }},
      {"a read that stops half way",
       [&] {
         host::TextReader reader(data);
         // One of the two lines is still unread when the stop is raised, so the file is open and
         // only the reader's destructor can close it.
         reader.ReadLine(10);
         IoCheck(kErrDeviceRead, "stopped");
       }},
      {"a missing file to read", [&] { host::TextReader reader(missing); }},
      {"a missing file required", [&] { host::RequireFile(missing); }},
      {"a file created", [&] { host::CreateFile(drive.Data("NEW.DAT"), "X\r\n"); }},
      {"an append", [&] { host::AppendLines(data, "C\r\n"); }},
      {"a replacement", [&] { host::ReplaceFile(data, "D\r\n"); }},
  });
  // With 0 bytes let through, the first write fails, after the earlier cases have run with no
  // fault set.
  fault = {0, ENOSPC};
  ExpectNoneLeft({
      {"a create on a full disk", [&] { host::CreateFile(drive.Data("FULL.DAT"), "X\r\n"); }},
      {"an append on a full disk", [&] { host::AppendToFile(data, "E\r\n"); }},
      {"a replacement on a full disk", [&] { host::ReplaceFile(data, "F\r\n"); }},
  });
}

TEST_F(Descriptors, PrinterTargetsCloseWithTheJobOrTheStop) {
  // The setting is copied into the returned function, which runs only after this call has ended. A
  // stop in WriteLine skips EndJob, so the printer must then close its target while unwinding.
  const auto print = [&](std::string setting) {
    return [this, setting] {
      host::PrinterStream printer(setting, drives);
      printer.WriteLine("LINE");
      printer.EndJob();
    };
  };
  // A setting that begins with a bar is run as a shell command. The last one may exit before the
  // line reaches it, so the write can meet a closed pipe.
  ExpectNoneLeft({
      {"the default file", print("")},
      {"a missing directory", print(drive.Root() + "/no/such/lp0")},
      {"a spooler", print("|cat >/dev/null")},
      {"a spooler that fails", print("|cat >/dev/null; exit 3")},
      {"a spooler that reads nothing", print("|exit 0")},
  });
}

TEST_F(Descriptors, CopyAndInterpreterStartCloseTheirFiles) {
  drive.Write("PWK.EXE", "program");
  // Both paths are captured by value because the copy runs later, inside ExpectNoneLeft. The
  // callback throws away the text it is given.
  const auto copy = [&](std::string from, std::string to) {
    return [this, from, to] { command::CopyCommand(drives, from, to, [](std::string_view) {}); };
  };
  ExpectNoneLeft({
      {"a copy", copy("C:\\PWK\\PWK.EXE", "C:\\PWK\\COPY.EXE")},
      {"a copy from a missing file", copy("C:\\PWK\\NONE.EXE", "C:\\PWK\\COPY.EXE")},
      {"a copy into a missing folder", copy("C:\\PWK\\PWK.EXE", "C:\\NONE\\COPY.EXE")},
      {"an interpreter writing on the console",
       [&] {
         install::StartInterpreter(console.console, "/bin/sh", "-c echo",
                                   install::InterpreterOutput::kIntoConsole);
       }},
      {"a Ctrl-C while the interpreter's output is shown",
       [&] {
         // The break is requested before the start, so it is already pending when the output comes
         // to be shown.
         console.keys.RequestBreak();
         install::StartInterpreter(console.console, "/bin/sh", "-c echo",
                                   install::InterpreterOutput::kIntoConsole);
       }},
  });
  ExpectNoneLeft({
      {"an interpreter that cannot start",
       [&] {
         // No program exists at this path, so whatever was opened to carry its output must be
         // closed without a child ever having run it.
         install::StartInterpreter(console.console, "/no/such/interpreter", "/C CLS",
                                   install::InterpreterOutput::kIntoConsole);
       }},
  });
}

}  // namespace
}  // namespace pwk
