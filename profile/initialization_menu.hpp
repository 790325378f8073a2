#pragma once

namespace pwk {

class Console;
namespace host {
class DriveMap;
}  // namespace host

// Where the screen is opened: at the first run (no profile set up yet) it can only be left
// by saving; from the main menu, Esc or 0 at its choice bar leaves it with CONFIG.DAT as
// it was.
enum class ProfileVisit { kFirstRun, kFromMainMenu };

// Fills in and saves the owner profile; returns after the save (or, from the main menu,
// when left unsaved at the choice bar), the screen cleared.
void InitializationMenu(Console& con, const host::DriveMap& drives, ProfileVisit visit);

}  // namespace pwk
