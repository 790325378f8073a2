#include <array>
#include <string>

#include "host/host_files.hpp"
#include "host/host_paths.hpp"
#include "profile/initialization_menu.hpp"
#include "profile/owner_profile.hpp"
#include "store/catalogue.hpp"

namespace pwk {

void CheckSetup(Catalogue& cat) {
  std::array<std::string, kConfigLines> lines;
  {
    host::TextReader config(cat.drives.HostPath(kConfigFile));
    for (std::string& line : lines) line = config.ReadLine(kConfigLineLength);
  }
  if (lines[kConfigLines - 1] != SetupMarker) InitializationMenu(cat, ProfileVisit::kFirstRun);
}

}  // namespace pwk
