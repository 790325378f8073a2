#include <fcntl.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "exchange/catalogue_files.hpp"
#include "exchange/collection_bytes.hpp"
#include "exchange/collector_entries.hpp"
#include "exchange/import_file.hpp"
#include "exchange/import_plan.hpp"
#include "exchange/media_names.hpp"
#include "exchange/output_target.hpp"
#include "exchange/subcommands.hpp"
#include "host/data_lock.hpp"
#include "host/leftovers.hpp"
#include "host/unique_fd.hpp"
#include "store/media.hpp"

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
    // All five: a row new in a collection is looked for on the wish list and in the others.
    std::array<HeldFile, 5> files;
    for (size_t m = 0; m < kMenuOrder.size(); ++m) files[m] = ReadHeld(directory, kMenuOrder[m]);
    ImportPlanner planner(files, {context.settings.max_entries, request.as_is, request.keep_wish});
    std::optional<ImportReport> report;
    if (!request.report.empty()) report.emplace();
    for (const ImportRow& row : file.rows) {
      const RowOutcome outcome = planner.Take(row);
      if (report) report->Add(row, outcome);
    }
    const ImportPlan& plan = planner.Plan();
    if (!request.dry_run) {
      // One change: the entries added and the wishes they meet taken off, all or nothing.
      std::vector<FileBytes> changed;
      for (size_t m = 0; m < kMenuOrder.size(); ++m) {
        const bool unwished = kMenuOrder[m] == kWishListLetter && plan.wishes_gone > 0;
        if (plan.added[m].empty() && !unwished) continue;
        std::string bytes = unwished ? WithoutEntries(files[m], plan.wish_gone) : files[m].bytes;
        if (!plan.added[m].empty()) bytes = WithEntriesAdded(bytes, plan.added[m]);
        changed.push_back({files[m].path, std::move(bytes)});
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
