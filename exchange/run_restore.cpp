/*
 * Puts the six data files back from a backup archive. The archive is read and checked before the
 * data directory is turned to, so a bad one changes nothing. Then, under the lock, the present
 * files are read, the report is composed, the present files are saved to a new archive and the six
 * are written together. A dry run ends after the report.
 */
#include <algorithm>

#include "exchange/backup_files.hpp"
#include "exchange/collector.hpp"
#include "host/data_lock.hpp"
#include "host/leftovers.hpp"

namespace pwk::exchange {

namespace {

constexpr uint64_t kMostArchiveBytes = 6 * kMostDataBytes;

// Gives "missing", or the size with a count of entries, such as "1 entry" or "0 entries".
// CONFIG.DAT is not a file of entries, so only its size is told.
std::string Described(const DataCopy& file) {
  if (!file.exists) return "missing";
  std::string text = std::to_string(file.bytes.size()) + " bytes";
  if (file.name != "CONFIG.DAT") {
    const int64_t entries = EntryCount(file.bytes);
    text += ", " + std::to_string(entries) + (entries == 1 ? " entry" : " entries");
  }
  return text;
}

// Beside the archive, named by the time, a name not taken yet.
std::string SavedName(const std::string& archive, const LocalTime& now) {
  const std::string directory = host::DirectoryOf(archive);
  const std::string stem = (directory.empty() ? std::string(".") : directory) + "/" +
                           BackupName("platterwick-before-restore", now);
  std::string name = stem;
  // The 7 characters cut off are the ending .tar.gz, put back after the number: when the plain
  // name is taken, -2 is tried, then -3, until a name is free.
  for (int n = 2; FileExists(name); ++n)
    name = stem.substr(0, stem.size() - 7) + "-" + std::to_string(n) + ".tar.gz";
  return name;
}

}  // namespace

int RunRestore(const RestoreRequest& request, const CommandContext& context) {
  std::string archive;
  try {
    // A file far larger than six data files could make is no backup: not read in.
    if (const host::FileStamp stamp = host::StampOf(request.file);
        stamp.exists && static_cast<uint64_t>(stamp.size) > kMostArchiveBytes) {
      Complain(context, "restore",
               request.file + ": " + std::to_string(stamp.size) +
                   " bytes, far more than a backup holds; nothing was changed");
      return kExitBad;
    }
    archive = ReadBytes(request.file);
  } catch (const FileFailure& failure) {
    Complain(context, "restore", failure.what());
    return kExitBad;
  }
  CheckedBackup backup = CheckBackup(archive);
  if (!backup.problem.empty()) {
    Complain(context, "restore", request.file + ": " + backup.problem + "; nothing was changed");
    return kExitBad;
  }
  return RunOnData("restore", context, [&](const DataDirectory& directory) {
    const LocalTime now = context.clock->Now();
    host::DataLock lock(directory.path, request.dry_run ? host::DataLock::Mode::kShared
                                                        : host::DataLock::Mode::kExclusive);
    if (!request.dry_run) host::RemoveLeftovers(directory.path);
    const std::vector<DataCopy> current = ReadDataFiles(directory);
    std::string out = std::string(request.dry_run ? "Would restore" : "Restored") +
                      " the six data files of \\PWK of drive " + directory.drive + " from " +
                      request.file + ", a backup made " + backup.made + " by platterwick " +
                      backup.version + ":\n";
    // Must run before the bytes are moved out of backup.files below, or the sizes told would be
    // those of emptied strings. The two lists are paired by position, so both must keep the same
    // file order.
    for (size_t i = 0; i < current.size(); ++i)
      out += "  " + current[i].name + ": " + Described(backup.files[i]) +
             (request.dry_run ? " (now " : " (was ") + Described(current[i]) + ")\n";
    if (request.dry_run) {
      context.out->Write(out + "Dry run: nothing was written.\n");
      return kExitDone;
    }
    // The files of now first, so a restore of the wrong backup can be undone.
    std::string saved;
    const bool any = std::any_of(current.begin(), current.end(),
                                 [](const DataCopy& file) { return file.exists; });
    // With no data file present there is nothing to save, and the line naming the saved archive is
    // left out.
    if (any) {
      saved = SavedName(request.file, now);
      // A throw here leaves the six files as they were.
      WriteNewFile(saved, MakeBackup(current, now));
    }
    std::vector<FileBytes> six;
    for (size_t i = 0; i < current.size(); ++i)
      six.push_back({current[i].path, std::move(backup.files[i].bytes)});
    WriteBytesTogether(six);
    if (!saved.empty()) out += "The files as they were are in " + saved + "\n";
    context.out->Write(out);
    return kExitDone;
  });
}

}  // namespace pwk::exchange
