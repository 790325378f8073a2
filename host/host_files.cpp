#include "host/host_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/program_stop.hpp"
#include "host/data_lock.hpp"
#include "host/leftovers.hpp"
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
  fd_ = OpenFd(path, O_RDONLY);
  if (!fd_) CheckErrno(errno, Access::kRead, kOpenForReading, path, where);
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
  const void* stop = std::memchr(buffer_.data(), kEndOfData, end_);
  data_end_ =
      stop != nullptr ? static_cast<size_t>(static_cast<const char*>(stop) - buffer_.data()) : end_;
  return true;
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
  fd_ = OpenFd(path, O_RDONLY);
  if (!fd_) CheckErrno(errno, Access::kRead, kOpenForReading, path, where);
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
  if (!OpenFd(path, O_RDONLY)) CheckErrno(errno, Access::kRead, kOpenForReading, path, where);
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

// Appends at the end of the data; with whole_lines, an open last line is ended first.
void AppendAt(const std::string& path, std::string_view bytes, bool whole_lines,
              const Where& where) {
  CheckDrive(path, kWrite, where);
  // Under the lock the file opened is the one in place now: no rewrite can rename
  // another over it before these bytes are in.
  DataLock lock(DirectoryOf(path));
  RemoveLeftovers(DirectoryOf(path));
  UniqueFd file = OpenFd(path, O_RDWR);
  if (!file) CheckErrno(errno, Access::kWrite, kWrite, path, where);
  const int fd = file.Get();
  struct stat info;
  if (::fstat(fd, &info) != 0) CheckErrno(errno, Access::kWrite, kWrite, path, where);
  const FileStamp before = StampOf(fd);
  const off_t old_size = info.st_size;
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
  AppendAt(path, bytes, false, where);
}

void AppendLines(const std::string& path, std::string_view lines, Where where) {
  AppendAt(path, lines, true, where);
}

void ReplaceFile(const std::string& path, std::string_view bytes, Where where) {
  ReplacementFile file(path, where);
  file.Write(bytes);
  file.Commit();
}

void MakeDirectory(const std::string& path, Where where) {
  CheckDrive(path, kMakeDirectory, where);
  if (::mkdir(path.c_str(), 0777) != 0)
    CheckErrno(errno, Access::kMakeDirectory, kMakeDirectory, path, where);
}

}  // namespace pwk::host
