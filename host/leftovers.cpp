#include "host/leftovers.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <utility>

#include "host/change_record.hpp"
#include "host/data_lock.hpp"
#include "host/unique_fd.hpp"

namespace pwk::host {

namespace {

constexpr std::string_view kPrefix = ".pwk-";
constexpr size_t kRandomPart = 6;  // mkstemp's XXXXXX

bool IsNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

bool IsDosName(std::string_view name) {
  const size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || extension.size() > 3) return false;
  if (dot != std::string_view::npos && extension.empty()) return false;
  return std::all_of(base.begin(), base.end(), IsNameCharacter) &&
         std::all_of(extension.begin(), extension.end(), IsNameCharacter);
}

bool IsRandomCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

enum class Look { kDead, kLive, kNotOurs };

// Opens the entry without following a link and tries its lock: a save writing it holds
// the lock, so a file whose lock is free is one a dead save left. fd holds it (the lock
// with it) while the caller looks further.
Look LookAt(int directory, const char* name, UniqueFd& fd, struct stat& info) {
  // Nothing but a regular file is opened: opening a device or a pipe can do things.
  if (::fstatat(directory, name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
    return Look::kNotOurs;
  fd = UniqueFd(RetryOnInterrupt([&] {
    return ::openat(directory, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  }));
  if (!fd) return Look::kNotOurs;
  if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return Look::kNotOurs;
  if (RetryOnInterrupt([&] { return ::flock(fd.Get(), LOCK_EX | LOCK_NB); }) == 0)
    return Look::kDead;
  // EWOULDBLOCK: a live save; anything else: a file system without locks, where a live
  // save cannot be told from a dead one, so the file is left alone.
  return Look::kLive;
}

// What RemoveLeftovers gathers, also from the removal of the lock that it takes.
std::vector<Leftover>* gRemoved = nullptr;

template <typename Found>
void ForEachLeftover(const std::string& directory, Found found) {
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(directory.c_str()), ::closedir);
  if (listing == nullptr) return;
  const int dir = ::dirfd(listing.get());
  // The temporary files of a change not finished (a read-only disk) are the change's.
  std::vector<std::string> recorded;
  for (const Renaming& renaming : ReadChangeRecord(directory))
    recorded.push_back(renaming.from.substr(renaming.from.find_last_of('/') + 1));
  while (const dirent* entry = ::readdir(listing.get())) {
    if (!IsTemporaryName(entry->d_name)) continue;
    if (std::find(recorded.begin(), recorded.end(), entry->d_name) != recorded.end()) continue;
    UniqueFd fd;
    struct stat info;
    if (LookAt(dir, entry->d_name, fd, info) == Look::kDead)
      found(dir, entry->d_name, info, Leftover{entry->d_name, static_cast<uint64_t>(info.st_size)});
  }
}

bool HasTemporaryNames(const std::string& directory) {
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(directory.c_str()), ::closedir);
  if (listing == nullptr) return false;
  while (const dirent* entry = ::readdir(listing.get()))
    if (IsTemporaryName(entry->d_name)) return true;
  return false;
}

}  // namespace

std::string TemporaryTemplate(const std::string& path) {
  const auto slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return DirectoryOf(path) + "/" + std::string(kPrefix) + name + "-XXXXXX";
}

bool IsTemporaryName(std::string_view name) {
  if (name.size() < kPrefix.size() + 1 + 1 + kRandomPart) return false;
  if (name.substr(0, kPrefix.size()) != kPrefix) return false;
  const std::string_view random = name.substr(name.size() - kRandomPart);
  if (name[name.size() - kRandomPart - 1] != '-') return false;
  if (!std::all_of(random.begin(), random.end(), IsRandomCharacter)) return false;
  return IsDosName(name.substr(kPrefix.size(), name.size() - kPrefix.size() - kRandomPart - 1));
}

std::vector<Leftover> FindLeftovers(const std::string& directory) {
  // Every save writes its temporary file under the exclusive lock: once the shared one
  // is had, no save is between making its file and locking it.
  DataLock lock(directory, DataLock::Mode::kShared);
  std::vector<Leftover> found;
  ForEachLeftover(directory, [&](int, const char*, const struct stat&, Leftover leftover) {
    found.push_back(std::move(leftover));
  });
  std::sort(found.begin(), found.end(),
            [](const Leftover& a, const Leftover& b) { return a.name < b.name; });
  return found;
}

void RemoveLeftoversHeld(const std::string& directory) {
  ForEachLeftover(directory,
                  [&](int dir, const char* name, const struct stat& locked, Leftover leftover) {
                    // Removed by name: only while the name still is the file that was locked.
                    struct stat now;
                    if (::fstatat(dir, name, &now, AT_SYMLINK_NOFOLLOW) != 0 ||
                        now.st_dev != locked.st_dev || now.st_ino != locked.st_ino)
                      return;
                    if (::unlinkat(dir, name, 0) == 0 && gRemoved != nullptr)
                      gRemoved->push_back(std::move(leftover));
                  });
}

void SettleDirectory(const std::string& directory) {
  FinishRecordedChange(directory);
  RemoveLeftoversHeld(directory);
}

std::vector<Leftover> RemoveLeftovers(const std::string& directory) {
  std::vector<Leftover> removed;
  std::vector<Leftover>* const outer = std::exchange(gRemoved, &removed);
  try {
    // A new hold removes them as it is taken; within a hold already taken, they go here.
    // A directory without a lock file has seen no save yet: the file is made only where
    // something is left to clear (by hand, or by a program that lost the file).
    bool unsettled = false;
    {
      DataLock lock(directory, DataLock::Mode::kExclusive, DataLock::LockFile::kUseIfPresent);
      if (lock.Held())
        RemoveLeftoversHeld(directory);
      else
        unsettled = HasChangeRecord(directory) || HasTemporaryNames(directory);
    }
    if (unsettled) {
      DataLock lock(directory);
      RemoveLeftoversHeld(directory);
    }
  } catch (...) {
    gRemoved = outer;
    throw;
  }
  gRemoved = outer;
  std::sort(removed.begin(), removed.end(),
            [](const Leftover& a, const Leftover& b) { return a.name < b.name; });
  return removed;
}

}  // namespace pwk::host
