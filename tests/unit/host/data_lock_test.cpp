// The data directory's lock, the durable rewrite through a small buffer, and the clearing
// of what dead saves left: with other processes holding locks where users would run them.
#include "host/data_lock.hpp"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/host_files.hpp"
#include "host/leftovers.hpp"
#include "host/replacement_file.hpp"
#include "store/entry_store.hpp"
#include "tests/support/directory_listing.hpp"
#include "tests/support/headless.hpp"

namespace pwk {
namespace {

using testing::HeadlessConsole;
using testing::Listing;
using testing::ReadHostFile;
using testing::StopOf;
using testing::TempDrive;
using testing::WriteHostFile;

// A second process that takes a lock on a path when told, holds it until told again,
// and answers through pipes; no waiting on time anywhere.
class OtherProcess {
 public:
  OtherProcess() {
    if (::pipe(to_) != 0 || ::pipe(from_) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) Serve();
    ::close(to_[0]);
    ::close(from_[1]);
  }
  ~OtherProcess() {
    ::close(to_[1]);  // end of orders: the child exits
    ::close(from_[0]);
    int status;
    ::waitpid(pid_, &status, 0);
  }
  // Tries a lock without waiting: 'y' it got it (and holds it), 'n' another holds one.
  char TryLock(const std::string& path, int operation) { return Ask('t', path, operation); }
  // Lets its lock go.
  void Release() { Ask('r', "", 0); }

 private:
  char Ask(char order, const std::string& path, int operation) {
    std::string message(1, order);
    message += static_cast<char>(operation);
    message += path;
    message.resize(512, '\0');
    if (::write(to_[1], message.data(), message.size()) != 512) throw std::runtime_error("write");
    char answer = 0;
    if (::read(from_[0], &answer, 1) != 1) throw std::runtime_error("read");
    return answer;
  }
  [[noreturn]] void Serve() {
    ::close(to_[1]);
    ::close(from_[0]);
    int held = -1;
    char message[512];
    while (::read(to_[0], message, sizeof message) == static_cast<ssize_t>(sizeof message)) {
      char answer = 'y';
      if (message[0] == 't') {
        int fd = ::open(message + 2, O_RDONLY);
        if (fd < 0 || ::flock(fd, message[1] | LOCK_NB) != 0) {
          answer = 'n';
          if (fd >= 0) ::close(fd);
        } else {
          held = fd;
        }
      } else if (held >= 0) {
        ::close(held);
        held = -1;
      }
      if (::write(from_[1], &answer, 1) != 1) break;
    }
    ::_exit(0);
  }
  int to_[2];
  int from_[2];
  pid_t pid_;
};

class DataLockTest : public ::testing::Test {
 protected:
  void TearDown() override {
    host::InjectWriteFault({});
    host::SetSaveStepHook(nullptr);
  }
  std::string Pwk() const { return drive.Root() + "/PWK"; }
  HeadlessConsole console;
  TempDrive drive;
};

// The lock is on a lock file in the directory that the first save makes and that stays.
TEST_F(DataLockTest, ExcludesOtherProcessesWhileHeldAndNested) {
  OtherProcess other;
  const std::string lock_file = Pwk() + "/" + host::kLockFileName;
  {
    host::DataLock outer(Pwk());
    ASSERT_TRUE(outer.Held());
    EXPECT_EQ(other.TryLock(lock_file, LOCK_SH), 'n');
    {
      host::DataLock inner(Pwk());  // the same process: no wait
      EXPECT_TRUE(inner.Held());
    }
    // The inner one's end does not let the outer hold go.
    EXPECT_EQ(other.TryLock(lock_file, LOCK_EX), 'n');
  }
  EXPECT_EQ(other.TryLock(lock_file, LOCK_EX), 'y') << "let go with the last hold";
  other.Release();
  EXPECT_EQ(Listing(Pwk()), std::vector<std::string>{host::kLockFileName}) << "kept";
}

TEST_F(DataLockTest, SharedLocksExcludeWritersOnly) {
  OtherProcess other;
  const std::string lock_file = Pwk() + "/" + host::kLockFileName;
  { host::DataLock first_save(Pwk()); }
  {
    host::DataLock reading(Pwk(), host::DataLock::Mode::kShared);
    EXPECT_EQ(other.TryLock(lock_file, LOCK_EX), 'n');
    EXPECT_EQ(other.TryLock(lock_file, LOCK_SH), 'y');
    other.Release();
    host::DataLock nested(Pwk(), host::DataLock::Mode::kShared);
    EXPECT_THROW(host::DataLock widened(Pwk()), std::logic_error);
  }
  EXPECT_TRUE(std::filesystem::exists(lock_file));
}

// Saves make the lock file; readers, the setting up of a folder and a start that finds
// nothing to clear do not. Its mode follows the folder's writers.
TEST_F(DataLockTest, OnlyASaveMakesTheLockFileWithTheModeOfTheFoldersWriters) {
  const std::string lock_file = Pwk() + "/" + host::kLockFileName;
  using Mode = host::DataLock::Mode;
  struct Case {
    const char* what;
    std::function<bool()> take;  // whether the lock was held
    bool made;
  } cases[] = {
      {"a reader", [&] { return host::DataLock(Pwk(), Mode::kShared).Held(); }, false},
      {"setting up",
       [&] {
         host::DataLock lock(Pwk(), Mode::kExclusive, host::DataLock::LockFile::kUseIfPresent);
         host::CreateFile(Pwk() + "/CDDATA.DAT");  // a save nested in it goes on without
         return lock.Held();
       },
       false},
      {"a start with nothing to clear",
       [&] {
         host::RemoveLeftovers(Pwk());
         return false;
       },
       false},
      {"a save", [&] { return host::DataLock(Pwk()).Held(); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(lock_file);
    EXPECT_EQ(c.take(), c.made);
    EXPECT_EQ(std::filesystem::exists(lock_file), c.made);
  }
  // A start that finds a dead save's file makes it to clear that file.
  std::filesystem::remove(lock_file);
  WriteHostFile(Pwk() + "/.pwk-CDDATA.DAT-Ab12Cd", "dead");
  host::RemoveLeftovers(Pwk());
  EXPECT_EQ(Listing(Pwk()), (std::vector<std::string>{host::kLockFileName, "CDDATA.DAT"}));

  struct Rights {
    mode_t folder, lock_file;
  } rights[] = {{0755, 0600}, {0775, 0660}, {0770, 0660}, {0777, 0666}, {0733, 0666}};
  for (const Rights& r : rights) {
    SCOPED_TRACE(r.folder);
    std::filesystem::remove(lock_file);
    ASSERT_EQ(::chmod(Pwk().c_str(), r.folder), 0);
    { host::DataLock save(Pwk()); }
    struct stat info;
    ASSERT_EQ(::stat(lock_file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, r.lock_file);
  }
}

TEST_F(DataLockTest, AMissingDirectoryHoldsNothing) {
  host::DataLock lock(drive.Root() + "/NOWHERE");
  EXPECT_FALSE(lock.Held());
  host::DataLock empty("");
  EXPECT_FALSE(empty.Held());
}

TEST_F(DataLockTest, TemporaryNames) {
  struct Case {
    const char* name;
    bool temporary;
  } cases[] = {
      {".pwk-CDDATA.DAT-a1B2c3", true},
      {".pwk-CONFIG.DAT-XXXXXX", true},
      {".pwk-WISHFILE.DAT-000000", true},
      {".pwk-README-abcdef", true},
      {".pwk-CDDATA.DAT-a1B2c", false},    // five
      {".pwk-CDDATA.DAT-a1B2c34", false},  // seven
      {".pwk-cddata.dat-a1B2c3", false},   // not a name the programs write
      {".pwk-CDDATA.DAT.a1B2c3", false},
      {".pwk-CDDATA.DAT-a1B2c!", false},
      {".pwk--a1B2c3", false},
      {".pwk-TOOLONGNAME.DAT-a1B2c3", false},
      {".pwk-CDDATA.DATA-a1B2c3", false},
      {".pwk-CDDATA.-a1B2c3", false},
      {".pwk-notes", false},
      {"pwk-CDDATA.DAT-a1B2c3", false},
      {"MY NOTES.TXT", false},
      {".hidden", false},
      {".pwk-lock", false},        // the lock file
      {".pwk-LOCK-a1B2c3", true},  // one that was being made
  };
  for (const Case& c : cases) EXPECT_EQ(host::IsTemporaryName(c.name), c.temporary) << c.name;
  EXPECT_EQ(host::TemporaryTemplate("/x/PWK/CDDATA.DAT"), "/x/PWK/.pwk-CDDATA.DAT-XXXXXX");
}

// Dead saves' files go; a live save's file, and everything of the user's, stays.
TEST_F(DataLockTest, ClearsOnlyWhatDeadSavesLeft) {
  const std::string pwk = Pwk();
  const std::vector<std::string> dead = {".pwk-CDDATA.DAT-Ab12Cd", ".pwk-CDDATA.DAT-zz99ZZ",
                                         ".pwk-CONFIG.DAT-q1w2e3"};
  const std::vector<std::string> users = {"MY NOTES.TXT", ".hidden", ".pwk-notes",
                                          ".pwk-cddata.dat-Ab12Cd", ".pwk-CDDATA.DAT-Ab12C"};
  for (const std::string& name : dead) WriteHostFile(pwk + "/" + name, "A\r\nT\r\n");
  for (const std::string& name : users) WriteHostFile(pwk + "/" + name, "mine");
  const std::string live = ".pwk-ALDATA.DAT-L1v3Sv";
  WriteHostFile(pwk + "/" + live, "being written");
  // Of the temporary form but not a regular file: left alone.
  std::filesystem::create_directory(pwk + "/.pwk-ETDATA.DAT-d1rect");
  ASSERT_EQ(::mkfifo((pwk + "/.pwk-CTDATA.DAT-f1f0ff").c_str(), 0600), 0);
  std::filesystem::create_symlink(pwk + "/MY NOTES.TXT", pwk + "/.pwk-CDDATA.DAT-L1nk00");
  OtherProcess writer;
  ASSERT_EQ(writer.TryLock(pwk + "/" + live, LOCK_EX), 'y');

  std::vector<std::string> found;
  for (const host::Leftover& leftover : host::FindLeftovers(pwk)) {
    found.push_back(leftover.name);
    EXPECT_EQ(leftover.size, 6u);
  }
  EXPECT_EQ(found, dead);
  for (const std::string& name : dead) EXPECT_TRUE(drive.Exists(name)) << "a check removes nothing";

  std::vector<std::string> removed;
  for (const host::Leftover& leftover : host::RemoveLeftovers(pwk))
    removed.push_back(leftover.name);
  EXPECT_EQ(removed, dead);
  for (const std::string& name : dead) EXPECT_FALSE(drive.Exists(name)) << name;
  for (const std::string& name : users) EXPECT_EQ(drive.Read(name), "mine") << name;
  EXPECT_EQ(drive.Read(live), "being written");
  EXPECT_TRUE(std::filesystem::is_directory(pwk + "/.pwk-ETDATA.DAT-d1rect"));
  EXPECT_TRUE(std::filesystem::is_fifo(pwk + "/.pwk-CTDATA.DAT-f1f0ff"));
  EXPECT_TRUE(std::filesystem::is_symlink(pwk + "/.pwk-CDDATA.DAT-L1nk00"));
  EXPECT_TRUE(std::filesystem::exists(pwk + "/" + host::kLockFileName)) << "made and kept";

  // Once the save is dead its file goes too, at the next save in the directory.
  writer.Release();
  drive.Write("CDDATA.DAT", "");
  Entry entry{"NEW", "ONE"};
  AppendEntries(drive.Data("CDDATA.DAT"), &entry, 1);
  EXPECT_FALSE(drive.Exists(live));
  EXPECT_EQ(drive.Read("MY NOTES.TXT"), "mine");
}

std::string VariedBytes(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

TEST_F(DataLockTest, ReplacementTakesThePlaceWholeThroughPieces) {
  const std::string path = drive.Data("CDDATA.DAT");
  drive.Write("CDDATA.DAT", "OLD\r\n");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  // Over three pieces, given as small writes, one write larger than a piece, and room.
  const std::string bytes = VariedBytes(3 * host::ReplacementFile::kPiece + 12345, 7);
  {
    host::ReplacementFile file(path);
    size_t at = 0;
    for (; at < 5000; at += 100) file.Write(std::string_view(bytes).substr(at, 100));
    file.Write(std::string_view(bytes).substr(at, host::ReplacementFile::kPiece + 10));
    at += host::ReplacementFile::kPiece + 10;
    while (at < bytes.size()) {
      const char* end;
      char* out = file.Room(300, &end);
      const size_t n = std::min<size_t>(bytes.size() - at, end - out);
      std::memcpy(out, bytes.data() + at, n);
      file.Advance(out + n);
      at += n;
    }
    EXPECT_EQ(drive.Read("CDDATA.DAT"), "OLD\r\n") << "in place only at Commit";
    const host::FileStamp stamp = file.Commit();
    EXPECT_EQ(stamp, host::StampOf(path));
  }
  EXPECT_EQ(drive.Read("CDDATA.DAT"), bytes);
  struct stat info;
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(Listing(Pwk()), (std::vector<std::string>{host::kLockFileName, "CDDATA.DAT"}));
}

TEST_F(DataLockTest, AnUnfinishedReplacementLeavesTheOldFileAndNoTemporaryFile) {
  const std::string path = drive.Data("CDDATA.DAT");
  drive.Write("CDDATA.DAT", "OLD\r\n");
  const std::string bytes = VariedBytes(2 * host::ReplacementFile::kPiece + 5, 3);
  {
    host::ReplacementFile file(path);
    file.Write(bytes);
  }
  EXPECT_EQ(drive.Read("CDDATA.DAT"), "OLD\r\n");
  EXPECT_EQ(Listing(Pwk()), (std::vector<std::string>{host::kLockFileName, "CDDATA.DAT"}));
  // A full disk after the first piece.
  host::InjectWriteFault({static_cast<long>(host::ReplacementFile::kPiece + 100), ENOSPC});
  EXPECT_EQ(StopOf(console.console, [&] { host::ReplaceFile(path, bytes); }).exit_code,
            kErrDiskWrite);
  EXPECT_EQ(drive.Read("CDDATA.DAT"), "OLD\r\n");
  EXPECT_EQ(Listing(Pwk()), (std::vector<std::string>{host::kLockFileName, "CDDATA.DAT"}));
}

// The streamed rewrite of a store gives the bytes the plain one gives: over pieces, with
// slots whose text was changed (so it lies out of order in the store), full widths,
// empty fields and each kind of one-slot change.
TEST_F(DataLockTest, WrittenSlotsAreTheStoresLines) {
  std::mt19937 random(11);
  const int count = 40000;
  std::vector<Entry> entries;
  std::string file;
  for (int i = 0; i < count; ++i) {
    Entry entry{std::string(random() % (kArtistWidth + 1), static_cast<char>('A' + i % 26)),
                std::string(random() % (kTitleWidth + 1), static_cast<char>('0' + i % 10))};
    host::AppendLine(file, entry.artist);
    host::AppendLine(file, entry.title);
    entries.push_back(entry);
  }
  drive.Write("CDDATA.DAT", file);
  const std::string path = drive.Data("CDDATA.DAT");
  EntryStore store;
  ASSERT_EQ(store.Load(path), count);
  for (int slot : {1, 777, count / 2, count - 1, count}) {
    entries[slot - 1].title = std::string(kTitleWidth, 'E');
    store.SetTitle(slot, entries[slot - 1].title);
  }
  auto lines = [&](int skip, int replace, int insert_before) {
    std::string bytes;
    for (int slot = 1; slot <= count + 1; ++slot) {
      if (slot == insert_before || slot == replace) bytes += "NEW A\r\nNEW T\r\n";
      if (slot > count || slot == skip || slot == replace) continue;
      host::AppendLine(bytes, entries[slot - 1].artist);
      host::AppendLine(bytes, entries[slot - 1].title);
    }
    return bytes;
  };
  using Kind = SlotChange::Kind;
  struct Case {
    SlotChange change;
    std::string expected;
  } cases[] = {
      {{}, lines(0, 0, 0)},
      {{Kind::kLeaveOut, 1, {}, {}}, lines(1, 0, 0)},
      {{Kind::kLeaveOut, count, {}, {}}, lines(count, 0, 0)},
      {{Kind::kReplace, 9999, "NEW A", "NEW T"}, lines(0, 9999, 0)},
      {{Kind::kInsert, 1, "NEW A", "NEW T"}, lines(0, 0, 1)},
      {{Kind::kInsert, count + 1, "NEW A", "NEW T"}, lines(0, 0, count + 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.change.kind));
    WriteSlots(path, store, count, c.change);
    EXPECT_TRUE(drive.Read("CDDATA.DAT") == c.expected);
  }
}

// A waiter on simulated time: each pause moves its clock on; what it was told is kept.
struct SimulatedWaiter final : host::LockWaiter {
  bool KeepWaiting(Milliseconds waited, const std::function<std::string()>& holder) override {
    last_waited = waited;
    if (holder_seen.empty()) holder_seen = holder();
    if (release_after && waited >= *release_after) release();
    return waited < host::PatientWaiter::kGiveUpAfter;
  }
  Milliseconds Now() override { return now; }
  void Pause(Milliseconds pause) override { now += pause; }
  Milliseconds now{1'000'000};
  Milliseconds last_waited{0};
  std::string holder_seen;
  std::optional<Milliseconds> release_after;
  std::function<void()> release;
};

TEST_F(DataLockTest, AWaitNamesTheHolderAndGivesUpAfterThirtySeconds) {
  // A lock file left by a program that still holds it.
  const std::string lock_file = Pwk() + "/" + host::kLockFileName;
  WriteHostFile(lock_file, "");
  OtherProcess other;
  ASSERT_EQ(other.TryLock(lock_file, LOCK_EX), 'y');
  SimulatedWaiter waiter;
  host::LockWaiter* outer = host::SetLockWaiter(&waiter);
  const ProgramStop stop = StopOf(console.console, [&] { host::DataLock lock(Pwk()); });
  EXPECT_EQ(stop.exit_code, kErrAccessDenied);
  EXPECT_GE(waiter.last_waited, host::PatientWaiter::kGiveUpAfter);
  EXPECT_LT(waiter.last_waited, host::PatientWaiter::kGiveUpAfter + std::chrono::seconds(1));
  EXPECT_THAT(waiter.holder_seen, ::testing::MatchesRegex("data_lock_test \\(process [0-9]+\\)"));
  EXPECT_EQ(stop.detail, "cannot take the lock of " + Pwk() + ": " + waiter.holder_seen +
                             " still holds it after 30 s");

  // Let go after five seconds: the lock is had then, and the lock file kept after.
  waiter.release_after = std::chrono::seconds(5);
  waiter.release = [&] { other.Release(); };
  {
    host::DataLock lock(Pwk());
    EXPECT_TRUE(lock.Held());
  }
  EXPECT_LT(waiter.last_waited, std::chrono::seconds(6));
  EXPECT_TRUE(std::filesystem::exists(lock_file));
  host::SetLockWaiter(outer);
}

}  // namespace
}  // namespace pwk
