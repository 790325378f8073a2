#pragma once
// A backup of the six data files: what it holds, the manifest that vouches for each file,
// and the whole check of one before anything is restored from it.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.hpp"
#include "exchange/catalogue_files.hpp"

namespace pwk::exchange {

// The data files, collections in menu order, then the owner's profile.
inline constexpr std::array<std::string_view, 6> kBackupFiles = {
    "CDDATA.DAT", "CTDATA.DAT", "ETDATA.DAT", "ALDATA.DAT", "WISHFILE.DAT", "CONFIG.DAT"};
inline constexpr std::string_view kManifestName = "manifest.json";
// The most a data file of a backup may hold: a million entries of the widest texts with
// room to spare.
inline constexpr uint64_t kMostDataBytes = uint64_t{256} << 20;

// One data file as read under the lock; a missing one has no bytes.
struct DataCopy {
  std::string name;  // "CDDATA.DAT"
  std::string path;
  bool exists = false;
  std::string bytes;
};
std::vector<DataCopy> ReadDataFiles(const DataDirectory& directory);

// The entries the catalogue reads from a collection file's bytes.
int64_t EntryCount(std::string_view bytes);

// The tar.gz of the files that exist, each as PWK/NAME, and the manifest first.
std::string MakeBackup(const std::vector<DataCopy>& files, const LocalTime& now);

// Makes a file that does not exist yet, whole or not at all: its bytes are written and
// flushed to a file without a name, which is then given the path, so a program killed
// meanwhile leaves nothing beside it (where the disk cannot make such a file, through a
// temporary file and a rename). A FileFailure names what went wrong.
void WriteNewFile(const std::string& path, std::string_view bytes);

// "PREFIX-YYYYMMDD-HHMMSS.tar.gz"
std::string BackupName(std::string_view prefix, const LocalTime& now);

struct CheckedBackup {
  std::vector<DataCopy> files;  // the six, in kBackupFiles' order (no path set)
  std::string version;          // of the program that made it
  std::string made;             // "2026-03-02 10:20:30"
  std::string problem;          // one line when it is not a whole backup
};
// Every rule of a backup: gzip, the manifest and the six names and nothing else, no link,
// every size within reason, each file's size and SHA-256 the manifest's.
CheckedBackup CheckBackup(std::string_view archive);

}  // namespace pwk::exchange
