#include <array>
#include <vector>

#include "exchange/catalogue_files.hpp"
#include "exchange/collection_bytes.hpp"
#include "exchange/import_file.hpp"
#include "exchange/import_plan.hpp"
#include "exchange/media_names.hpp"
#include "exchange/subcommands.hpp"
#include "host/data_lock.hpp"
#include "host/leftovers.hpp"

namespace pwk::exchange {

int RunImport(const ImportRequest& request, const CommandContext& context) {
  const ImportOptions options{request.media, request.as_is};
  std::string bytes;
  try {
    bytes = ReadInputFile(request.file, context);
  } catch (const FileFailure& failure) {
    Complain(context, "import", failure.what());
    return kExitBad;
  }
  std::variant<ImportFile, BadFile> read = ReadImportFile(bytes, options);
  if (const BadFile* bad = std::get_if<BadFile>(&read)) {
    Complain(context, "import",
             InputName(request.file) + ":" + std::to_string(bad->line) + ": " + bad->problem);
    return kExitBad;
  }
  const ImportFile& file = std::get<ImportFile>(read);
  return RunOnData("import", context, [&](const DataDirectory& directory) {
    // The collections are read and written in one turn on the directory's lock, so no
    // window's save comes in between and is lost.
    host::DataLock lock(directory.path, request.dry_run ? host::DataLock::Mode::kShared
                                                        : host::DataLock::Mode::kExclusive);
    if (!request.dry_run) host::RemoveLeftovers(directory.path);
    std::array<bool, 5> wanted{};
    for (const ImportRow& row : file.rows)
      if (row.media != 0) wanted[MenuIndex(row.media)] = true;
    std::array<Collection, 5> existing;
    std::array<std::string, 5> old_bytes;
    for (size_t m = 0; m < kMenuOrder.size(); ++m) {
      if (!wanted[m]) continue;
      const std::string path = MediaFile(directory, kMenuOrder[m]);
      old_bytes[m] = ReadDataBytes(path);
      // A file holding nothing, or one empty line, is made anew by the first save.
      if (!HoldsNothing(old_bytes[m])) existing[m].entries = LoadEntries(path);
    }
    const ImportPlan plan = PlanImport(file, existing, context.settings.max_entries, request.as_is);
    if (!request.dry_run) {
      std::vector<FileBytes> changed;
      for (size_t m = 0; m < kMenuOrder.size(); ++m) {
        if (plan.added[m].empty()) continue;
        changed.push_back(
            {MediaFile(directory, kMenuOrder[m]), WithEntriesAdded(old_bytes[m], plan.added[m])});
      }
      WriteBytesTogether(changed);
    }
    const std::string name = InputName(request.file);
    const SummaryContext summary{name, &options, context.settings.max_entries, request.dry_run};
    context.err->Write(ImportSummary(file, plan, summary));
    return ImportStatus(plan);
  });
}

}  // namespace pwk::exchange
