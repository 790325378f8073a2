#pragma once

namespace pwk {

struct Catalogue;

// Where the screen is opened: at the first run (no profile set up yet) it can only be left
// by saving; from the main menu, Esc or 0 at its choice bar leaves it with CONFIG.DAT as
// it was.
enum class ProfileVisit { kFirstRun, kFromMainMenu };

// Fills in and saves the owner profile; returns after the save (or, from the main menu,
// when left unsaved at the choice bar), the screen cleared.
void InitializationMenu(Catalogue& cat, ProfileVisit visit);

}  // namespace pwk
