/*
 * Copies one file in blocks between two DOS paths, each turned into a host path through the drive
 * map, and reports the outcome in DOS wording. The checks come first, so a bad drive, an unusable
 * source or a copy onto itself ends the command before the target is opened and emptied. From then
 * on a failed read, write, flush or close, or a Ctrl-C, leaves a message, and a message that is
 * not empty has the target removed.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <string>
#include <vector>

#include "command/interpreter.hpp"
#include "host/host_files.hpp"
#include "host/host_paths.hpp"
#include "host/unique_fd.hpp"

namespace pwk::command {

namespace {

constexpr size_t kBlock = 1 << 16;
constexpr std::string_view kNoneCopied = "        0 file(s) copied";
constexpr std::string_view kOneCopied = "        1 file(s) copied";

// The drive a DOS path names, for the device messages.
char DriveOf(const host::DriveMap& drives, std::string_view dos_path) {
  // Only a colon in second place names a drive: "c:\x" gives C, while "\x" gives the current
  // drive.
  if (dos_path.size() >= 2 && dos_path[1] == ':')
    return static_cast<char>(std::toupper(static_cast<unsigned char>(dos_path[0])));
  return drives.CurrentDrive();
}

int Fail(const Output& out, std::string_view message) {
  Say(out, message);
  Say(out, kNoneCopied);
  return kFailed;
}

// The target is opened with O_CREAT, so ENOENT here means that a directory on the way is missing,
// not the file itself.
std::string OpenTargetMessage(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return "Path not found";
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    case EISDIR:
      return "Access denied";
    case ENOSPC:
    case EDQUOT:
      return "Insufficient disk space";
    default:
      return "File creation error";
  }
}

std::string WriteMessage(int error, char drive) {
  if (error == ENOSPC || error == EDQUOT || error == EFBIG) return "Insufficient disk space";
  return std::string("Write fault error writing drive ") + drive;
}

// Reads the next block; 0 at the end, -1 with errno on a failure or a Ctrl-C.
ssize_t ReadBlock(int fd, std::vector<char>& block) {
  // The flag is tested inside the repeated step, before each read. It is reported as ECANCELED and
  // not EINTR, so that it does not look like a read to be repeated.
  const auto read_unless_interrupted = [&]() -> ssize_t {
    if (gInterrupted) {
      errno = ECANCELED;
      return -1;
    }
    return ::read(fd, block.data(), block.size());
  };
  return host::RetryOnInterrupt(read_unless_interrupted);
}

}  // namespace

int CopyCommand(const host::DriveMap& drives, std::string_view source, std::string_view target,
                const Output& out) {
  std::string from = drives.HostPath(source);
  std::string to = drives.HostPath(target);
  if (from.empty() || to.empty()) return Fail(out, "Invalid drive");

  // Only the last part names the copy inside a directory: "C:\PWK\A.TXT" and "C:A.TXT" both give
  // "A.TXT".
  std::string source_name(source);
  if (auto cut = source_name.find_last_of("\\:"); cut != std::string::npos)
    source_name.erase(0, cut + 1);
  const host::UniqueFd in = host::OpenFd(from, O_RDONLY);
  struct stat from_info;
  if (!in || ::fstat(in.Get(), &from_info) != 0 || S_ISDIR(from_info.st_mode)) {
    // errno tells something only when the open failed. A directory can be opened for reading
    // without an error, hence the test of in below.
    const int error = errno;
    if (!in && (error == EACCES || error == EPERM)) return Fail(out, "Access denied");
    return Fail(out, "File not found - " + std::string(source));
  }

  struct stat to_info;
  // A trailing backslash asks for a directory even if none exists; the open then fails with "Path
  // not found" instead of creating a file of that name.
  bool into_directory = (!target.empty() && target.back() == '\\') ||
                        (::stat(to.c_str(), &to_info) == 0 && S_ISDIR(to_info.st_mode));
  if (into_directory) {
    if (to.back() != '/') to += '/';
    to += source_name;
  }
  // Opening the source itself for writing would empty it before it is read.
  if (::stat(to.c_str(), &to_info) == 0 && to_info.st_dev == from_info.st_dev &&
      to_info.st_ino == from_info.st_ino) {
    return Fail(out, "File cannot be copied onto itself");
  }

  host::UniqueFd dest = host::OpenFd(to, O_WRONLY | O_CREAT | O_TRUNC, from_info.st_mode & 0777);
  if (!dest) return Fail(out, OpenTargetMessage(errno));

  std::vector<char> block(kBlock);
  std::string message;
  for (;;) {
    ssize_t got = ReadBlock(in.Get(), block);
    if (got < 0) {
      message = gInterrupted
                    ? "^C"
                    : std::string("Read fault error reading drive ") + DriveOf(drives, source);
      break;
    }
    if (got == 0) break;
    if (int error = host::WriteAll(dest.Get(), std::string_view(block.data(), got)); error != 0) {
      message = WriteMessage(error, DriveOf(drives, target));
      break;
    }
  }
  // Some write errors show only at the flush or the close, so both must succeed before the copy is
  // reported.
  if (message.empty() && ::fsync(dest.Get()) != 0)
    message = WriteMessage(errno, DriveOf(drives, target));
  if (const int error = dest.Close(); error != 0 && message.empty())
    message = WriteMessage(error, DriveOf(drives, target));
  if (!message.empty()) {
    // A target that holds only part of the file must not pass for a copy.
    ::unlink(to.c_str());
    // The flag counts only beside a message: a Ctrl-C after the end of the source was read does
    // not undo a finished copy.
    if (gInterrupted) {
      Say(out, message);
      return kInterrupted;
    }
    return Fail(out, message);
  }
  Say(out, kOneCopied);
  return kSucceeded;
}

}  // namespace pwk::command
