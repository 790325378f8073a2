// An import into several collections killed at each step of its change, then one clean
// run of another writing program: the collections are all as they were or all imported,
// and no temporary file, change record or lock file is left.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "exchange/subcommands.hpp"
#include "host/data_lock.hpp"
#include "store/entry_store.hpp"
#include "tests/support/command_run.hpp"
#include "tests/support/directory_listing.hpp"
#include "tests/support/headless.hpp"
#include "tests/support/killed_child.hpp"

namespace pwk::exchange {
namespace {

using testing::ImportOf;
using testing::kDataFiles;
using testing::Listing;

// The three collections the import changes, before and after it.
struct Collection {
  const char* name;
  std::string before, after;
};
const std::vector<Collection> kChanged = {
    {"CDDATA.DAT", "OLD\r\nDISC\r\n", "OLD\r\nDISC\r\nABBA\r\nWATERLOO\r\n"},
    {"CTDATA.DAT", "OLD\r\nTAPE\r\n", "OLD\r\nTAPE\r\nQUEEN\r\nJAZZ\r\n"},
    {"ALDATA.DAT", "", "YES\r\nFRAGILE\r\n"},
};

TEST(ImportKilled, AtEveryStepItIsAllOrNothingAfterTheNextWriter) {
  int killed = 0, all_new = 0;
  for (int step = 1;; ++step) {
    SCOPED_TRACE("killed at step " + std::to_string(step));
    testing::TempDrive drive;
    for (const std::string& name : kDataFiles) drive.Write(name, "");
    for (const Collection& c : kChanged) drive.Write(c.name, c.before);
    const std::string input = drive.Root() + "/collection.csv";
    testing::WriteHostFile(input,
                           "media,artist,title\ncd,abba,waterloo\ntape,queen,jazz\n"
                           "album,yes,fragile\n");
    const auto import = [&] {
      StringOutput out, err;
      const CommandContext context{host::Settings{.drives = drive.Drives()}, std::nullopt, &out,
                                   &err};
      RunImport(ImportOf(input), context);
      return 0;
    };
    // Killed at the step-th step of any kind.
    const bool was_killed = testing::KilledAt(std::nullopt, step, import).killed;
    // The clean run: data entry into a collection the import did not touch.
    const auto clean_run = [&] {
      Entry entry{"CLEAN", "RUN"};
      AppendEntries(drive.Data("ETDATA.DAT"), &entry, 1);
      return 0;
    };
    ASSERT_FALSE(testing::InAChild(clean_run).killed);
    EXPECT_EQ(drive.Read("ETDATA.DAT"), "CLEAN\r\nRUN\r\n");
    const bool is_new = drive.Read("CDDATA.DAT") == kChanged[0].after;
    for (const Collection& c : kChanged)
      EXPECT_EQ(drive.Read(c.name), is_new ? c.after : c.before) << c.name;
    std::vector<std::string> expected = kDataFiles;
    expected.push_back(host::kLockFileName);  // made by the first save, kept
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Listing(drive.Root() + "/PWK"), expected);
    all_new += is_new;
    if (!was_killed) {
      EXPECT_TRUE(is_new) << "the import ran to its end";
      break;
    }
    ++killed;
    ASSERT_LT(step, 100) << "the import never ended";
  }
  // Kills before the record is in place leave all old, those after it all new.
  EXPECT_GT(all_new, 1);
  EXPECT_LT(all_new, killed);
}

}  // namespace
}  // namespace pwk::exchange
