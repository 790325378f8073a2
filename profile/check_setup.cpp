#include <array>
#include <string>

#include "profile/owner_profile.hpp"
#include "shell/host_files.hpp"
#include "shell/host_paths.hpp"

namespace pwk {

void CheckSetup() {
  std::array<std::string, kConfigLines> lines;
  {
    host::TextReader config(host::HostPath(kConfigFile));
    for (std::string& line : lines) line = config.ReadLine(255);
  }
  if (lines[6] != SetupMarker) {
    // The Initialization Menu comes with the owner profile screens.
  }
}

}  // namespace pwk
