#include "host/data_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "base/program_stop.hpp"
#include "host/change_record.hpp"
#include "host/leftovers.hpp"
#include "host/unique_fd.hpp"

namespace pwk::host {

namespace {

// The directories this process holds locked, with how many DataLocks share each hold.
struct Hold {
  dev_t device;
  ino_t inode;
  UniqueFd lock_file;  // closing it lets the lock go; empty: held without a lock
  int depth;
  DataLock::Mode mode;
};
std::mutex gHoldsMutex;
std::vector<Hold> gHolds;

LockWaiter* gWaiter = nullptr;

Hold* FindHold(dev_t device, ino_t inode) {
  for (Hold& hold : gHolds)
    if (hold.device == device && hold.inode == inode) return &hold;
  return nullptr;
}

int64_t Nanoseconds(const timespec& time) {
  return static_cast<int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

FileStamp StampFrom(const struct stat& info) {
  return FileStamp{true, info.st_dev, info.st_ino, info.st_size, Nanoseconds(info.st_mtim)};
}

bool SetModified(int fd, int64_t ns) {
  const timespec times[2] = {
      {0, UTIME_OMIT},
      {static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)}};
  return ::futimens(fd, times) == 0;
}

// Read and write for each class of users that may write the directory, nothing for others.
mode_t LockFileMode(mode_t directory) {
  mode_t mode = 0;
  if (directory & S_IWUSR) mode |= S_IRUSR | S_IWUSR;
  if (directory & S_IWGRP) mode |= S_IRGRP | S_IWGRP;
  if (directory & S_IWOTH) mode |= S_IROTH | S_IWOTH;
  return mode;
}

int OpenLockFile(const std::string& lock_path, int flags) {
  return RetryOnInterrupt([&] {
    return ::open(lock_path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  });
}

// Gives a new lock file the directory's owner (where the process may) and group, and
// the mode of the directory's writers.
void SetLockFileRights(int fd, const struct stat& folder) {
  struct stat made;
  if (::fstat(fd, &made) == 0 && (made.st_uid != folder.st_uid || made.st_gid != folder.st_gid))
    if (::fchown(fd, folder.st_uid, folder.st_gid) != 0)
      (void)!::fchown(fd, static_cast<uid_t>(-1), folder.st_gid);  // a member of the group
  (void)!::fchmod(fd, LockFileMode(folder.st_mode));
}

// Makes the lock file with its owner, group and mode already set before it has its name,
// so a writer never finds it with other rights (and reads or writes without the lock).
// Empty where it cannot be made; errno EEXIST where another program made one meanwhile
// (or removed the file this one was making), so the caller opens that one instead.
UniqueFd MakeLockFile(const std::string& path, const struct stat& folder) {
  const UniqueFd open_directory = OpenFd(path, O_RDONLY | O_DIRECTORY);
  if (!open_directory) return {};
  const int directory = open_directory.Get();
  UniqueFd fd(RetryOnInterrupt(
      [&] { return ::openat(directory, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR); }));
  if (fd) {
    SetLockFileRights(fd.Get(), folder);
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd.Get());
    if (::linkat(AT_FDCWD, self, directory, kLockFileName, AT_SYMLINK_FOLLOW) != 0) return {};
    return fd;
  }
  // Without nameless files: made under a temporary name, locked as a save's temporary
  // file is (so the clearing of dead saves' files leaves it alone while it lives and
  // removes it if this program is killed), then linked to its name.
  std::string temporary = TemporaryTemplate(path + "/LOCK");
  fd = UniqueFd(RetryOnInterrupt([&] { return ::mkostemp(temporary.data(), O_CLOEXEC); }));
  if (!fd) return {};
  const std::string name = temporary.substr(temporary.rfind('/') + 1);
  int error = 0;
  if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) error = errno;
  SetLockFileRights(fd.Get(), folder);
  if (error == 0 && ::linkat(directory, name.c_str(), directory, kLockFileName, 0) != 0)
    error = errno == ENOENT ? EEXIST : errno;
  ::unlinkat(directory, name.c_str(), 0);
  if (error == 0) return fd;
  fd.Reset();
  if (error != EPERM && error != EOPNOTSUPP && error != ENOLCK) {
    errno = error;
    return {};
  }
  // A file system without hard links (FAT): made under its name, its rights set just
  // after, the one moment a writer may find it unopenable.
  fd = UniqueFd(RetryOnInterrupt([&] {
    return ::openat(directory, kLockFileName, O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC,
                    S_IRUSR | S_IWUSR);
  }));
  if (fd) SetLockFileRights(fd.Get(), folder);
  return fd;
}

// Whether the lock file's name still names the file open at fd: a lock file removed or
// replaced by hand while this program waited on it is given up for the one named now.
bool StillNamed(const std::string& lock_path, int fd) {
  struct stat open_file, named;
  return ::fstat(fd, &open_file) == 0 && ::lstat(lock_path.c_str(), &named) == 0 &&
         open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

std::string Seconds(LockWaiter::Milliseconds time) {
  return std::to_string((time.count() + 500) / 1000) + " s";
}

// Takes the lock on fd, waiting as the waiter says; false where the file system has no
// locks. Giving up stops the program.
bool LockWaiting(int fd, int operation, const std::string& directory, LockWaiter& waiter,
                 LockWaiter::Milliseconds start) {
  const auto try_lock = [&] { return ::flock(fd, operation | LOCK_NB); };
  if (RetryOnInterrupt(try_lock) == 0) return true;
  if (errno != EWOULDBLOCK) return false;
  for (;;) {
    const LockWaiter::Milliseconds waited = waiter.Now() - start;
    if (!waiter.KeepWaiting(waited, [fd] { return LockHolderOf(fd); })) {
      waiter.WaitEnded();
      IoCheck(kErrAccessDenied, "cannot take the lock of " + directory + ": " + LockHolderOf(fd) +
                                    " still holds it after " + Seconds(waited));
    }
    waiter.Pause(LockWaiter::Milliseconds(20));
    const bool had = RetryOnInterrupt(try_lock) == 0;
    if (had || errno != EWOULDBLOCK) {
      waiter.WaitEnded();
      return had;
    }
  }
}

}  // namespace

LockWaiter::Milliseconds LockWaiter::Now() {
  return std::chrono::duration_cast<Milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
}

void LockWaiter::Pause(Milliseconds pause) {
  std::this_thread::sleep_for(pause);
}

LockWaiter* SetLockWaiter(LockWaiter* waiter) {
  return std::exchange(gWaiter, waiter);
}

std::string DirectoryOf(const std::string& path) {
  if (path.empty()) return {};
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

namespace {

// Opens the directory's lock file (making it where asked and missing) and takes the lock
// on it; empty where nothing can be held.
UniqueFd TakeLock(const std::string& directory, const struct stat& info, DataLock::Mode mode,
                  DataLock::LockFile lock_file, LockWaiter& waiter) {
  const int operation = mode == DataLock::Mode::kExclusive ? LOCK_EX : LOCK_SH;
  const std::string lock_path = directory + "/" + kLockFileName;
  std::optional<LockWaiter::Milliseconds> start;
  for (;;) {
    UniqueFd fd(OpenLockFile(lock_path, O_RDWR));
    if (!fd && errno != ENOENT) fd = UniqueFd(OpenLockFile(lock_path, O_RDONLY));
    if (!fd && errno == ENOENT && lock_file == DataLock::LockFile::kMakeIfMissing) {
      fd = MakeLockFile(directory, info);
      if (!fd && errno == EEXIST) continue;
    }
    // A reader that may not write the directory reads without the lock.
    if (!fd) return {};
    // Had at once (the usual case), the file opened a moment ago is the one named.
    if (RetryOnInterrupt([&] { return ::flock(fd.Get(), operation | LOCK_NB); }) == 0) return fd;
    if (errno != EWOULDBLOCK) return {};
    if (!start) start = waiter.Now();
    if (!LockWaiting(fd.Get(), operation, directory, waiter, *start)) return {};
    if (StillNamed(lock_path, fd.Get())) return fd;
  }
}

}  // namespace

DataLock::DataLock(const std::string& directory, Mode mode)
    : DataLock(directory, mode,
               mode == Mode::kExclusive ? LockFile::kMakeIfMissing : LockFile::kUseIfPresent) {}

DataLock::DataLock(const std::string& directory, Mode mode, LockFile lock_file) {
  struct stat info;
  if (directory.empty() || ::stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return;
  PatientWaiter patient;
  LockWaiter& waiter = gWaiter != nullptr ? *gWaiter : patient;
  int new_hold = -1;  // the lock file of a hold taken here, not shared with an outer one
  {
    std::lock_guard<std::mutex> guard(gHoldsMutex);
    if (Hold* hold = FindHold(info.st_dev, info.st_ino)) {
      if (mode == Mode::kExclusive && hold->mode == Mode::kShared)
        throw std::logic_error("a shared data lock cannot be widened");
      ++hold->depth;
      held_ = static_cast<bool>(hold->lock_file);
    } else {
      // A hold without a lock file is kept too: the locks nested in it go on as it does.
      UniqueFd fd = TakeLock(directory, info, mode, lock_file, waiter);
      held_ = static_cast<bool>(fd);
      new_hold = fd.Get();
      gHolds.push_back(Hold{info.st_dev, info.st_ino, std::move(fd), 1, mode});
    }
  }
  device_ = info.st_dev;
  inode_ = info.st_ino;
  registered_ = true;
  if (new_hold < 0) return;
  try {
    if (mode == Mode::kExclusive) {
      SettleDirectory(directory);
    } else if (HasChangeRecord(directory)) {
      // A reader that may finish a change left half done does so before it reads. A
      // failed widening has let the shared lock go too: it is taken again.
      if (::flock(new_hold, LOCK_EX | LOCK_NB) == 0) SettleDirectory(directory);
      LockWaiting(new_hold, LOCK_SH, directory, waiter, waiter.Now());
    }
  } catch (...) {
    Release();
    throw;
  }
}

DataLock::~DataLock() {
  Release();
}

void DataLock::Release() {
  if (!registered_) return;
  registered_ = false;
  held_ = false;
  std::lock_guard<std::mutex> guard(gHoldsMutex);
  Hold* hold = FindHold(device_, inode_);
  if (hold == nullptr || --hold->depth > 0) return;
  // Closing the lock file lets the lock go; the file stays for the next save.
  gHolds.erase(gHolds.begin() + (hold - gHolds.data()));
}

std::string LockHolderOf(int fd) {
  struct stat info;
  if (::fstat(fd, &info) == 0) {
    // "1: FLOCK  ADVISORY  WRITE 812 08:01:1234 0 EOF"; a waiter's line has "->" in it.
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
      if (line.find("->") != std::string::npos || line.find("FLOCK") == std::string::npos) continue;
      char kind[16], advice[16], access[16];
      unsigned long pid = 0, inode = 0;
      unsigned major_number = 0, minor_number = 0;
      if (std::sscanf(line.c_str(), "%*[^:]: %15s %15s %15s %lu %x:%x:%lu", kind, advice, access,
                      &pid, &major_number, &minor_number, &inode) != 7)
        continue;
      if (inode != info.st_ino || major_number != major(info.st_dev) ||
          minor_number != minor(info.st_dev) || pid == static_cast<unsigned long>(::getpid()))
        continue;
      std::string name;
      std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
      std::getline(comm, name);
      if (name.empty()) name = "a program";
      return name + " (process " + std::to_string(pid) + ")";
    }
  }
  return "another program";
}

FileStamp StampOf(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return {};
  return StampFrom(info);
}

FileStamp StampOf(int fd) {
  struct stat info;
  if (::fstat(fd, &info) != 0) return {};
  return StampFrom(info);
}

void MarkNewState(int fd, const FileStamp& before) {
  if (!before.exists) return;
  if (StampOf(fd).modified_ns > before.modified_ns) return;
  // The time set is read back: a clock may be read through a shift (libfaketime shifts
  // what stat gives, not what futimens takes), and a file system may keep coarse times
  // (FAT: even seconds). A first miss is taken as a shift, a second as coarseness.
  int64_t step = 1;
  int64_t shift = 0;
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int64_t aim = before.modified_ns + step + shift;
    if (!SetModified(fd, aim)) return;
    const int64_t got = StampOf(fd).modified_ns;
    if (got > before.modified_ns) return;
    if (attempt == 0)
      shift = aim - got;
    else
      step = 2'000'000'000;
  }
}

}  // namespace pwk::host
