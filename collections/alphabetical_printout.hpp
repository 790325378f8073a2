#pragma once

namespace pwk {

// Prints the bound collection ordered by the artist's first three characters, with the owner's
// address.
void AlphabeticalPrintout();

}  // namespace pwk
