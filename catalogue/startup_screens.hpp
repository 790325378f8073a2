#pragma once

namespace pwk {

class Console;

// The terms-of-use notice; returns on Enter and leaves the screen standing.
void StartupNotice(Console& con);
// The product description; returns on Enter after clearing the screen.
void WelcomeScreen(Console& con);

}  // namespace pwk
