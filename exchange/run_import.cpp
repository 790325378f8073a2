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
  std::unique_ptr<ByteSource> input;
  try {
    input = OpenInput(request.file, context);
  } catch (const FileFailure& failure) {
    Complain(context, "import", failure.what());
    return kExitBad;
  }
  return RunOnData("import", context, [&](const DataDirectory& directory) {
    // Looked at first: a report file refused is refused before anything is written.
    std::optional<OutputTarget> report_target;
    if (!IsStandardOutput(request.report))
      report_target.emplace(request.report, context.settings.drives);
    // The collections are read and written in one turn on the directory's lock, so no
    // window's save comes in between and is lost; the file is read in that turn, each
    // row planned as it arrives, so only the new lines are held, never the file.
    host::DataLock lock(directory.path, request.dry_run ? host::DataLock::Mode::kShared
                                                        : host::DataLock::Mode::kExclusive);
    if (!request.dry_run) host::RemoveLeftovers(directory.path);
    // All five: a row new in a collection is looked for on the wish list and in the others.
    std::array<HeldFile, 5> files;
    for (size_t m = 0; m < kMenuOrder.size(); ++m) files[m] = ReadHeld(directory, kMenuOrder[m]);
    ImportPlanner planner(files, {context.settings.max_entries, request.as_is, request.keep_wish});
    // The planner holds what it needs of them; the wish list's are kept for its wishes met.
    for (size_t m = 0; m < kMenuOrder.size(); ++m) {
      if (kMenuOrder[m] == kWishListLetter) continue;
      std::vector<Entry>().swap(files[m].entries);
      std::string().swap(files[m].bytes);
    }
    std::optional<ImportReport> report;
    if (!request.report.empty()) report.emplace();
    RowOutcome outcome;
    std::variant<ImportFile, BadFile> read;
    try {
      read = ReadImportFile(std::move(input), options, [&](const ImportRow& row) {
        planner.Take(row, report ? &outcome : nullptr);
        if (report) report->Add(row, outcome);
      });
    } catch (const FileFailure& failure) {
      // The file imported, not the catalogue, could not be read: a bad file.
      Complain(context, "import", failure.what());
      return kExitBad;
    }
    if (const BadFile* bad = std::get_if<BadFile>(&read)) {
      // Nothing is written: the rows planned so far go with the planner.
      const std::string where =
          bad->line == 0 ? InputName(request.file) + ": is "
                         : InputName(request.file) + ":" + std::to_string(bad->line) + ": ";
      Complain(context, "import", where + bad->problem);
      return kExitBad;
    }
    const ImportFile& file = std::get<ImportFile>(read);
    const ImportPlan& plan = planner.Plan();
    // One change: the entries added and the wishes they meet taken off, all or nothing.
    if (!request.dry_run) WriteBytesTogether(planner.Changes(files));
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
