/*
 * Settles where output goes when the target is constructed, and carries that out in Write. The
 * constructor looks at the name, refuses the catalogue's own files, then picks a kind and the path
 * that goes with it. Write only switches on that kind, so a refused name stops the command before
 * its output is written.
 */
#include "exchange/output_target.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "base/program_stop.hpp"
#include "exchange/media_names.hpp"
#include "host/unique_fd.hpp"
#include "store/media.hpp"

namespace pwk::exchange {

namespace fs = std::filesystem;

namespace {

// What \PWK holds that an export must never overwrite: the data files and the programs.
std::vector<std::string> InstalledNames() {
  std::vector<std::string> names;
  for (char letter : kMenuOrder) {
    std::string_view file = MediaByLetter(letter).file;  // \PWK\CDDATA.DAT
    // Keeps what follows the last backslash: "\PWK\CDDATA.DAT" gives "CDDATA.DAT".
    names.emplace_back(file.substr(file.find_last_of('\\') + 1));
  }
  for (const char* name : {"CONFIG.DAT", "PWK.EXE", "README.EXE"}) names.emplace_back(name);
  return names;
}

[[noreturn]] void Fail(std::string_view operation, const std::string& path, int error) {
  throw FileFailure(HostErrorDetail(operation, path, error));
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The end of a chain of symlinks whose last one names nothing yet.
std::string EndOfLinks(const std::string& name) {
  fs::path path = name;
  // The bound ends a ring of links, which would otherwise be followed for ever; after 40 hops it
  // fails with ELOOP. A relative link target is taken from the folder of the link itself, not from
  // the current one.
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(path, ec)) return path.string();
    fs::path target = fs::read_symlink(path, ec);
    if (ec) Fail("cannot follow the link", path.string(), ec.value());
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  Fail("cannot follow the link", name, ELOOP);
}

// Refuses a path that is, or would become, a file of either drive's \PWK.
void RefuseCatalogueFiles(const std::string& path, const host::DriveMap& drives) {
  struct stat target;
  // An existing target is compared by device and inode, so a hard link or another spelling of the
  // path is recognised too. A missing one has no inode: it matches when its parent is the \PWK
  // folder and its file name is one of the installed names.
  const bool exists = ::stat(path.c_str(), &target) == 0;
  struct stat parent;
  const fs::path as_path = path;
  const bool parent_exists =
      ::stat(as_path.parent_path().empty() ? "." : as_path.parent_path().c_str(), &parent) == 0;
  for (char drive : {'C', 'D'}) {
    const std::string root = drives.Root(drive);
    if (root.empty()) continue;
    const std::string folder = root + "/PWK";
    struct stat folder_info;
    if (::stat(folder.c_str(), &folder_info) != 0) continue;
    for (const std::string& name : InstalledNames()) {
      struct stat file;
      const bool same =
          exists ? ::stat((folder + "/" + name).c_str(), &file) == 0 && SameFile(file, target)
                 : parent_exists && SameFile(parent, folder_info) && as_path.filename() == name;
      if (same)
        throw BadRequest("--output names " + name + " of the catalogue (" + folder + "/" + name +
                         "): choose another file");
    }
  }
}

}  // namespace

bool IsStandardOutput(std::string_view name) {
  return name.empty() || name == "-";
}

OutputTarget::OutputTarget(const std::string& name, const host::DriveMap& drives) {
  struct stat info;
  // stat follows links, so ENOENT also covers a symlink that points at nothing yet. EndOfLinks
  // then finds the path to create, and kind_ keeps its default, kReplace.
  if (::stat(name.c_str(), &info) != 0) {
    if (errno != ENOENT) Fail("cannot write", name, errno);
    path_ = EndOfLinks(name);
    RefuseCatalogueFiles(path_, drives);
    return;
  }
  RefuseCatalogueFiles(name, drives);
  if (S_ISDIR(info.st_mode)) Fail("cannot write", name, EISDIR);
  struct stat out;
  // Tested before the file type, so a terminal or pipe that is already standard output goes
  // through standard_output too. Replacing a regular file here would leave the open descriptor on
  // the old inode, apart from the name.
  if (::fstat(STDOUT_FILENO, &out) == 0 && SameFile(out, info)) {
    kind_ = Kind::kStandardOutput;
  } else if (!S_ISREG(info.st_mode)) {
    kind_ = Kind::kWriteInto;
    path_ = name;
  } else {
    // The file at the end of the links (a magic link of /proc included) is replaced, so
    // the links stay links.
    char resolved[PATH_MAX];
    if (::realpath(name.c_str(), resolved) == nullptr) Fail("cannot write", name, errno);
    path_ = resolved;
  }
}

void OutputTarget::Write(std::string_view bytes, Output& standard_output) const {
  switch (kind_) {
    case Kind::kReplace:
      WriteOutputBytes(path_, bytes);
      return;
    case Kind::kStandardOutput:
      standard_output.Write(bytes);
      return;
    case Kind::kWriteInto: {
      // Without O_CREAT or O_TRUNC the open neither makes nor empties anything; O_NOCTTY keeps a
      // terminal device from becoming the controlling terminal.
      const host::UniqueFd fd = host::OpenFd(path_, O_WRONLY | O_NOCTTY);
      if (!fd) Fail("cannot open for writing", path_, errno);
      FdOutput(fd.Get(), path_).Write(bytes);
      return;
    }
  }
}

}  // namespace pwk::exchange
