#include <array>
#include <string>

#include "profile/initialization_menu.hpp"
#include "profile/owner_profile.hpp"
#include "shell/host_files.hpp"
#include "shell/host_paths.hpp"

namespace pwk {

void CheckSetup() {
  std::array<std::string, kConfigLines> lines;
  {
    host::TextReader config(host::HostPath(kConfigFile));
    for (std::string& line : lines) line = config.ReadLine(kConfigLineLength);
  }
  if (lines[kConfigLines - 1] != SetupMarker) InitializationMenu(ProfileVisit::kFirstRun);
}

}  // namespace pwk
