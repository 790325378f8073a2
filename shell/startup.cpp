#include "shell/startup.hpp"

#include "profile/owner_profile.hpp"
#include "shell/console_ops.hpp"
#include "shell/main_menu.hpp"
#include "shell/screen_kit.hpp"
#include "shell/startup_screens.hpp"
#include "shell/system_date.hpp"

namespace pwk {

void RunCatalogue() {
  StartupNotice();
  WelcomeScreen();
  CheckSetup();
  ClearViewport();
  // Read after the start-up screens and the first-run setup, so none of them shows it.
  StartDate = host::SystemDate();
  MainMenu();
  ClearViewport();
}

}  // namespace pwk
