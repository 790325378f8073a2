#pragma once

namespace pwk {

// Finds the entries of one artist in the bound collection; shows and prints them.
void ArtistSearch();

}  // namespace pwk
