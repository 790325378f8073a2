#include <array>
#include <string>

#include "profile/initialization_menu.hpp"
#include "profile/owner_profile.hpp"
#include "shell/catalogue.hpp"
#include "shell/host_files.hpp"
#include "shell/host_paths.hpp"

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
