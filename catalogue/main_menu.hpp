#pragma once

namespace pwk {

struct Catalogue;

// The menu every screen of the catalogue is reached from; returns on Esc or 0.
void MainMenu(Catalogue& cat);

}  // namespace pwk
