#include "catalogue/startup.hpp"

#include <utility>

#include "catalogue/lock_wait_line.hpp"
#include "catalogue/main_menu.hpp"
#include "catalogue/startup_screens.hpp"
#include "console/console.hpp"
#include "console/screen_kit.hpp"
#include "host/leftovers.hpp"
#include "profile/owner_profile.hpp"
#include "store/catalogue.hpp"

namespace pwk {

void RunCatalogue(Console& con, const Clock& clock, host::Settings settings) {
  const host::DriveMap& drives = settings.drives;
  // A save that waits for another program says so on the screen.
  const ScopedLockWaitLine lock_wait_line(con);
  // What saves killed in an earlier run left in \PWK goes before anything is read there.
  if (const std::string data = drives.HostPath("\\PWK"); !data.empty()) host::RemoveLeftovers(data);
  StartupNotice(con);
  WelcomeScreen(con);
  CheckSetup(con, drives);
  con.ClearViewport();
  Catalogue cat(con, clock, settings);
  MainMenu(cat);
  con.ClearViewport();
}

}  // namespace pwk
