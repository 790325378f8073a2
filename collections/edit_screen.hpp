#pragma once

namespace pwk {

struct Catalogue;
struct MediaType;

// Changes or deletes one entry of the media's collection, found by its title.
void EditScreen(Catalogue& cat, const MediaType& media);

}  // namespace pwk
