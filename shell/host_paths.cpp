/*
 * Turns DOS paths into host paths by putting a drive's root directory in front and changing
 * backslashes to slashes. HostPath takes the root from DriveRoot, and for a path without a drive
 * letter it first asks CurrentDrive, which compares the working directory with the roots of C and
 * D. Nothing is cached, so a changed environment or working directory counts from the next call.
 */
#include "shell/host_paths.hpp"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace pwk::host {

namespace fs = std::filesystem;

std::string DriveRoot(char drive) {
  drive = static_cast<char>(std::toupper(static_cast<unsigned char>(drive)));
  std::string variable = std::string("PWK_DRIVE_") + drive;
  if (const char* set = std::getenv(variable.c_str()); set != nullptr && *set != '\0') return set;
  // Other letters exist only through their variable; C and D go on to a default directory.
  if (drive != 'C' && drive != 'D') return {};
  std::string base;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    base = std::string(home) + "/.local/share";
  } else {
    base = ".local/share";
  }
  // With HOME=/home/u and no XDG_DATA_HOME, 'D' gives /home/u/.local/share/platterwick/drive_d.
  return base + "/platterwick/drive_" + static_cast<char>(std::tolower(drive));
}

namespace {

// Whole path components: /a/bc does not lie under /a/b.
bool LiesUnder(const fs::path& path, const fs::path& root) {
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p) {
    if (r->empty()) continue;  // trailing separator
    if (p == path.end() || *p != *r) return false;
  }
  return true;
}

}  // namespace

char CurrentDrive() {
  std::error_code ec;
  fs::path cwd = fs::current_path(ec);
  if (ec) return 'C';
  char best = 'C';
  size_t best_depth = 0;
  for (char drive : {'C', 'D'}) {
    std::string root = DriveRoot(drive);
    if (root.empty()) continue;
    // The working directory comes with symbolic links resolved, so the root must be resolved too
    // before components are compared. The weak form also accepts a root that does not exist yet.
    fs::path canonical = fs::weakly_canonical(fs::absolute(root, ec), ec);
    if (ec || !LiesUnder(cwd, canonical)) continue;
    size_t depth = std::distance(canonical.begin(), canonical.end());
    // With one root inside the other, the deeper one wins; on equal depth C, tried first, stays.
    if (depth > best_depth) {
      best = drive;
      best_depth = depth;
    }
  }
  return best;
}

std::string HostPath(std::string_view dos_path) {
  std::string root;
  if (dos_path.size() >= 2 && dos_path[1] == ':') {
    root = DriveRoot(dos_path[0]);
    if (root.empty()) return {};
    dos_path.remove_prefix(2);
    // A name right after the colon counts from the drive's root: "D:X.DAT" becomes the root of D
    // plus "/X.DAT".
    if (dos_path.empty() || dos_path[0] != '\\') root += '/';
  } else if (!dos_path.empty() && dos_path[0] == '\\') {
    root = DriveRoot(CurrentDrive());
  }
  std::string path = root;
  for (char c : dos_path) path += (c == '\\') ? '/' : c;
  return path;
}

std::string DataFile(std::string_view name) {
  return HostPath(std::string("\\PWK\\") + std::string(name));
}

}  // namespace pwk::host
