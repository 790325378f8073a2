/*
 * Reads the data files under a shared lock, then packs them into one archive for standard output
 * or a file. The lock ends with the inner block, so building and writing the archive do not hold
 * up a save.
 */
#include "exchange/backup_files.hpp"
#include "exchange/collector.hpp"
#include "host/data_lock.hpp"

namespace pwk::exchange {

int RunBackup(const BackupRequest& request, const CommandContext& context) {
  return RunOnData("backup", context, [&](const DataDirectory& directory) {
    // Taken once, so the archive and the name made for it carry the same time.
    const LocalTime now = context.clock->Now();
    std::vector<DataCopy> files;
    {
      // The six as they are at one instant: no save comes in between their readings.
      host::DataLock lock(directory.path, host::DataLock::Mode::kShared);
      files = ReadDataFiles(directory);
    }
    for (const DataCopy& file : files) {
      if (file.exists) continue;
      Complain(
          context, "backup",
          file.path + " is missing: a backup holds all six data files (see platterwick check)");
      return kExitBad;
    }
    const std::string archive = MakeBackup(files, now);
    if (request.file == "-") {
      context.out->Write(archive);
      return kExitDone;
    }
    const std::string name = request.file.empty() ? BackupName("platterwick", now) : request.file;
    // Only a name made here is checked for an existing file; a name the user gave goes straight to
    // the write.
    if (request.file.empty() && FileExists(name)) {
      Complain(context, "backup", name + " exists already: nothing written");
      return kExitBad;
    }
    WriteOutputBytes(name, archive);
    context.err->Write("Backed up the six data files of \\PWK of drive " +
                       std::string(1, directory.drive) + " to " + name + "\n");
    return kExitDone;
  });
}

}  // namespace pwk::exchange
