// An import into several collections killed at each step of its change, then one clean
// run of another writing program: the collections are all as they were or all imported,
// and no temporary file, change record or lock file is left.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "exchange/subcommands.hpp"
#include "host/data_lock.hpp"
#include "host/replacement_file.hpp"
#include "store/entry_store.hpp"
#include "tests/support/headless.hpp"

namespace pwk::exchange {
namespace {

// An import of the file with every other option at its default.
ImportRequest ImportOf(const std::string& file, bool dry_run = false) {
  ImportRequest request;
  request.file = file;
  request.dry_run = dry_run;
  return request;
}

const std::vector<std::string> kDataFiles = {"CDDATA.DAT", "CTDATA.DAT", "ALDATA.DAT", "ETDATA.DAT",
                                             "WISHFILE.DAT"};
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

int gStepsLeft = 0;
void KillAtTheStep(host::SaveStep) {
  if (--gStepsLeft == 0) ::raise(SIGKILL);
}

// Runs the action in a process of its own; true when it was killed.
template <typename Action>
bool InAProcess(Action action) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    action();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

std::vector<std::string> Listing(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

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
    const bool was_killed = InAProcess([&] {
      gStepsLeft = step;
      host::SetSaveStepHook(KillAtTheStep);
      StringOutput out, err;
      const CommandContext context{host::Settings{.drives = drive.Drives()}, std::nullopt, &out,
                                   &err};
      RunImport(ImportOf(input), context);
    });
    // The clean run: data entry into a collection the import did not touch.
    ASSERT_FALSE(InAProcess([&] {
      Entry entry{"CLEAN", "RUN"};
      AppendEntries(drive.Data("ETDATA.DAT"), &entry, 1);
    }));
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
