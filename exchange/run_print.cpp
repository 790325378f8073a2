#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/clock.hpp"
#include "base/program_stop.hpp"
#include "collections/alphabetical_printout.hpp"
#include "exchange/subcommands.hpp"
#include "host/data_lock.hpp"
#include "host/host_paths.hpp"
#include "host/printer.hpp"
#include "profile/owner_profile.hpp"
#include "store/entry_store.hpp"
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
    // The printout is the collection menu's own bytes. Its files are those of \PWK on the
    // current drive: these drives know the chosen drive only, as drive C, so \PWK is the
    // chosen one's wherever the command runs.
    host::DriveMap drives;
    drives.SetRoot('C', directory.root);
    const SystemClock system_clock;
    const Date today = (context.clock != nullptr ? *context.clock : system_clock).Today();
    // The printer stream only converts to the charset here; the bytes go to the output.
    host::PrinterStream printer({}, drives);
    printer.SetCharset(request.charset.value_or(context.settings.printer_charset));
    printer.SendTo([&](std::string_view bytes) { context.out->Write(bytes); });
    host::DataLock lock(directory.path, host::DataLock::Mode::kShared);
    try {
      const MediaType& media = MediaByLetter(request.media);
      const OwnerProfile owner = ReadOwnerProfile(drives);
      EntryStore store;
      const int count = LoadEntries(store, drives.HostPath(media.file), StoreClearing::kTenBlanks,
                                    nullptr, StoreUse::kReadOnly);
      WritePrintout(store, count, media, today, owner,
                    [&](std::string_view bytes) { printer.Write(bytes); });
    } catch (const ProgramStop& stop) {
      throw FileFailure(stop.detail.empty() ? "printing failed: " + stop.message : stop.detail);
    }
    return kExitDone;
  });
}

}  // namespace pwk::exchange
