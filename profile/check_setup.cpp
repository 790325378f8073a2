/*
 * Opens the initialization menu as a first run unless the last configuration line is the setup
 * marker.
 */
#include <array>
#include <string>

#include "host/host_files.hpp"
#include "host/host_paths.hpp"
#include "profile/initialization_menu.hpp"
#include "profile/owner_profile.hpp"

namespace pwk {

void CheckSetup(Console& con, const host::DriveMap& drives) {
  std::array<std::string, kConfigLines> lines;
  {
    // The reader is gone before the menu replaces this file.
    host::TextReader config(drives.HostPath(kConfigFile));
    for (std::string& line : lines) line = config.ReadLine(kConfigLineLength);
  }
  if (lines[kConfigLines - 1] != kSetupMarker)
    InitializationMenu(con, drives, ProfileVisit::kFirstRun);
}

}  // namespace pwk
