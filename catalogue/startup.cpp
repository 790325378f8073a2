#include "catalogue/startup.hpp"

#include "catalogue/main_menu.hpp"
#include "catalogue/startup_screens.hpp"
#include "console/console.hpp"
#include "console/screen_kit.hpp"
#include "host/leftovers.hpp"
#include "profile/owner_profile.hpp"
#include "store/catalogue.hpp"

namespace pwk {

void RunCatalogue(Catalogue& cat) {
  Console& con = cat.console;
  // What saves killed in an earlier run left in \PWK goes before anything is read there.
  if (const std::string data = cat.drives.HostPath("\\PWK"); !data.empty())
    host::RemoveLeftovers(data);
  StartupNotice(con);
  WelcomeScreen(con);
  CheckSetup(cat);
  con.ClearViewport();
  // Read after the start-up screens and the first-run setup, so none of them shows it.
  cat.StartDate = cat.clock.Today();
  MainMenu(cat);
  con.ClearViewport();
}

}  // namespace pwk
