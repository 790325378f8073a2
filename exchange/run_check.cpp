/*
 * Checks the folder, the five collections, the configuration and leftover temporary files, and
 * reports on them without changing them. Each part adds its lines to one text and its findings to
 * one count, which decides the closing line and the exit status. The shared lock is held
 * throughout, so the whole report describes one state of the data.
 */
#include "exchange/collection_bytes.hpp"
#include "exchange/data_check.hpp"
#include "exchange/media_names.hpp"
#include "exchange/subcommands.hpp"
#include "host/data_lock.hpp"
#include "host/leftovers.hpp"

namespace pwk::exchange {

namespace {

constexpr std::string_view kConfigName = "CONFIG.DAT";

// With no slash in the path, find_last_of gives npos, and npos + 1 wraps to 0: the whole path is
// the name.
std::string FileName(const std::string& path) {
  return path.substr(path.find_last_of('/') + 1);
}

}  // namespace

int RunCheck(const CommandContext& context) {
  return RunOnData("check", context, [&](const DataDirectory& directory) {
    host::DataLock lock(directory.path, host::DataLock::Mode::kShared);
    std::string out =
        std::string("Checking \\PWK of drive ") + directory.drive + " (" + directory.path + ")\n";
    size_t findings = 0;
    // The summary line is always written but does not count; only the findings under it do.
    auto report = [&](const std::string& name, const FileReport& file) {
      out += name + ": " + file.summary + "\n";
      for (const std::string& finding : file.findings) out += "  " + finding + "\n";
      findings += file.findings.size();
    };
    // A missing file counts as one finding, and the check goes on to the next file.
    auto missing = [&](const std::string& name) {
      out += name + ": missing\n  the catalogue stops with run-time error 2 when it opens it\n";
      ++findings;
    };
    for (const std::string& finding : CheckFolderAccess(directory.path)) {
      out += "\\PWK: " + finding + "\n";
      ++findings;
    }
    const UserIds user = ProcessUser();
    // The file's own state first: what is not a regular file is never opened, so that a
    // FIFO cannot hold the check up.
    auto check = [&](const std::string& path, auto read) {
      const std::string name = FileName(path);
      if (!FileExists(path)) {
        missing(name);
        return;
      }
      FileState state = CheckFileState(path, user);
      if (!state.regular) {
        report(name, {state.summary, state.findings});
        return;
      }
      // The content's findings come first and those on the file's state are appended, so both
      // appear under one summary, the content's. The state's own summary is used only for what is
      // not a regular file.
      FileReport file = read(path);
      file.findings.insert(file.findings.end(), state.findings.begin(), state.findings.end());
      report(name, file);
    };
    for (char letter : kMenuOrder)
      check(MediaFile(directory, letter), [&](const std::string& path) {
        return CheckCollectionFile(path, context.settings.max_entries);
      });
    // The configuration takes the same path as the collections, with its own reader; ReadBytes
    // runs only once the file is known to be regular.
    check(DataFile(directory, kConfigName),
          [](const std::string& path) { return CheckConfig(ReadBytes(path)); });
    // Only files that no live save is writing: a save under way is no leftover.
    for (const host::Leftover& leftover : host::FindLeftovers(directory.path)) {
      out += leftover.name +
             ": the temporary file of a save that did not finish (PWK.EXE and the writing "
             "subcommands remove it)\n";
      ++findings;
    }
    out += findings == 0
               ? "No findings.\n"
               : std::to_string(findings) + (findings == 1 ? " finding.\n" : " findings.\n");
    context.out->Write(out);
    // A single finding of whatever kind gives kExitShort, so a script can tell a check with
    // findings from one without.
    return findings == 0 ? kExitDone : kExitShort;
  });
}

}  // namespace pwk::exchange
