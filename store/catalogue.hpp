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
  Catalogue(Console& screen, const Clock& time_source, host::Settings chosen)
      : console(screen),
        clock(time_source),
        settings(std::move(chosen)),
        drives(this->settings.drives),
        printer(this->settings.printer, drives),
        start_date(time_source.Today()) {
    printer.SetCharset(this->settings.printer_charset);
  }
  Catalogue(const Catalogue&) = delete;
  Catalogue& operator=(const Catalogue&) = delete;

  Console& console;
  const Clock& clock;
  // The program's settings: the drives, the printer, PWK_MAX_ENTRIES ...
  const host::Settings settings;
  // The settings' drives, by their own name.
  const host::DriveMap& drives;
  host::PrinterStream printer;
  EntryStore store;
  // The date the screens show and print: the clock's when the catalogue is made, which
  // PWK.EXE does once its start-up screens are done.
  const Date start_date;
};

}  // namespace pwk
