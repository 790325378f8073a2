#include "host/host_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/program_stop.hpp"
#include "host/data_lock.hpp"
#include "host/replacement_file.hpp"
#include "host/text_records.hpp"
#include "host/unique_fd.hpp"

// The SSE2 reading where the compiler targets SSE2, unless the build turns it off
// (PWK_SIMD=OFF); the portable reading gives the same results everywhere else.
#ifndef PWK_SIMD
#define PWK_SIMD 1
#endif
#if PWK_SIMD && defined(__SSE2__)
#define PWK_SSE2 1
#include <emmintrin.h>
#else
#define PWK_SSE2 0
#endif

namespace pwk::host {

namespace {

constexpr size_t kReadChunk = 1 << 16;
WriteFault gWriteFault;

bool IsDirectory(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// What an operation was, in the words of the error's detail line.
constexpr std::string_view kOpenForReading = "cannot open for reading";
constexpr std::string_view kRead = "cannot read";
constexpr std::string_view kCreate = "cannot create";
constexpr std::string_view kWrite = "cannot write";
constexpr std::string_view kMakeDirectory = "cannot make directory";

void CheckErrno(int error, Access access, std::string_view operation, const std::string& path,
                const Where& where) {
  if (error != 0)
    IoCheck(ErrorNumber(error, access, path), HostErrorDetail(operation, path, error), where);
}

// A drive without a root is a drive that is not ready.
void CheckDrive(const std::string& path, std::string_view operation, const Where& where) {
  if (path.empty())
    IoCheck(kErrDriveNotReady, std::string(operation) + ": the drive has no folder", where);
}

// The first 13 among n bytes, or null. Most lines are short: the first 32 bytes are
// looked at directly before the general search.
const void* FindCarriageReturn(const char* bytes, size_t n) {
#if PWK_SSE2
  if (n >= 32) {
    const __m128i cr = _mm_set1_epi8('\r');
    auto mask = [&](int at) {
      __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
      return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, cr)));
    };
    if (unsigned m = mask(0)) return bytes + __builtin_ctz(m);
    if (unsigned m = mask(16)) return bytes + 16 + __builtin_ctz(m);
    return std::memchr(bytes + 32, '\r', n - 32);
  }
#endif
  return std::memchr(bytes, '\r', n);
}

}  // namespace

std::string LinkTarget(const std::string& path) {
  std::string at = path;
  // As many links as the host follows in one path.
  for (int links = 0; links < 40; ++links) {
    struct stat info;
    if (::lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return at;
    std::string target(static_cast<size_t>(info.st_size > 0 ? info.st_size : 4096) + 1, '\0');
    const ssize_t n = ::readlink(at.c_str(), target.data(), target.size());
    if (n < 0 || static_cast<size_t>(n) >= target.size()) return at;
    target.resize(static_cast<size_t>(n));
    at = target.starts_with('/') ? target : DirectoryOf(at) + "/" + target;
  }
  return at;
}

unsigned long OtherHardLinks(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0 || info.st_nlink == 0) return 0;
  return static_cast<unsigned long>(info.st_nlink - 1);
}

std::string_view KindOfFile(mode_t mode) {
  switch (mode & S_IFMT) {
    case S_IFREG:
      return "a file";
    case S_IFDIR:
      return "a directory";
    case S_IFIFO:
      return "a FIFO";
    case S_IFCHR:
      return "a character device";
    case S_IFBLK:
      return "a block device";
    case S_IFSOCK:
      return "a socket";
    case S_IFLNK:
      return "a symbolic link";
    default:
      return "not a file";
  }
}

OpenedFile OpenDataFile(const std::string& path, int flags) {
  OpenedFile file;
  // Without O_NONBLOCK, a FIFO's open waits for its other end; with it a device's open
  // does nothing it would not do anyway, and a regular file reads as ever.
  file.fd = OpenFd(path, flags | O_NONBLOCK | O_NOCTTY);
  if (!file.fd) {
    file.error = errno;
    struct stat info;
    // A FIFO without a reader refuses a writer (ENXIO), a directory a writer (EISDIR).
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
      file.kind = info.st_mode & S_IFMT;
    return file;
  }
  struct stat info;
  if (::fstat(file.fd.Get(), &info) == 0 && !S_ISREG(info.st_mode)) {
    file.kind = info.st_mode & S_IFMT;
    file.fd.Reset();
  }
  return file;
}

void CheckOpened(const OpenedFile& file, Access access, std::string_view operation,
                 const std::string& path, Where where) {
  if (file.fd) return;
  if (file.kind != 0)
    IoCheck(kErrAccessDenied,
            std::string(operation) + ": " + path + ": is " + std::string(KindOfFile(file.kind)) +
                ", not a regular file",
            where);
  CheckErrno(file.error, access, operation, path, where);
}

int ErrorNumber(int error, Access access, const std::string& path) {
  switch (error) {
    case 0:
      return 0;
    case ENOENT:
      if (access == Access::kMakeDirectory) return kErrPathNotFound;
      return IsDirectory(DirectoryOf(path)) ? kErrFileNotFound : kErrPathNotFound;
    case ENOTDIR:
      return kErrPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return kErrAccessDenied;
    case EEXIST:
      return access == Access::kMakeDirectory ? kErrAccessDenied : kErrGeneralFailure;
    case ENOSPC:
    case EDQUOT:
      return kErrDiskWrite;
    case EIO:
      return access == Access::kRead ? kErrDeviceRead : kErrDeviceWrite;
    case ENXIO:
    case ENODEV:
    case EPIPE:
      return kErrDeviceWrite;
    default:
      return kErrGeneralFailure;
  }
}

void InjectWriteFault(WriteFault fault) {
  gWriteFault = fault;
}

int WriteAll(int fd, std::string_view bytes, const std::function<void()>& await) {
  while (!bytes.empty()) {
    size_t chunk = bytes.size();
    if (gWriteFault.bytes_allowed >= 0) {
      if (gWriteFault.bytes_allowed == 0) return gWriteFault.error;
      chunk = std::min<size_t>(chunk, gWriteFault.bytes_allowed);
    }
    const ssize_t written = ::write(fd, bytes.data(), chunk);
    if (written < 0 && await && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
      await();
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return errno;
    if (written == 0) return ENOSPC;  // the device took fewer characters than were written
    if (gWriteFault.bytes_allowed > 0) gWriteFault.bytes_allowed -= written;
    bytes.remove_prefix(written);
  }
  return 0;
}

TextReader::TextReader(const std::string& path, Where where) : path_(path) {
  CheckDrive(path, kOpenForReading, where);
  OpenedFile file = OpenDataFile(path, O_RDONLY);
  CheckOpened(file, Access::kRead, kOpenForReading, path, where);
  fd_ = std::move(file.fd);
  buffer_.resize(kReadChunk);
}

TextReader::~TextReader() {
  Close();
}

void TextReader::Close() {
  fd_.Reset();
}

bool TextReader::Fill(Where where) {
  if (eof_ || !fd_) return false;
  const ssize_t got =
      RetryOnInterrupt([&] { return ::read(fd_.Get(), buffer_.data(), kReadChunk); });
  if (got < 0) CheckErrno(errno, Access::kRead, kRead, path_, where);
  if (got <= 0) {
    eof_ = true;
    return false;
  }
  begin_ = 0;
  end_ = static_cast<size_t>(got);
  read_ += got;
  const void* stop = std::memchr(buffer_.data(), kEndOfData, end_);
  data_end_ =
      stop != nullptr ? static_cast<size_t>(static_cast<const char*>(stop) - buffer_.data()) : end_;
  return true;
}

off_t TextReader::DataEndOffset(Where where) {
  for (;;) {
    if (data_end_ < end_) return read_ - static_cast<off_t>(end_ - data_end_);
    begin_ = end_;
    if (!Fill(where)) return read_;
  }
}

bool TextReader::AtEndOfFill(Where where) {
  if (begin_ == end_ && !Fill(where)) return true;
  return buffer_[begin_] == kEndOfData;
}

size_t TextReader::ReadLineInto(std::string& out, size_t max_length, Where where) {
  // The common case first, a whole line and the byte after its 13 in the buffer.
  const char* start = buffer_.data() + begin_;
  if (begin_ < data_end_) {
    if (const void* cr = FindCarriageReturn(start, data_end_ - begin_)) {
      const size_t span = static_cast<size_t>(static_cast<const char*>(cr) - start);
      if (span <= max_length && begin_ + span + 1 < end_) {
        out.append(start, span);
        begin_ += span + 1;
        if (buffer_[begin_] == '\n') ++begin_;
        return span;
      }
    }
  }
  return ReadLineAnyInto(out, max_length, where);
}

std::string TextReader::ReadLine(size_t max_length, Where where) {
  std::string line;
  ReadLineInto(line, max_length, where);
  return line;
}

size_t TextReader::ReadLineAnyInto(std::string& out, size_t max_length, Where where) {
  return ReadLineAny(
      max_length, [&](const char* bytes, size_t n) { out.append(bytes, n); }, where);
}

template <typename Keep>
size_t TextReader::ReadLineAny(size_t max_length, Keep keep, Where where) {
  size_t kept = 0;
  for (;;) {
    if (begin_ == end_ && !Fill(where)) return kept;
    const char* start = buffer_.data() + begin_;
    const size_t available = data_end_ - begin_;
    const char* cr = static_cast<const char*>(std::memchr(start, '\r', available));
    const size_t span = cr != nullptr ? static_cast<size_t>(cr - start) : available;
    const bool stop = cr == nullptr && data_end_ < end_;
    if (kept < max_length) {
      size_t take = std::min(span, max_length - kept);
      keep(start, take);
      kept += take;
    }
    begin_ += span;
    if (stop) return kept;  // the 26 stays: it ends the data for every later read
    if (cr != nullptr) {
      ++begin_;
      if (begin_ == end_) Fill(where);
      if (begin_ < end_ && buffer_[begin_] == '\n') ++begin_;
      return kept;
    }
  }
}

FileIn::FileIn(const std::string& path, Where where) : path_(path) {
  CheckDrive(path, kOpenForReading, where);
  OpenedFile file = OpenDataFile(path, O_RDONLY);
  CheckOpened(file, Access::kRead, kOpenForReading, path, where);
  fd_ = std::move(file.fd);
  struct stat info;
  if (::fstat(fd_.Get(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
    size_hint_ = static_cast<size_t>(info.st_size);
}

FileIn::~FileIn() = default;

size_t FileIn::Read(char* to, size_t n, Where where) {
  const ssize_t got = RetryOnInterrupt([&] { return ::read(fd_.Get(), to, n); });
  if (got < 0) CheckErrno(errno, Access::kRead, kRead, path_, where);
  return got > 0 ? static_cast<size_t>(got) : 0;
}

void FileIn::Refuse(int error, Where where) {
  CheckErrno(error, Access::kRead, kRead, path_, where);
}

int64_t CountEntries(const std::string& path, Where where) {
  FileIn file(path, where);
  // A piece that stays in the cache while it is counted.
  constexpr size_t kPiece = 1 << 17;
  std::vector<char> piece(kPiece);
  RecordCounter counter;
  for (size_t got; (got = file.Read(piece.data(), kPiece, where)) > 0;)
    if (!counter.Feed(piece.data(), got)) break;
  return counter.Entries();
}

void RequireFile(const std::string& path, Where where) {
  CheckDrive(path, kOpenForReading, where);
  CheckOpened(OpenDataFile(path, O_RDONLY), Access::kRead, kOpenForReading, path, where);
}

void CreateFile(const std::string& path, std::string_view bytes, Where where) {
  CheckDrive(path, kCreate, where);
  DataLock lock(DirectoryOf(path));
  const FileStamp before = StampOf(path);
  UniqueFd file = OpenFd(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (!file) CheckErrno(errno, Access::kWrite, kCreate, path, where);
  int error = WriteAll(file.Get(), bytes);
  MarkNewState(file.Get(), before);
  if (const int closing = file.Close(); error == 0) error = closing;
  CheckErrno(error, Access::kWrite, kWrite, path, where);
}

namespace {

// The offset of the file's first 26 before its last 128 bytes, or -1 where there is none.
off_t EarlyEndMark(int fd, off_t size) {
  std::vector<char> piece(kReadChunk);
  for (off_t at = 0; at < size - 128;) {
    const size_t n = static_cast<size_t>(std::min<off_t>(kReadChunk, size - 128 - at));
    const ssize_t got = RetryOnInterrupt([&] { return ::pread(fd, piece.data(), n, at); });
    if (got <= 0) return -1;
    if (const void* mark = std::memchr(piece.data(), kEndOfData, static_cast<size_t>(got)))
      return at + (static_cast<const char*>(mark) - piece.data());
    at += got;
  }
  return -1;
}

bool EndsLine(std::string_view bytes) {
  return bytes.empty() || bytes.back() == '\r' || bytes.ends_with("\r\n");
}

// Appends at the end of the data; with whole_lines, an open last line is ended first.
// data_end is where a reader under the same lock found the data to end (-1: not read).
void AppendAt(const std::string& path, std::string_view bytes, bool whole_lines, off_t data_end,
              const Where& where) {
  CheckDrive(path, kWrite, where);
  // Under the lock the file opened is the one in place now: no rewrite can rename
  // another over it before these bytes are in.
  DataLock lock(DirectoryOf(path));
  OpenedFile opened = OpenDataFile(path, O_RDWR);
  CheckOpened(opened, Access::kWrite, kWrite, path, where);
  UniqueFd file = std::move(opened.fd);
  const int fd = file.Get();
  struct stat info;
  if (::fstat(fd, &info) != 0) CheckErrno(errno, Access::kWrite, kWrite, path, where);
  const FileStamp before = StampOf(fd);
  const off_t old_size = info.st_size;
  // A 26 before the last 128 bytes ends the data far from the end: the new lines go
  // before it and what follows it stays, so the screens show them. The file is rewritten
  // whole for that, as this is rare.
  const off_t early =
      data_end >= 0 ? (data_end < old_size - 128 ? data_end : -1) : EarlyEndMark(fd, old_size);
  if (early >= 0) {
    std::string whole(static_cast<size_t>(old_size), '\0');
    if (::pread(fd, whole.data(), whole.size(), 0) != old_size)
      CheckErrno(EIO, Access::kWrite, kWrite, path, where);
    std::string changed = whole.substr(0, static_cast<size_t>(early));
    if (whole_lines && !EndsLine(changed)) changed += "\r\n";
    changed.append(bytes).append(whole, static_cast<size_t>(early));
    file.Reset();
    ReplaceFile(path, changed, where);
    return;
  }
  // Writing starts at the first 26 among the last 128 bytes, which is cut off.
  std::string tail(static_cast<size_t>(std::min<off_t>(old_size, 128)), '\0');
  const off_t tail_start = old_size - static_cast<off_t>(tail.size());
  off_t start = old_size;
  if (!tail.empty() &&
      ::pread(fd, tail.data(), tail.size(), tail_start) == static_cast<ssize_t>(tail.size())) {
    if (auto cut = tail.find(kEndOfData); cut != std::string::npos)
      start = tail_start + static_cast<off_t>(cut);
  }
  int error = 0;
  std::string ended;
  if (whole_lines && start > 0) {
    // A last line without its line end would take the new first line into it.
    char last[2] = {0, 0};
    const off_t n = std::min<off_t>(start, 2);
    const ssize_t got = ::pread(fd, last + 2 - n, n, start - n);
    if (got != n) error = got < 0 ? errno : EIO;
    if (error == 0 && last[1] != '\r' && !(last[0] == '\r' && last[1] == '\n')) {
      ended.assign("\r\n").append(bytes);
      bytes = ended;
    }
  }
  if (error == 0 && ::lseek(fd, start, SEEK_SET) < 0) error = errno;
  ReachSaveStep(SaveStep::kAppending);
  if (error == 0) error = WriteAll(fd, bytes);
  if (error == 0 && start != old_size && ::ftruncate(fd, start + bytes.size()) != 0) error = errno;
  if (error == 0) {
    MarkNewState(fd, before);
    ReachSaveStep(SaveStep::kAppended);
  }
  if (error != 0) {
    // Put the old bytes back, so the file never holds a part of the new entry.
    if (::ftruncate(fd, old_size) == 0 && start != old_size)
      (void)!::pwrite(fd, tail.data() + (start - tail_start), old_size - start, start);
    CheckErrno(error, Access::kWrite, kWrite, path, where);
  }
  CheckErrno(file.Close(), Access::kWrite, kWrite, path, where);
}

}  // namespace

void AppendToFile(const std::string& path, std::string_view bytes, Where where) {
  AppendAt(path, bytes, false, -1, where);
}

void AppendLines(const std::string& path, std::string_view lines, Where where) {
  AppendAt(path, lines, true, -1, where);
}

bool AppendLines(const std::string& path, const std::function<Appending(TextReader&)>& decide,
                 Where where) {
  CheckDrive(path, kWrite, where);
  // What the file holds decides the bytes, so it is read under the same lock as the
  // append: no other program changes it in between.
  DataLock lock(DirectoryOf(path));
  Appending plan;
  off_t data_end = -1;
  {
    TextReader reader(path, where);
    plan = decide(reader);
    if (!plan.go) return false;
    if (!plan.anew) data_end = reader.DataEndOffset(where);
  }
  if (plan.anew)
    ReplaceFile(path, plan.bytes, where);
  else
    AppendAt(path, plan.bytes, true, data_end, where);
  return true;
}

void ReplaceFile(const std::string& path, std::string_view bytes, Where where) {
  ReplacementFile file(path, where);
  file.Write(bytes);
  file.Commit();
}

void ReplaceOutputFile(const std::string& path, std::string_view bytes, Where where) {
  ReplacementFile file(path, where, DataLock::LockFile::kUseIfPresent);
  file.Write(bytes);
  file.Commit();
}

void MakeDirectory(const std::string& path, Where where) {
  CheckDrive(path, kMakeDirectory, where);
  if (::mkdir(path.c_str(), 0777) != 0)
    CheckErrno(errno, Access::kMakeDirectory, kMakeDirectory, path, where);
}

}  // namespace pwk::host
