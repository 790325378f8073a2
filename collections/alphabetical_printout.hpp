#pragma once

namespace pwk {

struct Catalogue;
struct MediaType;

// Prints the media's collection ordered by the artist's first three characters, with the
// owner's address.
void AlphabeticalPrintout(Catalogue& cat, const MediaType& media);

}  // namespace pwk
