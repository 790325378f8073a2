#include "host/replacement_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/program_stop.hpp"
#include "host/host_files.hpp"
#include "host/leftovers.hpp"

namespace pwk::host {

namespace {

SaveStepHook gSaveStepHook = nullptr;

// What the operation is, in the words of the error's detail line.
constexpr std::string_view kReplace = "cannot replace";

// One buffer for the whole run: a save then touches no fresh memory. A second rewrite
// under way at the same time gets one of its own.
char* gSharedBuffer = nullptr;
bool gSharedBufferInUse = false;
constexpr size_t kBufferSize = ReplacementFile::kPiece + ReplacementFile::kRoomMax;

bool IsDirectory(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The new file gets the old one's owner and group: as root both, as a member of the
// file's group the group; what the program may not set stays its own.
void KeepOwner(int fd, const struct stat& old) {
  struct stat made;
  if (::fstat(fd, &made) != 0 || (made.st_uid == old.st_uid && made.st_gid == old.st_gid)) return;
  if (::fchown(fd, old.st_uid, old.st_gid) != 0)
    (void)!::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
}

}  // namespace

void SetSaveStepHook(SaveStepHook hook) {
  gSaveStepHook = hook;
}

void ReachSaveStep(SaveStep step) {
  if (gSaveStepHook != nullptr) gSaveStepHook(step);
}

ReplacementFile::ReplacementFile(const std::string& path, std::source_location where,
                                 DataLock::LockFile lock_file)
    : path_(path),
      target_(LinkTarget(path)),
      where_(where),
      lock_(DirectoryOf(path), DataLock::Mode::kExclusive, lock_file) {
  if (path.empty())
    IoCheck(kErrDriveNotReady, std::string(kReplace) + ": the drive has no folder", where);
  const std::string directory = DirectoryOf(target_);
  // A link's target elsewhere: what a save killed there left goes, under this lock too.
  if (directory != DirectoryOf(path)) RemoveLeftoversHeld(directory);
  mode_t mode = 0666;
  struct stat old;
  bool kept = false;
  // The old file is opened for writing, so that one that could not be rewritten in place
  // is not replaced either.
  if (const OpenedFile probe = OpenDataFile(target_, O_WRONLY); probe.fd) {
    kept = ::fstat(probe.fd.Get(), &old) == 0;
    if (kept) mode = old.st_mode & 07777;
    before_ = StampOf(probe.fd.Get());
  } else if (probe.kind != 0) {
    CheckOpened(probe, Access::kWrite, kReplace, path, where);
  } else if (probe.error != ENOENT || !IsDirectory(directory)) {
    IoCheck(ErrorNumber(probe.error, Access::kWrite, path),
            HostErrorDetail(kReplace, path, probe.error), where);
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  temporary_ = TemporaryTemplate(target_);
  fd_ = UniqueFd(::mkostemp(temporary_.data(), O_CLOEXEC));
  if (!fd_)
    IoCheck(ErrorNumber(errno, Access::kWrite, path), HostErrorDetail(kReplace, path, errno),
            where);
  // Held while the file is written, so a clean-up in another program leaves it alone. A
  // file system without locks has only the directory's lock, if that.
  (void)!::flock(fd_.Get(), LOCK_EX | LOCK_NB);
  if (kept) KeepOwner(fd_.Get(), old);
  if (::fchmod(fd_.Get(), mode) != 0) Fail(errno);
  ReachSaveStep(SaveStep::kTemporaryMade);
  if (!gSharedBufferInUse) {
    if (gSharedBuffer == nullptr) gSharedBuffer = static_cast<char*>(std::malloc(kBufferSize));
    buffer_ = gSharedBuffer;
    gSharedBufferInUse = buffer_ != nullptr;
  }
  if (buffer_ == nullptr) {
    buffer_ = static_cast<char*>(std::malloc(kBufferSize));
    own_buffer_ = true;
    if (buffer_ == nullptr) Fail(ENOMEM);
  }
}

ReplacementFile::~ReplacementFile() {
  Discard();
  if (own_buffer_)
    std::free(buffer_);
  else if (buffer_ != nullptr)
    gSharedBufferInUse = false;
}

void ReplacementFile::Discard() {
  fd_.Reset();
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

void ReplacementFile::Fail(int error) {
  Discard();
  IoCheck(ErrorNumber(error, Access::kWrite, path_), HostErrorDetail(kReplace, path_, error),
          where_);
  std::abort();  // IoCheck stops on every error but 0
}

void ReplacementFile::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    if (used_ >= kPiece) WriteOut();
    const size_t n = std::min(bytes.size(), kPiece - used_);
    std::memcpy(buffer_ + used_, bytes.data(), n);
    used_ += n;
    bytes.remove_prefix(n);
  }
}

char* ReplacementFile::Room(size_t n, const char** room_end) {
  if (used_ >= kPiece || kBufferSize - used_ < n) WriteOut();
  *room_end = buffer_ + kBufferSize;
  return buffer_ + used_;
}

void ReplacementFile::WriteOut() {
  if (used_ == 0) return;
  if (int error = WriteAll(fd_.Get(), std::string_view(buffer_, used_)); error != 0) Fail(error);
  used_ = 0;
  ReachSaveStep(SaveStep::kPieceWritten);
}

void ReplacementFile::Flush() {
  WriteOut();
  MarkNewState(fd_.Get(), before_);
  if (::fsync(fd_.Get()) != 0) Fail(errno);
  flushed_ = true;
  ReachSaveStep(SaveStep::kFlushed);
}

FileStamp ReplacementFile::Commit() {
  if (!flushed_) Flush();
  const FileStamp stamp = StampOf(fd_.Get());
  if (const int error = fd_.Close(); error != 0) Fail(error);
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) Fail(errno);
  temporary_.clear();
  ReachSaveStep(SaveStep::kRenamed);
  if (const UniqueFd dir = OpenFd(DirectoryOf(target_), O_RDONLY | O_DIRECTORY)) ::fsync(dir.Get());
  return stamp;
}

void ReplacementFile::HandOver() {
  if (!flushed_) Flush();
  if (const int error = fd_.Close(); error != 0) Fail(error);
  temporary_.clear();
}

}  // namespace pwk::host
