#pragma once
// What the catalogue's screens work on, built once by the program (or by a test) and
// passed to every screen: the console, the clock and the date read at start, the drives,
// the settings, the printer, and the entry store.

#include "base/clock.hpp"
#include "console/console.hpp"
#include "host/host_paths.hpp"
#include "host/printer.hpp"
#include "host/settings.hpp"
#include "store/entry_store.hpp"
#include "store/media.hpp"

namespace pwk {

struct Catalogue {
  // printer_setting is PWK_PRINTER's value (empty: LPT1.PRN in \PWK).
  Catalogue(Console& console, const host::Clock& clock, host::DriveMap drives,
            std::string printer_setting = {}, Settings settings = {})
      : console(console),
        clock(clock),
        drives(std::move(drives)),
        settings(settings),
        printer(std::move(printer_setting), this->drives),
        StartDate(clock.Today()) {
    printer.SetCharset(settings.printer_charset);
  }
  Catalogue(const Catalogue&) = delete;
  Catalogue& operator=(const Catalogue&) = delete;

  Console& console;
  const host::Clock& clock;
  const host::DriveMap drives;
  // PWK_PRINTER_CHARSET (also the printer's) and PWK_MAX_ENTRIES.
  const Settings settings;
  PrinterStream printer;
  EntryStore store;
  // The date the screens show and print: the clock's when the catalogue is made, which
  // PWK.EXE does once its start-up screens are done.
  const Date StartDate;
};

}  // namespace pwk
