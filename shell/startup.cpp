#include "shell/startup.hpp"

#include "profile/owner_profile.hpp"
#include "shell/catalogue.hpp"
#include "shell/console.hpp"
#include "shell/leftovers.hpp"
#include "shell/main_menu.hpp"
#include "shell/screen_kit.hpp"
#include "shell/startup_screens.hpp"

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
