#pragma once
// Taking turns on a data directory (\PWK): several copies of the catalogue, the installer
// and the platterwick command may change its files at once. Every change of a file there
// is made under the directory's lock, and a file's state is told apart by its stamp.

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace pwk::host {

// The directory a host path lies in ("." for a bare name, empty for an empty path).
std::string DirectoryOf(const std::string& path);

// An advisory lock (flock) on a data directory, held while the object lives. The
// directory is locked, not a file in it, since the files are renamed over. Locks of the
// same directory nested in one process share the outermost one's hold; a shared lock
// cannot be widened to an exclusive one while it is held (std::logic_error).
// Where the directory is missing or its file system has no locks, nothing is held and
// the caller goes on as it would without one: the file operation reports what is wrong.
class DataLock {
 public:
  enum class Mode { kShared, kExclusive };
  explicit DataLock(const std::string& directory, Mode mode = Mode::kExclusive);
  ~DataLock();
  DataLock(const DataLock&) = delete;
  DataLock& operator=(const DataLock&) = delete;

  bool Held() const { return held_; }

 private:
  dev_t device_ = 0;
  ino_t inode_ = 0;
  bool held_ = false;
};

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
