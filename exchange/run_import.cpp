#include <fcntl.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "exchange/catalogue_files.hpp"
#include "exchange/collection_bytes.hpp"
#include "exchange/import_file.hpp"
#include "exchange/import_plan.hpp"
#include "exchange/media_names.hpp"
#include "exchange/output_target.hpp"
#include "exchange/subcommands.hpp"
#include "host/data_lock.hpp"
#include "host/leftovers.hpp"
#include "host/unique_fd.hpp"

namespace pwk::exchange {

namespace {

// The import's input, read a piece at a time: the file named, or the context's input.
class InputFile : public ByteSource {
 public:
  InputFile(const std::string& name, const CommandContext& context)
      : fd_(name == "-" ? host::UniqueFd() : host::OpenFd(name, O_RDONLY)),
        source_(name == "-" ? context.input_fd : fd_.Get(), InputName(name)) {
    if (name != "-" && !fd_)
      throw FileFailure("cannot open " + name + " for reading: " + std::strerror(errno));
  }
  size_t Read(char* to, size_t n) override { return source_.Read(to, n); }

 private:
  host::UniqueFd fd_;
  FdSource source_;
};

std::unique_ptr<ByteSource> OpenInput(const std::string& name, const CommandContext& context) {
  return std::make_unique<InputFile>(name, context);
}

}  // namespace

int RunImport(const ImportRequest& request, const CommandContext& context) {
  const ImportOptions options{request.media, request.as_is};
  std::variant<ImportFile, BadFile> read;
  try {
    read = ReadImportFile(OpenInput(request.file, context), options);
  } catch (const FileFailure& failure) {
    Complain(context, "import", failure.what());
    return kExitBad;
  }
  if (const BadFile* bad = std::get_if<BadFile>(&read)) {
    const std::string where =
        bad->line == 0 ? InputName(request.file) + ": is "
                       : InputName(request.file) + ":" + std::to_string(bad->line) + ": ";
    Complain(context, "import", where + bad->problem);
    return kExitBad;
  }
  const ImportFile& file = std::get<ImportFile>(read);
  return RunOnData("import", context, [&](const DataDirectory& directory) {
    // Looked at first: a report file refused is refused before anything is written.
    std::optional<OutputTarget> report_target;
    if (!IsStandardOutput(request.report))
      report_target.emplace(request.report, context.settings.drives);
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
    ImportPlanner planner(existing, context.settings.max_entries, request.as_is);
    std::optional<ImportReport> report;
    if (!request.report.empty()) report.emplace();
    for (const ImportRow& row : file.rows) {
      const RowOutcome outcome = planner.Take(row);
      if (report) report->Add(row, outcome);
    }
    const ImportPlan& plan = planner.Plan();
    if (!request.dry_run) {
      std::vector<FileBytes> changed;
      for (size_t m = 0; m < kMenuOrder.size(); ++m) {
        if (plan.added[m].empty()) continue;
        changed.push_back(
            {MediaFile(directory, kMenuOrder[m]), WithEntriesAdded(old_bytes[m], plan.added[m])});
      }
      WriteBytesTogether(changed);
    }
    // Written once the collections are: it tells what they now hold.
    if (report_target)
      report_target->Write(report->Text(), *context.out);
    else if (report)
      context.out->Write(report->Text());
    const std::string name = InputName(request.file);
    const SummaryContext summary{name, &options, context.settings.max_entries, request.dry_run};
    context.err->Write(ImportSummary(file, plan, summary));
    return ImportStatus(plan);
  });
}

}  // namespace pwk::exchange
