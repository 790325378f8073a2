/*
 * Finds the installed data directory and moves whole files between disk and memory, reporting a
 * failed read or write as a FileFailure. Reads opened here loop over the descriptor in ReadAll and
 * build their message in Fail from the host's error code. Loading a store and the writes go
 * through host or store code that reports trouble by throwing ProgramStop, so those calls run
 * inside Guarded, which turns the stop into a FileFailure. FindDataDirectory reports through its
 * return value and why, and callers build file paths from the directory it returns.
 */
#include "exchange/catalogue_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/program_stop.hpp"
#include "host/host_files.hpp"
#include "host/unique_fd.hpp"
#include "store/media.hpp"

namespace pwk::exchange {

namespace {

bool IsDirectory(const std::string& path) {
  // stat follows symbolic links, so a link that leads to a directory counts as one.
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A number of 0 leaves the run-time error out of the message. The error code comes in as a
// parameter, so the text doesn't depend on what errno holds by then.
[[noreturn]] void Fail(std::string_view operation, const std::string& path, int error, int number) {
  std::string message = HostErrorDetail(operation, path, error);
  if (number != 0) message += " (run-time error " + std::to_string(number) + ")";
  throw FileFailure(message);
}

// The host functions stop the program through IoCheck; here that becomes a failure that
// names the file, in the stop's own words.
template <typename Action>
auto Guarded(std::string_view operation, const std::string& path, Action action) {
  // Only ProgramStop is turned into a FileFailure; other exceptions pass through unchanged. The
  // action's result is returned as it is, so this also serves actions that return nothing.
  try {
    return action();
  } catch (const ProgramStop& stop) {
    // A stop without a detail still has to name its file, so the text becomes, for instance,
    // "cannot write: " and the path, followed by the exit code as the run-time error.
    std::string message = stop.detail.empty() ? std::string(operation) + ": " + path : stop.detail;
    throw FileFailure(message + " (run-time error " + std::to_string(stop.exit_code) + ")");
  }
}

}  // namespace

std::optional<DataDirectory> FindDataDirectory(const host::DriveMap& drives,
                                               std::optional<char> drive, std::string& why) {
  // C is tried before D, so C wins when both have the directory. A drive asked for skips the other
  // letter, and a letter other than these two falls through to the general message at the end.
  for (char letter : {'C', 'D'}) {
    if (drive && *drive != letter) continue;
    const std::string root = drives.Root(letter);
    const std::string path = root + "/PWK";
    if (!root.empty() && IsDirectory(path)) return DataDirectory{letter, root, path};
    // A path that is too long ends the search at once, even when no drive was asked for: D is then
    // not tried after C. The message shows only the first 60 characters of the path.
    if (!root.empty() && errno == ENAMETOOLONG) {
      why = std::string("the folder of drive ") + letter +
            ": is too long a path for this system (" + std::to_string(path.size()) +
            " characters): " + path.substr(0, 60) + "...";
      return std::nullopt;
    }
    // Without a drive asked for, a miss isn't an error yet and the loop goes on to the next
    // letter.
    if (drive) {
      why = std::string("Platterwick is not installed on drive ") + letter + ": there is no " +
            path + " (platterwick --drive " + letter + " installs it)";
      return std::nullopt;
    }
  }
  why = "Platterwick is not installed: there is no " + drives.Root('C') + "/PWK or " +
        drives.Root('D') + "/PWK (platterwick installs it: choose drive C or D)";
  return std::nullopt;
}

std::string MediaFile(const DataDirectory& directory, char letter) {
  // The part after the last backslash is kept, so \PWK\CDDATA.DAT gives CDDATA.DAT. A name without
  // a backslash would be kept whole, because npos + 1 wraps round to 0.
  std::string_view file = MediaByLetter(letter).file;  // \PWK\CDDATA.DAT
  return DataFile(directory, file.substr(file.find_last_of('\\') + 1));
}

std::string DataFile(const DataDirectory& directory, std::string_view name) {
  return directory.path + "/" + std::string(name);
}

bool FileExists(const std::string& path) {
  struct stat info;
  // Any stat error but ENOENT counts as existing. A file hidden by a folder without search
  // permission (EACCES) is thus reported as present, not as free to create.
  return ::stat(path.c_str(), &info) == 0 || errno != ENOENT;
}

namespace {

std::string ReadAll(const std::string& path, const host::UniqueFd& file);

}  // namespace

std::string ReadBytes(const std::string& path) {
  const host::UniqueFd file = host::OpenFd(path, O_RDONLY);
  if (!file)
    Fail("cannot open for reading", path, errno,
         host::ErrorNumber(errno, host::Access::kRead, path));
  return ReadAll(path, file);
}

std::string ReadDataBytes(const std::string& path) {
  host::OpenedFile file = host::OpenDataFile(path, O_RDONLY);
  // A nonzero kind means the path was turned down for what it is, so the message names that kind
  // and doesn't use the error code.
  if (!file.fd && file.kind != 0)
    throw FileFailure("cannot open for reading: " + path + ": is " +
                      std::string(host::KindOfFile(file.kind)) +
                      ", not a regular file (run-time error 5)");
  if (!file.fd)
    Fail("cannot open for reading", path, file.error,
         host::ErrorNumber(file.error, host::Access::kRead, path));
  return ReadAll(path, file.fd);
}

namespace {

std::string ReadAll(const std::string& path, const host::UniqueFd& file) {
  std::string bytes;
  struct stat info;
  // The size only saves reallocations. The loop below reads until end of file, so a size of 0 or
  // one that changes meanwhile doesn't affect the result.
  if (::fstat(file.Get(), &info) == 0 && info.st_size > 0)
    bytes.reserve(static_cast<size_t>(info.st_size));
  char chunk[1 << 16];
  for (;;) {
    const ssize_t got =
        host::RetryOnInterrupt([&] { return ::read(file.Get(), chunk, sizeof chunk); });
    if (got < 0) {
      // Saved first, so that the message and the run-time error number are both made from the same
      // code, whatever the calls between do to errno.
      const int error = errno;
      Fail("cannot read", path, error, host::ErrorNumber(error, host::Access::kRead, path));
    }
    if (got == 0) break;
    bytes.append(chunk, static_cast<size_t>(got));
  }
  return bytes;
}

}  // namespace

int LoadEntries(const std::string& path, EntryStore& store, StoreUse use) {
  return Guarded("cannot read", path, [&] {
    store.Clear({});
    return store.Load(path, nullptr, use);
  });
}

std::vector<Entry> LoadEntries(const std::string& path) {
  EntryStore store;
  const int count = LoadEntries(path, store);
  std::vector<Entry> entries;
  entries.reserve(static_cast<size_t>(count));
  // Slots run from 1 to count, so slot 1 becomes entries[0]. The texts are copied into strings
  // because the store is local and ends with this function.
  for (int slot = 1; slot <= count; ++slot)
    entries.push_back({std::string(store.Artist(slot)), std::string(store.Title(slot))});
  return entries;
}

void WriteBytes(const std::string& path, std::string_view bytes) {
  Guarded("cannot write", path, [&] { host::ReplaceFile(path, bytes); });
}

void WriteOutputBytes(const std::string& path, std::string_view bytes) {
  Guarded("cannot write", path, [&] { host::ReplaceOutputFile(path, bytes); });
}

void WriteBytesTogether(const std::vector<FileBytes>& files) {
  // An empty list has to leave here, since files.front() below needs at least one element.
  if (files.empty()) return;
  std::vector<host::FileContent> contents;
  contents.reserve(files.size());
  for (const FileBytes& file : files) contents.push_back({file.path, file.bytes});
  // The path of the first file stands for the whole group, and shows up only when the stop brings
  // no detail of its own.
  Guarded("cannot write", files.front().path, [&] { host::ReplaceFiles(contents); });
}

}  // namespace pwk::exchange
