// A collection file that is a symbolic link into another folder (a synced one): data
// entry, an edit save and an import all write at the link's target, and the link stays.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "collections/edit_session.hpp"
#include "exchange/subcommands.hpp"
#include "host/data_lock.hpp"
#include "store/entry_store.hpp"
#include "tests/support/command_run.hpp"
#include "tests/support/directory_listing.hpp"
#include "tests/support/headless.hpp"

namespace pwk::exchange {
namespace {

using testing::ImportOf;
using testing::Listing;

namespace fs = std::filesystem;

// The three steps run in order on one drive, and each expected text holds what the earlier steps
// left, so a step cannot be moved or dropped without changing the later texts.
TEST(LinkedCollection, EveryWriteGoesToTheTargetAndTheLinkStays) {
  testing::TempDrive drive;
  for (const char* name : {"CDDATA.DAT", "CTDATA.DAT", "ALDATA.DAT", "ETDATA.DAT", "WISHFILE.DAT"})
    drive.Write(name, "");
  const std::string synced = drive.Root() + "/synced";
  fs::create_directory(synced);
  testing::WriteHostFile(synced + "/discs.dat", "OLD\r\nONE\r\n");
  // The plain file has to go first: create_symlink fails when its path already exists.
  fs::remove(drive.Data("CDDATA.DAT"));
  // A relative link, as a synced folder's usually is.
  fs::create_symlink("../synced/discs.dat", drive.Data("CDDATA.DAT"));
  const std::string link = drive.Data("CDDATA.DAT");
  std::vector<std::string> pwk_files = Listing(drive.Root() + "/PWK");
  // The listing was taken before any save, so the lock file is added by hand, at the front because
  // vectors compare in order.
  pwk_files.insert(pwk_files.begin(), host::kLockFileName);  // made by the first save

  struct Step {
    const char* name;
    std::function<void()> run;
    std::string after;
  } steps[] = {
      {"data entry",
       [&] {
         Entry entry{"NEW", "TWO"};
         AppendEntries(link, &entry, 1);
       },
       "OLD\r\nONE\r\nNEW\r\nTWO\r\n"},
      {"an edit save",
       [&] {
         EntryStore store;
         EditedFile file = LoadForEdit(store, link);
         // Entries count from 1, two lines each, so entry 1 is OLD / ONE and its title line
         // becomes EDITED.
         ChooseEntry(store, file, 1);
         store.SetTitle(1, "EDITED");
         // A failed ASSERT here leaves only the lambda; the loop still makes its checks.
         ASSERT_EQ(SaveEdit(store, file, false), EditSave::kSaved);
       },
       "OLD\r\nEDITED\r\nNEW\r\nTWO\r\n"},
      {"an import into two collections",
       [&] {
         const std::string input = drive.Root() + "/in.csv";
         testing::WriteHostFile(input, "media,artist,title\ncd,abba,waterloo\ntape,x,y\n");
         StringOutput out, err;
         const CommandContext context{host::Settings{.drives = drive.Drives()}, std::nullopt, &out,
                                      &err};
         ASSERT_EQ(RunImport(ImportOf(input), context), 0) << err.text;
       },
       "OLD\r\nEDITED\r\nNEW\r\nTWO\r\nABBA\r\nWATERLOO\r\n"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.run();
    // symlink_status looks at the link itself, where status would follow it to the target.
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    EXPECT_EQ(testing::ReadHostFile(synced + "/discs.dat"), step.after);
    // A temporary file left beside the target would show up here, and one left beside the link in
    // the next check.
    EXPECT_EQ(Listing(synced), std::vector<std::string>{"discs.dat"});
    EXPECT_EQ(Listing(drive.Root() + "/PWK"), pwk_files);
  }
  // The import's tape row lands here, upper-cased; no earlier step writes this file.
  EXPECT_EQ(drive.Read("CTDATA.DAT"), "X\r\nY\r\n");
}

}  // namespace
}  // namespace pwk::exchange
