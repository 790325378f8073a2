/*
 * Turns DOS-style paths into host paths through a table of 26 drive roots, in which an empty
 * string means no root. From fills the table out of the settings, and Root and SetRoot reach it
 * through IndexOf. HostPath picks the root from the path's own drive letter or, for a leading
 * backslash, from CurrentDrive, which compares the working directory with the roots on each call.
 * A change of working directory can therefore change where the same DOS path leads.
 */
#include "host/host_paths.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace pwk::host {

namespace fs = std::filesystem;

namespace {

// Either case gives the same index, 'c' and 'C' both 2; -1 stands for anything but A to Z, and
// callers must test it before indexing.
int IndexOf(char drive) {
  const int upper = std::toupper(static_cast<unsigned char>(drive));
  return upper >= 'A' && upper <= 'Z' ? upper - 'A' : -1;
}

// Whole path components: /a/bc does not lie under /a/b.
bool LiesUnder(const fs::path& path, const fs::path& root) {
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p) {
    if (r->empty()) continue;  // trailing separator
    if (p == path.end() || *p != *r) return false;
  }
  return true;
}

std::string HomeFromPasswordDatabase() {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 where it knows no limit, hence the fallback size.
  std::vector<char> buffer(static_cast<size_t>(size > 0 ? size : 16384));
  passwd entry;
  passwd* found = nullptr;
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr || found->pw_dir == nullptr)
    return {};
  // pw_dir points into buffer, so the text is copied into the returned string before buffer goes.
  return found->pw_dir;
}

}  // namespace

DriveMap DriveMap::From(const Settings& settings) {
  auto setting = [&](std::string_view name) {
    std::optional<std::string> value = settings(name);
    return value ? *value : std::string();
  };
  DriveMap map;
  // Only an absolute XDG_DATA_HOME counts (a relative one is ignored, as the XDG rule
  // says); without HOME the password database names the home directory. Without either
  // the drives have no folder, rather than one below wherever the program was started.
  std::string base = setting("XDG_DATA_HOME");
  if (!base.starts_with('/')) {
    std::string home = setting("HOME");
    if (!home.starts_with('/')) home = HomeFromPasswordDatabase();
    base = home.starts_with('/') ? home + "/.local/share" : std::string();
  }
  for (char drive = 'A'; drive <= 'Z'; ++drive) {
    std::string root = setting(std::string("PWK_DRIVE_") + drive);
    if (root.empty() && !base.empty() && (drive == 'C' || drive == 'D'))
      root = base + "/platterwick/drive_" + static_cast<char>(std::tolower(drive));
    map.SetRoot(drive, root);
  }
  return map;
}

void DriveMap::SetRoot(char drive, std::string root) {
  // A character that is no drive letter is ignored, and Root answers it with an empty string.
  if (int index = IndexOf(drive); index >= 0) roots_[index] = std::move(root);
}

std::string DriveMap::Root(char drive) const {
  const int index = IndexOf(drive);
  return index >= 0 ? roots_[index] : std::string();
}

char DriveMap::CurrentDrive() const {
  std::error_code ec;
  fs::path cwd = fs::current_path(ec);
  if (ec) return 'C';
  char best = 'C';
  size_t best_depth = 0;
  for (char drive : {'C', 'D'}) {
    std::string root = Root(drive);
    if (root.empty()) continue;
    // The working directory comes with its links resolved, so the root must be resolved too before
    // components are compared; the weak form also accepts a root that does not exist yet.
    fs::path canonical = fs::weakly_canonical(fs::absolute(root, ec), ec);
    if (ec || !LiesUnder(cwd, canonical)) continue;
    size_t depth = std::distance(canonical.begin(), canonical.end());
    // With C at /h, D at /h/d and the working directory /h/d/x, the depths are 2 and 3, so D wins;
    // equal depths keep C.
    if (depth > best_depth) {
      best = drive;
      best_depth = depth;
    }
  }
  return best;
}

std::string DriveMap::HostPath(std::string_view dos_path) const {
  std::string root;
  if (dos_path.size() >= 2 && dos_path[1] == ':') {
    root = Root(dos_path[0]);
    if (root.empty()) return {};
    dos_path.remove_prefix(2);
    // "C:X" has no separator of its own, so one is added: it means X in the root of C, as "C:\X"
    // does.
    if (dos_path.empty() || dos_path[0] != '\\') root += '/';
  } else if (!dos_path.empty() && dos_path[0] == '\\') {
    root = Root(CurrentDrive());
  }
  std::string path = root;
  for (char c : dos_path) path += (c == '\\') ? '/' : c;
  return path;
}

std::string DriveMap::DataFile(std::string_view name) const {
  return HostPath(std::string("\\PWK\\") + std::string(name));
}

}  // namespace pwk::host
