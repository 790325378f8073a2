#include "host/data_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "host/unique_fd.hpp"

namespace pwk::host {

namespace {

// The directories this process holds locked, with how many DataLocks share each hold.
struct Hold {
  dev_t device;
  ino_t inode;
  UniqueFd fd;  // the open directory; closing it lets the lock go
  int depth;
  DataLock::Mode mode;
};
std::mutex gHoldsMutex;
std::vector<Hold> gHolds;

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

}  // namespace

std::string DirectoryOf(const std::string& path) {
  if (path.empty()) return {};
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

DataLock::DataLock(const std::string& directory, Mode mode) {
  UniqueFd fd = OpenFd(directory, O_RDONLY | O_DIRECTORY);
  if (!fd) return;
  struct stat info;
  if (::fstat(fd.Get(), &info) != 0) return;
  std::lock_guard<std::mutex> guard(gHoldsMutex);
  if (Hold* hold = FindHold(info.st_dev, info.st_ino)) {
    if (mode == Mode::kExclusive && hold->mode == Mode::kShared)
      throw std::logic_error("a shared data lock cannot be widened");
    ++hold->depth;
  } else {
    const int operation = mode == Mode::kExclusive ? LOCK_EX : LOCK_SH;
    if (RetryOnInterrupt([&] { return ::flock(fd.Get(), operation); }) != 0) return;
    gHolds.push_back(Hold{info.st_dev, info.st_ino, std::move(fd), 1, mode});
  }
  device_ = info.st_dev;
  inode_ = info.st_ino;
  held_ = true;
}

DataLock::~DataLock() {
  if (!held_) return;
  std::lock_guard<std::mutex> guard(gHoldsMutex);
  Hold* hold = FindHold(device_, inode_);
  if (hold == nullptr || --hold->depth > 0) return;
  // Closing the last descriptor of the open directory lets the lock go.
  gHolds.erase(gHolds.begin() + (hold - gHolds.data()));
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
