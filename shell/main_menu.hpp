#pragma once

namespace pwk {

// The menu every screen of the catalogue is reached from; returns on Esc or 0.
void MainMenu();

}  // namespace pwk
