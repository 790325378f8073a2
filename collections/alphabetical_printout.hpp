#pragma once

namespace pwk {

struct Catalogue;

// Prints the bound collection ordered by the artist's first three characters, with the owner's
// address.
void AlphabeticalPrintout(Catalogue& cat);

}  // namespace pwk
