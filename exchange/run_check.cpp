#include "exchange/collection_bytes.hpp"
#include "exchange/data_check.hpp"
#include "exchange/media_names.hpp"
#include "exchange/subcommands.hpp"
#include "host/data_lock.hpp"
#include "host/leftovers.hpp"

namespace pwk::exchange {

namespace {

constexpr std::string_view kConfigName = "CONFIG.DAT";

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
    auto report = [&](const std::string& name, const FileReport& file) {
      out += name + ": " + file.summary + "\n";
      for (const std::string& finding : file.findings) out += "  " + finding + "\n";
      findings += file.findings.size();
    };
    auto missing = [&](const std::string& name) {
      out += name + ": missing\n  the catalogue stops with run-time error 2 when it opens it\n";
      ++findings;
    };
    for (char letter : kMenuOrder) {
      const std::string path = MediaFile(directory, letter);
      if (!FileExists(path)) {
        missing(FileName(path));
        continue;
      }
      report(FileName(path), CheckCollection(ReadDataBytes(path), context.settings.max_entries));
    }
    const std::string config = DataFile(directory, kConfigName);
    if (FileExists(config))
      report(std::string(kConfigName), CheckConfig(ReadDataBytes(config)));
    else
      missing(std::string(kConfigName));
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
    return findings == 0 ? kExitDone : kExitShort;
  });
}

}  // namespace pwk::exchange
