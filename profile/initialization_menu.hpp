#pragma once

namespace pwk {

// Fills in and saves the owner profile; returns only after a save, screen cleared.
void InitializationMenu();

}  // namespace pwk
