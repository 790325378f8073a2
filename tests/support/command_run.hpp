#pragma once
// The platterwick subcommands run on a temporary drive: their output and their errors
// kept, the clock fixed.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/clock.hpp"
#include "exchange/command_io.hpp"
#include "exchange/subcommands.hpp"
#include "host/settings.hpp"
#include "tests/support/headless.hpp"

namespace pwk::testing {

// The five data files.
inline const std::vector<std::string> kDataFiles = {"CDDATA.DAT", "CTDATA.DAT", "ALDATA.DAT",
                                                    "ETDATA.DAT", "WISHFILE.DAT"};
// An owner's profile with every line filled in.
inline constexpr std::string_view kOwnerConfig =
    "JANE OWNER\r\n12 ELM STREET\r\n4B\r\nSPRINGFIELD\r\nIL\r\n62701\r\n\xEB\r\n";

// A fixture for the subcommands; a test run at another time gives it its own.
class CommandRun : public ::testing::Test {
 protected:
  CommandRun() : clock(kTestDay) {}
  explicit CommandRun(LocalTime now) : clock(now) {}

  // The context of one run on the drive, with these settings otherwise; what the last
  // run wrote is emptied first.
  exchange::CommandContext Context(host::Settings settings = {}) {
    out.text.clear();
    err.text.clear();
    settings.drives = drive.Drives();
    return exchange::CommandContext{settings, std::nullopt, &out, &err, &clock};
  }

  FixedClock clock;
  TempDrive drive;
  exchange::StringOutput out;
  exchange::StringOutput err;
};

// The same on a drive whose five data files are empty and whose owner is filled in.
class EmptyDataRun : public CommandRun {
 protected:
  void SetUp() override {
    for (const std::string& name : kDataFiles) drive.Write(name, "");
    drive.Write("CONFIG.DAT", kOwnerConfig);
  }
};

// An import of the file with every other option at its default.
inline exchange::ImportRequest ImportOf(const std::string& file, bool dry_run = false) {
  exchange::ImportRequest request;
  request.file = file;
  request.dry_run = dry_run;
  return request;
}

}  // namespace pwk::testing
