#pragma once

namespace pwk {

struct Catalogue;
struct MediaType;

// The menu of the media's collection; returns on Esc or 0.
void CollectionMenu(Catalogue& cat, const MediaType& media);

}  // namespace pwk
