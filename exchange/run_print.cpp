#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/program_stop.hpp"
#include "collections/alphabetical_printout.hpp"
#include "console/console.hpp"
#include "exchange/subcommands.hpp"
#include "host/data_lock.hpp"
#include "store/catalogue.hpp"
#include "store/media.hpp"

namespace pwk::exchange {

int RunPrint(const PrintRequest& request, const CommandContext& context) {
  return RunOnData("print", context, [&](const DataDirectory& directory) {
    // Named here, as the screen would stop with a bare run-time error.
    for (const std::string& path :
         {MediaFile(directory, request.media), DataFile(directory, "CONFIG.DAT")}) {
      if (::access(path.c_str(), R_OK) != 0)
        throw FileFailure(HostErrorDetail("cannot open for reading", path, errno));
    }
    // The printout is the collection menu's own, on a catalogue that nobody sees. Its files
    // are those of \PWK on the current drive: that catalogue knows the chosen drive only,
    // as its drive C, so \PWK is the chosen one's wherever the command runs.
    host::DriveMap drives;
    drives.SetRoot('C', directory.root);
    const host::SystemClock system_clock;
    Console console;
    Settings settings = context.settings;
    settings.printer_charset = request.charset.value_or(context.settings.printer_charset);
    Catalogue cat(console, context.clock != nullptr ? *context.clock : system_clock,
                  std::move(drives), {}, settings);
    cat.printer.SendTo([&](std::string_view bytes) { context.out->Write(bytes); });
    host::DataLock lock(directory.path, host::DataLock::Mode::kShared);
    try {
      AlphabeticalPrintout(cat, MediaByLetter(request.media));
    } catch (const ProgramStop& stop) {
      throw FileFailure(stop.detail.empty() ? "printing failed: " + stop.message : stop.detail);
    }
    return kExitDone;
  });
}

}  // namespace pwk::exchange
