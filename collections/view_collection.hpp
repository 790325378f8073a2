#pragma once

namespace pwk {

struct Catalogue;
struct MediaType;

// Lists the media's collection ordered by the artist's first two characters, sixteen to a
// page.
void ViewCollection(Catalogue& cat, const MediaType& media);

}  // namespace pwk
