#pragma once

namespace pwk {

// The terms-of-use notice; returns on Enter and leaves the screen standing.
void StartupNotice();
// The product description; returns on Enter after clearing the screen.
void WelcomeScreen();

}  // namespace pwk
