#pragma once

namespace pwk {

struct Catalogue;
struct MediaType;

// Finds the entries of one artist in the media's collection; shows and prints them.
void ArtistSearch(Catalogue& cat, const MediaType& media);

}  // namespace pwk
