#pragma once

namespace pwk {

struct Catalogue;

// Finds the entries of one artist in the bound collection; shows and prints them.
void ArtistSearch(Catalogue& cat);

}  // namespace pwk
