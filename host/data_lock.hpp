#pragma once
// Taking turns on a data directory (\PWK): several copies of the catalogue, the installer
// and the platterwick command may change its files at once. Every change of a file there
// is made under the directory's lock, and a file's state is told apart by its stamp.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace pwk::host {

// The directory a host path lies in ("." for a bare name, empty for an empty path).
std::string DirectoryOf(const std::string& path);

// The name of the lock file in a data directory. The first save there makes it, owned like
// the directory and readable and writable by exactly those who may write the directory,
// so only they can take the lock and hold up a save; it stays there from then on, so
// taking the lock costs an open and an flock.
inline constexpr const char* kLockFileName = ".pwk-lock";

// How a program waits for a lock that another program holds: told how long it has
// waited so far and, on asking, which program holds the lock ("PWK.EXE, process 812").
// A waiter may show that, end the program (Ctrl-C) by throwing, or give up.
class LockWaiter {
 public:
  using Milliseconds = std::chrono::milliseconds;
  virtual ~LockWaiter() = default;
  // Whether to go on waiting; false gives up (the lock's constructor then stops the
  // program through IoCheck, naming the holder).
  virtual bool KeepWaiting(Milliseconds waited, const std::function<std::string()>& holder) = 0;
  // The time, for the waited figure; steady, from any origin.
  virtual Milliseconds Now();
  // Waits between two tries of the lock.
  virtual void Pause(Milliseconds pause);
  // After a wait (at least one KeepWaiting): the lock was had, or is given up.
  virtual void WaitEnded() {}
};

// Waits up to kGiveUpAfter in silence, then gives up: for programs without a waiter of
// their own.
class PatientWaiter : public LockWaiter {
 public:
  static constexpr Milliseconds kGiveUpAfter{30'000};
  bool KeepWaiting(Milliseconds waited, const std::function<std::string()>&) override {
    return waited < kGiveUpAfter;
  }
};

// The waiter of every later DataLock of this process (null: a PatientWaiter); returns the
// one it replaces.
LockWaiter* SetLockWaiter(LockWaiter* waiter);

// An advisory lock (flock) on a data directory's lock file, held while the object lives.
// Locks of the same directory nested in one process share the outermost one's hold; a
// shared lock cannot be widened to an exclusive one while it is held (std::logic_error).
// An exclusive lock, or a shared one that finds a change of several files unfinished,
// first finishes what a killed change of several files began and clears what dead saves
// left (leftovers.hpp), before its holder does anything else.
// Where the directory is missing, its lock file cannot be opened or made (a reader without
// write access), is missing and not to be made, or its file system has no locks, nothing
// is held and the caller (with the locks nested in it) goes on as it would without one:
// renames keep each file whole, and the file operation reports what is wrong.
class DataLock {
 public:
  enum class Mode { kShared, kExclusive };
  // Whether a missing lock file is made. A save makes it (an exclusive lock, by default);
  // a reader, and a program that only sets the directory up, go on without it: before the
  // first save there is no save to wait for.
  enum class LockFile { kMakeIfMissing, kUseIfPresent };
  explicit DataLock(const std::string& directory, Mode mode = Mode::kExclusive);
  DataLock(const std::string& directory, Mode mode, LockFile lock_file);
  ~DataLock();
  DataLock(const DataLock&) = delete;
  DataLock& operator=(const DataLock&) = delete;

  bool Held() const { return held_; }

 private:
  void Release();
  dev_t device_ = 0;
  ino_t inode_ = 0;
  bool registered_ = false;  // counted in this process's hold of the directory
  bool held_ = false;
};

// Which program holds a lock on the file open at fd, from the host's table of locks: its
// name and process number, or "another program" where the table does not say.
std::string LockHolderOf(int fd);

// One state of a file. Every change made under the DataLock gives the file a new stamp:
// a rewrite a new file, an append a new size, and each a modification time later than
// the state before it had (MarkNewState), so a stamp seen again is the same state.
struct FileStamp {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  int64_t modified_ns = 0;
  bool operator==(const FileStamp&) const = default;
};
FileStamp StampOf(const std::string& path);
FileStamp StampOf(int fd);

// After a change written through fd: where the file's clock (coarse on most file systems)
// gave it no later modification time than the state before, sets one a step later.
void MarkNewState(int fd, const FileStamp& before);

}  // namespace pwk::host
