#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "collections/alphabetical_printout.hpp"
#include "collections/media.hpp"
#include "exchange/subcommands.hpp"
#include "shell/printer.hpp"
#include "shell/program_stop.hpp"
#include "shell/screen_kit.hpp"
#include "shell/system_date.hpp"

namespace pwk::exchange {

namespace {

// The screens find their files in \PWK of the drive that holds the working directory.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::string& path) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(path);
  }
  ~WorkingDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(old_, ignored);
  }

 private:
  std::filesystem::path old_;
};

}  // namespace

int RunPrint(const PrintRequest& request, const CommandContext& context) {
  return RunOnData("print", context, [&](const DataDirectory& directory) {
    // Named here, as the screen would stop with a bare run-time error.
    for (const std::string& path :
         {MediaFile(directory, request.media), DataFile(directory, "CONFIG.DAT")}) {
      if (::access(path.c_str(), R_OK) != 0)
        throw FileFailure("cannot read " + path + ": " + std::strerror(errno));
    }
    WorkingDirectory here(directory.path);
    BindMedia(request.media);
    StartDate = host::SystemDate();
    PrinterStream& printer = Printer();
    printer.SetCharset(request.charset.value_or(context.settings.printer_charset));
    printer.SendTo([&](std::string_view bytes) { context.out->Write(bytes); });
    struct Restore {
      PrinterStream& printer;
      ~Restore() {
        printer.Close();
        printer.SetCharset(PrinterCharset::kCp437);
      }
    } restore{printer};
    try {
      AlphabeticalPrintout();
    } catch (const ProgramStop& stop) {
      throw FileFailure("printing the listing failed: " + stop.message);
    }
    return kExitDone;
  });
}

}  // namespace pwk::exchange
